// The genres and countries edited as functions over the all_channel.dat
// image: the genre table (rename, add, insert, remove, with the genre
// number of every service kept right) and the genre or country of services.
//
// A genre or country is numbered by its place in its table, from 1; a
// service record holds its genre at +112 and its country at +110, 65535
// for none. Numbers run from 1 to 300. Names are raw single-byte text.
#pragma once

#include "core/document.h"
#include "lists/ref_edit.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan::lists {

inline constexpr const char *kMaxGenres = "MAX Genre (300) !!!";
inline constexpr const char *kNoGenre = "You must create genre first !!!";
inline constexpr const char *kNoCountryToDrop = "You must Load country.dat first !!!";
inline constexpr const char *kNoCountryToPaste = "You must create country first !!!";
// Names of new genres are cut to this many characters.
inline constexpr std::size_t kNewGenreNameLength = 50;
inline constexpr std::uint16_t kNoGroup = 65535;

enum class Group { Genre, Country };
// The offset of the group's number in a service record.
std::size_t groupField(Group group);

// The stored genre count, capped at 300.
std::size_t genreCount(const ByteImage &allCh);

// The genre (1-based) takes a new name, stored whole up to its 98-byte
// field, the rest of the field zeroed but its last byte. Nothing for an
// empty name or a genre that is not there.
EditResult renameGenre(ByteImage &allCh, int genre, std::string_view name);
// A new genre at the end, its name cut to 50 characters. Refused at 300
// genres; nothing for an empty name.
EditResult addGenre(ByteImage &allCh, std::string_view name);
// A new genre before the given one (1-based): it takes that number, and the
// genres from it on, in the table and in every service record of
// `records`, are numbered one higher. Refused at 300 genres; nothing for an
// empty name, an empty table or a genre that is not there.
EditResult insertGenre(ByteImage &allCh, int before, std::string_view name, const std::vector<std::size_t> &records);
// Removes a genre: its services have none any more, those of the genres
// after it are numbered one lower.
EditResult removeGenre(ByteImage &allCh, int genre, const std::vector<std::size_t> &records);

// Gives these services (their record offsets) the genre or country `id`.
// Nothing when id is not a number from 1 to 300 or no record is given.
EditResult assignGroup(ByteImage &allCh, Group group, int id, const std::vector<std::size_t> &records);
// The service of this record has no genre or country any more.
EditResult removeFromGroup(ByteImage &allCh, Group group, std::size_t record);

// The record offsets of the services the clipboard items name: for each
// item, the first of `shown` (the service list as shown) whose key equals
// the item's whole key; items with none are passed over.
std::vector<std::size_t> recordsOfItems(const std::vector<const ServiceRow *> &shown,
                                        const std::vector<RefItem> &items);

} // namespace kestrovan::lists

// The full service list of all_channel.dat: one row per service record, in
// file order, with its filters and its column sort.
#pragma once

#include "allch_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrovan {

// One service as the lists show it. Texts are raw single-byte names; the
// columns are made on demand from these fields.
struct ServiceRow {
    std::string name;
    std::uint16_t providerId = 0;
    std::uint16_t typeWord = 0;
    std::int32_t satellite = 0;
    std::int32_t frequency = 0;
    std::uint16_t pol = 0;
    std::uint16_t tid = 0;
    std::uint16_t nid = 0;
    std::uint16_t sid = 0;
    std::uint16_t vpid = 0;
    std::uint16_t apid = 0;
    std::uint16_t pmt = 0;
    std::uint16_t pcr = 0;
    std::uint16_t txt = 0;
    std::uint32_t flag = 0; // the service key
    std::uint16_t nameLength = 0; // shown as "countryid"
    std::uint16_t uninterpretedWord = 0; // the word at +108, meaning unknown; shown as "genreid"
    std::uint16_t videoTag = 0;
    std::uint16_t audioTag = 0;
    std::uint16_t flags = 0; // ServiceFlags in the low byte; "HDFlag"
    // The record's file offset; 0 for a row that holds no record (the fixed
    // tables start at offset 0, so no record ever does).
    std::uint32_t recordOffset = 0;
    std::uint32_t rowNumber = 0; // 1-based, in file order
    // The genre and country the record names (1..300), or 0 (0, ids above
    // 300 and 65535 mean none).
    std::uint16_t genre = 0;
    std::uint16_t country = 0;

    bool isTv() const { return (typeWord & 0xFF) == 1; }
    bool isHd() const { return (flags & allch::flag::hd) != 0; }
    bool hasRecord() const { return recordOffset != 0; }

    // A row that shows only a name and stands for no record: every service
    // action passes over it.
    static ServiceRow withoutRecord(std::string name)
    {
        ServiceRow row;
        row.name = std::move(name);
        return row;
    }
};

// Genre and country numbers run from 1 to this.
inline constexpr int kMaxGroupId = 300;

// The columns of the service list, in order, named for what they hold; the
// list heads some of them otherwise: NameLength "countryid",
// UninterpretedWord "genreid", ServiceKey "FLAG", Flags "HDFlag",
// RecordOffset "Lokacija" and RowNumber "Br".
enum class ServiceColumn {
    Service, Provider, Type, Satellite, Frequency, Pol, TID, NID, SID, VPID, APID, PMT, PCR, TXT,
    SatPos, ServiceKey, TypeWord, NameLength, UninterpretedWord, VideoTag, AudioTag, Flags, RecordOffset, RowNumber,
};
inline constexpr int kServiceColumnCount = 24;
// Service, Provider, Type, Satellite and Pol sort as text, the others as numbers.
bool sortsAsText(ServiceColumn column);

// The services a filter passes by their type.
enum class TypeFilter { Any, Tv, Radio };

class ServiceList {
public:
    // Builds the rows from a loaded image. providerNames is indexed by
    // provider id, satNames by satellite number (DVBS.dat order).
    static ServiceList build(const ByteImage &allCh, std::vector<std::string> providerNames,
                             std::vector<std::string> satNames);

    const std::vector<ServiceRow> &rows() const { return rows_; }
    // The stream's satellite names, once each, in stream order: what the
    // satellite filter offers.
    const std::vector<std::string> &satelliteChoices() const { return satelliteChoices_; }
    // The stream walk's complaint, empty when the stream was read whole.
    const std::string &problem() const { return problem_; }

    std::string providerName(const ServiceRow &row) const;
    std::string satelliteName(const ServiceRow &row) const;
    // The name of the service whose key has these low 24 bits, or an empty
    // text when none has.
    std::string nameByRef(std::uint32_t flag) const;

    // The text a column shows, as raw single-byte text; a row without a
    // record shows its name only.
    std::string columnText(const ServiceRow &row, ServiceColumn column) const;

    // Row indexes of the services on the satellite of this name (exact,
    // case-sensitive), or on any satellite without a name, whose type the
    // filter passes.
    std::vector<int> filter(const std::optional<std::string> &satellite, TypeFilter type) const;
    // Row indexes of the HD services of every satellite and type.
    std::vector<int> filterHd() const;
    // Sorts row indexes by a column: texts without regard to case, numbers
    // by value with empty cells first; rows whose cells are equal keep their
    // order, either way. Texts are compared through ranks made once, when a
    // sort first needs them, and kept current by renames.
    void sort(std::vector<int> &indexes, ServiceColumn column, bool ascending) const;

    // Genre and country members, in row order.
    std::vector<int> genreMembers(int genre) const;
    std::vector<int> countryMembers(int country) const;

    // The row of the record at this file offset, or -1.
    int rowOfRecord(std::size_t recordOffset) const;
    // Reads the rows of these records again from the image after an edit in
    // place (every field but the key, the offset and the row number). A
    // changed name is given to the row's key; with `nameKeys` every row
    // gives its key its name, changed or not (another service that shares
    // the key's low 24 bits may have given it its own). Offsets no row has
    // are passed over.
    void refreshRecords(const ByteImage &allCh, const std::vector<std::size_t> &recordOffsets, bool nameKeys = false);
    // The satellite names by satellite number, after DVBS.dat changed. When
    // they differ from those before, the satellite choices become these
    // names, once each, in satellite order: the names the rows show now.
    void setSatelliteNames(std::vector<std::string> satNames);

private:
    void nameKey(const ServiceRow &row);
    std::unordered_map<std::uint32_t, std::string> &namesByKey() const;
    // A number whose order is the order of a row's cells in a column: the
    // rank of its text (equal texts share one, the empty text has 0), or its
    // number (0 for an empty cell).
    std::uint64_t sortKey(int index, ServiceColumn column) const;
    void makeNameRanks() const;
    void rankNames() const;
    void nameChanged(int row);

    // Text ranks for the sort, made when first needed: of each row's name
    // (with the rows in name order, to place a renamed row again), of each
    // provider id and of each satellite number.
    mutable std::vector<std::uint32_t> nameRanks_;
    mutable std::vector<int> nameOrder_;
    mutable std::vector<std::uint32_t> providerRanks_;
    mutable std::vector<std::uint32_t> satelliteRanks_;
    mutable int namesMoved_ = 0; // renamed rows placed since the ranks were made

    std::vector<ServiceRow> rows_;
    std::vector<std::string> providerNames_;
    std::vector<std::string> satNames_;
    std::vector<std::string> satelliteChoices_;
    mutable std::unordered_map<std::uint32_t, std::string> byRef_;
    mutable bool byRefMade_ = false;
    std::string problem_;
};

// A case-insensitive order of single-byte texts.
int compareTextNoCase(const std::string &a, const std::string &b);

} // namespace kestrovan

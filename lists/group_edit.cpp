/*
 * Edits the genre table and the genre or country number held by service records in the
 * all_channel.dat image. Table edits read every name into a vector, change it, and write the whole
 * table back with writeGenreTable. Insert and remove first renumber each given service record, so
 * that its genre still names the same text. Genres are numbered from 1, so genre g lives in record
 * g-1. Results report Genres, plus Services with the changed record offsets when any service was
 * rewritten.
 */
#include "group_edit.h"

#include "core/service_list.h"
#include "lists/group_tables.h"

#include <algorithm>
#include <unordered_map>

namespace kestrovan::lists {

namespace {

using allch::kGenreCount;
using allch::kGenreRoom;
using allch::kGenreTable;
using allch::kNameFieldSize;
using allch::kNameRecordSize;

std::size_t recordAt(std::size_t i) { return kGenreTable + kNameRecordSize * i; }

// Names come from genreRows, which keeps empty names, so a name's index stays its genre number
// minus one.
std::vector<std::string> genreNames(const ByteImage &image)
{
    std::vector<std::string> names;
    for (auto &row : genreRows(image))
        names.push_back(std::move(row.name));
    return names;
}

// Writes the table from its names: the count, and for every genre its
// number, name length and name; the rest of each record keeps its bytes.
// The records after the last are cleared, unless there is none at all.
void writeGenreTable(ByteImage &image, const std::vector<std::string> &names)
{
    // Names beyond kGenreRoom are dropped.
    const auto c = std::min(names.size(), kGenreRoom);
    image.put16(kGenreCount, static_cast<std::uint16_t>(c));
    for (std::size_t i = 0; i < c; ++i) {
        const auto name = std::string_view(names[i]).substr(0, kNameFieldSize);
        // Each record's number is its position plus one, the number services carry.
        image.put16(recordAt(i) + 2, static_cast<std::uint16_t>(i + 1));
        image.put16(recordAt(i) + 4, static_cast<std::uint16_t>(name.size()));
        image.putBytes(recordAt(i) + 6, name);
    }
    // After a removal, the record that held the old last genre is zeroed along with the rest.
    if (c >= 1)
        image.fill(recordAt(c), kNameRecordSize * (kGenreRoom - c), 0);
}

// Renumbers the genre of every service record by `renumber` (which gives
// the new number, or the old one to leave it); returns the records changed.
template <typename F>
std::vector<std::size_t> renumberServices(ByteImage &image, const std::vector<std::size_t> &records, F renumber)
{
    std::vector<std::size_t> changed;
    for (const auto offset : records) {
        const auto at = offset + allch::rec::genreId;
        // Record offsets whose field lies outside the image are skipped and not reported.
        if (!image.fits(at, 2))
            continue;
        const auto id = image.u16(at);
        const auto to = renumber(id);
        // Only records whose number actually changes are written and listed.
        if (to != id) {
            image.put16(at, to);
            changed.push_back(offset);
        }
    }
    return changed;
}

// An empty record list still reports Genres; Services is added only with the records that changed.
EditResult genreChange(std::vector<std::size_t> records)
{
    Change c(Change::Genres);
    if (!records.empty()) {
        c.parts |= Change::Services;
        c.records = std::move(records);
    }
    return EditResult::changed(c);
}

bool isGenre(const ByteImage &image, int genre)
{
    return genre >= 1 && static_cast<std::size_t>(genre) <= genreCount(image);
}

} // namespace

std::size_t groupField(Group group)
{
    return group == Group::Genre ? allch::rec::genreId : allch::rec::countryId;
}

std::size_t genreCount(const ByteImage &allCh)
{
    return allch::nameCount(allCh, allch::kGenres);
}

EditResult renameGenre(ByteImage &allCh, int genre, std::string_view name)
{
    if (name.empty() || !isGenre(allCh, genre))
        return {};
    // Genre 1 lives in record 0.
    const auto rec = recordAt(static_cast<std::size_t>(genre - 1));
    const auto n = std::min(name.size(), kNameFieldSize);
    allCh.put16(rec + 4, static_cast<std::uint16_t>(n));
    allCh.putBytes(rec + 6, name.substr(0, n));
    // The rest of the field is cleared up to, not including, its last byte.
    if (n < kNameFieldSize - 1)
        allCh.fill(rec + 6 + n, kNameFieldSize - 1 - n, 0);
    return EditResult::changed(Change(Change::Genres));
}

EditResult addGenre(ByteImage &allCh, std::string_view name)
{
    if (name.empty())
        return {};
    auto names = genreNames(allCh);
    if (names.size() >= kGenreRoom)
        return EditResult::refuse(kMaxGenres);
    // Cut to kNewGenreNameLength here; writeGenreTable would otherwise cut only to the field.
    names.emplace_back(name.substr(0, kNewGenreNameLength));
    writeGenreTable(allCh, names);
    return genreChange({});
}

EditResult insertGenre(ByteImage &allCh, int before, std::string_view name, const std::vector<std::size_t> &records)
{
    if (name.empty() || !isGenre(allCh, before))
        return {};
    auto names = genreNames(allCh);
    if (names.size() >= kGenreRoom)
        return EditResult::refuse(kMaxGenres);
    // Inserted at index before-1, so the new genre takes the number `before`.
    names.emplace(names.begin() + (before - 1), name.substr(0, kNewGenreNameLength));
    // The genres from the new one's number on move one up, in every service.
    auto changed = renumberServices(allCh, records, [before](std::uint16_t id) {
        // For example, inserting before genre 3 turns ids 3 and 4 into 4 and 5, while ids 1 and 2
        // stay. Ids above kMaxGroupId are left as they are.
        return id >= before && id <= kMaxGroupId ? static_cast<std::uint16_t>(id + 1) : id;
    });
    writeGenreTable(allCh, names);
    return genreChange(std::move(changed));
}

EditResult removeGenre(ByteImage &allCh, int genre, const std::vector<std::size_t> &records)
{
    if (!isGenre(allCh, genre))
        return {};
    auto names = genreNames(allCh);
    names.erase(names.begin() + (genre - 1));
    auto changed = renumberServices(allCh, records, [genre](std::uint16_t id) {
        // Services of the removed genre get kNoGroup. For example, removing genre 2 turns 2 into
        // none and 3 into 2, while 1 stays.
        if (id == genre)
            return kNoGroup;
        return id > genre && id <= kMaxGroupId ? static_cast<std::uint16_t>(id - 1) : id;
    });
    writeGenreTable(allCh, names);
    return genreChange(std::move(changed));
}

EditResult assignGroup(ByteImage &allCh, Group group, int id, const std::vector<std::size_t> &records)
{
    if (id < 1 || id > kMaxGroupId)
        return {};
    std::vector<std::size_t> changed;
    for (const auto offset : records) {
        const auto at = offset + groupField(group);
        // Only fields that fit the image and differ from `id` are written, so the result lists
        // just the records that changed.
        if (allCh.fits(at, 2) && allCh.u16(at) != id) {
            allCh.put16(at, static_cast<std::uint16_t>(id));
            changed.push_back(offset);
        }
    }
    if (changed.empty())
        return {};
    Change c(Change::Services);
    c.records = std::move(changed);
    return EditResult::changed(c);
}

EditResult removeFromGroup(ByteImage &allCh, Group group, std::size_t record)
{
    const auto at = record + groupField(group);
    // A service already without a group gives an empty result.
    if (!allCh.fits(at, 2) || allCh.u16(at) == kNoGroup)
        return {};
    allCh.put16(at, kNoGroup);
    Change c(Change::Services);
    c.records = {record};
    return EditResult::changed(c);
}

std::vector<std::size_t> recordsOfItems(const std::vector<const ServiceRow *> &shown,
                                        const std::vector<RefItem> &items)
{
    // Keyed by the 32-bit flag; emplace keeps the first row for each key, so a service shown twice
    // maps to its first record.
    std::unordered_map<std::uint32_t, std::size_t> firstByKey;
    firstByKey.reserve(shown.size());
    for (const auto *row : shown)
        firstByKey.emplace(row->flag, row->recordOffset);
    std::vector<std::size_t> out;
    // Items whose flag matches no shown row are skipped; two items with one flag both yield the
    // same record.
    for (const auto &item : items)
        if (const auto it = firstByKey.find(item.ref.flag); it != firstByKey.end())
            out.push_back(it->second);
    return out;
}

} // namespace kestrovan::lists

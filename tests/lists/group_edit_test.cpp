// The genre table and the genre and country of services over whole images,
// and the reader of genre.dat and country.dat.
#include "list_fixture.h"

#include "core/document.h"
#include "lists/group_edit.h"
#include "lists/group_tables.h"
#include "lists/name_file.h"
#include "text/refusal_text.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestrovan;
using namespace kestrovan::test;
using lists::Group;

namespace {

// Genre records are 104 bytes each from allch::kGenreTable, the same layout as the bouquet
// records.
constexpr std::size_t genreRecord(std::size_t i) { return allch::kGenreTable + 104 * i; }

// The original image with the genre table holding these names, written as
// the genre writer does: number i + 1, name length and name into record i
// (its other bytes kept), the records after the last cleared.
ByteImage withGenres(const ByteImage &original, const std::vector<std::string> &names)
{
    ByteImage e = original;
    // The count is written even for no names, but no record is then cleared.
    e.put16(allch::kGenreCount, static_cast<std::uint16_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Genre numbers start at 1: record i holds number i + 1.
        e.put16(genreRecord(i) + 2, static_cast<std::uint16_t>(i + 1));
        e.put16(genreRecord(i) + 4, static_cast<std::uint16_t>(names[i].size()));
        e.putBytes(genreRecord(i) + 6, names[i]);
    }
    if (!names.empty())
        e.fill(genreRecord(names.size()), 104 * (300 - names.size()), 0);
    return e;
}

// The image with each service's genre changed as `to` says.
ByteImage withServiceGenres(ByteImage e, const std::vector<std::size_t> &records,
                            const std::function<std::uint16_t(std::uint16_t)> &to)
{
    // A service's genre is the 16-bit value at +112 of its record.
    for (auto r : records)
        e.put16(r + 112, to(e.u16(r + 112)));
    return e;
}

class GroupEdit : public ::testing::Test {
protected:
    // Each service gets ids[k % 8] in satellite, transponder, service order, so services 4, 12, 20
    // and so on carry 300.
    void SetUp() override
    {
        // Genres 1..3, and services carrying 1, 2, 3, none, 300, 301, 0 and
        // 65535 in turn.
        set = listSet(17);
        const std::uint16_t ids[] = {1, 2, 3, 65535, 300, 301, 0, 2};
        int k = 0;
        for (auto &sat : set.satellites)
            for (auto &tp : sat.transponders)
                for (auto &s : tp.services)
                    s.genre = ids[k++ % 8];
        // `records` holds the service record offsets in the order fx::services lists them, which
        // the change records are compared against.
        original = fx::buildAllChannel(set);
        for (const auto &info : fx::services(set))
            records.push_back(info.offset);
    }

    // Names as the genre row reader gives them.
    std::vector<std::string> names(const ByteImage &image)
    {
        std::vector<std::string> out;
        for (const auto &row : lists::genreRows(image))
            out.push_back(row.name);
        return out;
    }

    fx::Set set;
    ByteImage original;
    std::vector<std::size_t> records;
};

} // namespace

TEST_F(GroupEdit, GenreTableEditsRenumberEveryService)
{
    const std::string longName(60, 'G');
    struct Case {
        const char *what;
        std::function<EditResult(ByteImage &)> edit;
        std::vector<std::string> names;
        std::function<std::uint16_t(std::uint16_t)> services;
    };
    auto same = [](std::uint16_t id) { return id; };
    const Case cases[] = {
        {"insert before genre 1 shifts every id 1..300",
         [&](ByteImage &i) { return lists::insertGenre(i, 1, longName, records); },
         {longName.substr(0, 50), "News", "Sport", "Music"},
         [](std::uint16_t id) { return id >= 1 && id <= 300 ? std::uint16_t(id + 1) : id; }},
        {"insert before genre 3",
         [&](ByteImage &i) { return lists::insertGenre(i, 3, "Kids", records); },
         {"News", "Sport", "Kids", "Music"},
         [](std::uint16_t id) { return id >= 3 && id <= 300 ? std::uint16_t(id + 1) : id; }},
        {"remove genre 2: its services have none, those above move down",
         [&](ByteImage &i) { return lists::removeGenre(i, 2, records); }, {"News", "Music"},
         [](std::uint16_t id) {
             // Genre 2's services get 65535, ids 3..300 drop by one, and 0, 1, 301 and 65535 stay.
             return id == 2 ? std::uint16_t(65535) : id > 2 && id <= 300 ? std::uint16_t(id - 1) : id;
         }},
        {"remove the only first genre of three",
         [&](ByteImage &i) { return lists::removeGenre(i, 1, records); }, {"Sport", "Music"},
         [](std::uint16_t id) {
             return id == 1 ? std::uint16_t(65535) : id > 1 && id <= 300 ? std::uint16_t(id - 1) : id;
         }},
        {"add cuts to 50 characters", [&](ByteImage &i) { return lists::addGenre(i, longName); },
         {"News", "Sport", "Music", longName.substr(0, 50)}, same},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ByteImage image = original;
        const auto result = c.edit(image);
        ASSERT_FALSE(result.refused());
        EXPECT_TRUE(result.change.has(Change::Genres));
        // The expected image is the genre table rewrite followed by the renumbering of every
        // service.
        const auto expected = withServiceGenres(withGenres(original, c.names), records, c.services);
        EXPECT_EQ(firstDifference(image, expected), -1);
        EXPECT_EQ(names(image), c.names);
        // The change names exactly the records whose genre changed.
        std::vector<std::size_t> changed;
        for (auto r : records)
            if (image.u16(r + 112) != original.u16(r + 112))
                changed.push_back(r);
        EXPECT_EQ(result.change.records, changed);
        // The Services change is reported only when at least one record changed, so not for an
        // append.
        EXPECT_EQ(result.change.has(Change::Services), !changed.empty());
        // The table holds the count of its rows, numbers 1..n and zeros after.
        EXPECT_EQ(image.u16(allch::kGenreCount), c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(image.u16(genreRecord(i) + 2), i + 1);
        // The record just past the last genre must be all zeros.
        EXPECT_EQ(image.view(genreRecord(c.names.size()), 104), std::string(104, '\0'));
    }
}

TEST_F(GroupEdit, RenameAndTheEditsThatChangeNothing)
{
    ByteImage image = original;
    // Genre 2 is record 1; zeros run from +8 for 95 bytes, leaving +103 as it was.
    ASSERT_FALSE(lists::renameGenre(image, 2, "TV").change.empty());
    ByteImage expected = original;
    expected.put16(genreRecord(1) + 4, 2);
    expected.putBytes(genreRecord(1) + 6, "TV");
    expected.fill(genreRecord(1) + 8, 95, 0);
    EXPECT_EQ(firstDifference(image, expected), -1);

    image = original;
    // 120 characters are cut to 98, and the next record is left untouched.
    ASSERT_FALSE(lists::renameGenre(image, 3, std::string(120, 'R')).change.empty());
    EXPECT_EQ(image.u16(genreRecord(2) + 4), 98);
    EXPECT_EQ(image.view(genreRecord(2) + 6, 98), std::string(98, 'R'));
    EXPECT_EQ(image.view(genreRecord(3), 104), original.view(genreRecord(3), 104));

    // Each edit here changes nothing: empty names, genre 4 of three, position or genre 0, country
    // 301, and a service whose genre is already 65535.
    const std::function<EditResult(ByteImage &)> nothing[] = {
        [](ByteImage &i) { return lists::renameGenre(i, 1, ""); },
        [](ByteImage &i) { return lists::renameGenre(i, 4, "X"); },
        [](ByteImage &i) { return lists::addGenre(i, ""); },
        [&](ByteImage &i) { return lists::insertGenre(i, 1, "", records); },
        [&](ByteImage &i) { return lists::insertGenre(i, 0, "X", records); },
        [&](ByteImage &i) { return lists::removeGenre(i, 4, records); },
        [&](ByteImage &i) { return lists::assignGroup(i, Group::Genre, 0, records); },
        [&](ByteImage &i) { return lists::assignGroup(i, Group::Country, 301, records); },
        [&](ByteImage &i) { return lists::removeFromGroup(i, Group::Genre, records[3]); }, // has none
    };
    for (const auto &edit : nothing) {
        image = original;
        const auto result = edit(image);
        EXPECT_TRUE(result.change.empty());
        EXPECT_FALSE(result.refused());
        EXPECT_EQ(firstDifference(image, original), -1);
    }

    // Without genres an insert has nothing to stand before.
    fx::Set none = set;
    // Without genres an insert has no genre to stand before, but an append makes the first.
    none.genres.clear();
    image = fx::buildAllChannel(none);
    const ByteImage empty = image;
    EXPECT_TRUE(lists::insertGenre(image, 1, "X", records).change.empty());
    EXPECT_EQ(image, empty);
    ASSERT_FALSE(lists::addGenre(image, "First").change.empty());
    EXPECT_EQ(names(image), std::vector<std::string>{"First"});
}

TEST_F(GroupEdit, ThreeHundredGenres)
{
    fx::Set many = set;
    many.genres.clear();
    // 299 genres, so one append reaches 300.
    for (int g = 0; g < 299; ++g)
        many.genres.push_back("G" + std::to_string(g + 1));
    ByteImage image = fx::buildAllChannel(many);
    ASSERT_FALSE(lists::addGenre(image, "Last").change.empty());
    EXPECT_EQ(lists::genreCount(image), 300u);
    const ByteImage full = image;
    for (const auto &edit : std::vector<std::function<EditResult(ByteImage &)>>{
             [](ByteImage &i) { return lists::addGenre(i, "More"); },
             [&](ByteImage &i) { return lists::insertGenre(i, 5, "More", records); }}) {
        const auto result = edit(image);
        EXPECT_TRUE(result.refused());
        // Both append and insert are refused at 300, with the same text and title.
        EXPECT_EQ(result.refusal, "MAX Genre (300) !!!");
        EXPECT_EQ(refusalTitle(result), QStringLiteral("Kestrovan"));
        EXPECT_EQ(image, full);
    }
    // Removing genre 300 of 300 writes the table without clearing anything
    // after it (there is nothing after it).
    ASSERT_FALSE(lists::removeGenre(image, 300, records).change.empty());
    EXPECT_EQ(lists::genreCount(image), 299u);
    // The record that held genre 300 ends up all zeros.
    EXPECT_EQ(image.view(genreRecord(299), 104), std::string(104, '\0'));
}

TEST_F(GroupEdit, AssignAndRemoveByRecord)
{
    // Two services of the same name: a removal takes exactly the one asked
    // for.
    fx::Set twins = set;
    // Two services with the same name, so removal must go by record offset.
    twins.satellites[0].transponders[0].services[5].name = "Twin";
    twins.satellites[0].transponders[1].services[2].name = "Twin";
    const auto base = fx::buildAllChannel(twins);
    struct Case {
        const char *what;
        Group group;
        std::function<EditResult(ByteImage &)> edit;
        std::vector<std::pair<std::size_t, std::uint16_t>> writes; // record index, value
    };
    const Case cases[] = {
        {"three services into genre 3", Group::Genre,
         [&](ByteImage &i) { return lists::assignGroup(i, Group::Genre, 3, {records[0], records[5], records[11]}); },
         {{0, 3}, {5, 3}, {11, 3}}},
        {"genre 300 is a genre", Group::Genre,
         [&](ByteImage &i) { return lists::assignGroup(i, Group::Genre, 300, {records[1]}); }, {{1, 300}}},
        {"a service into country 2", Group::Country,
         [&](ByteImage &i) { return lists::assignGroup(i, Group::Country, 2, {records[7]}); }, {{7, 2}}},
        {"one twin out of its genre", Group::Genre,
         [&](ByteImage &i) { return lists::removeFromGroup(i, Group::Genre, records[5]); }, {{5, 65535}}},
        {"a service out of its country", Group::Country,
         [&](ByteImage &i) { return lists::removeFromGroup(i, Group::Country, records[2]); }, {{2, 65535}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ByteImage image = base;
        if (c.group == Group::Country)
            for (auto r : records)
                image.put16(r + 110, 1);
        const ByteImage before = image;
        const auto result = c.edit(image);
        ASSERT_TRUE(result.change.has(Change::Services));
        ByteImage expected = before;
        std::vector<std::size_t> changed;
        for (const auto &[k, v] : c.writes) {
            // Genre values sit at +112 and country values at +110 of the record.
            expected.put16(records[k] + (c.group == Group::Genre ? 112 : 110), v);
            changed.push_back(records[k]);
        }
        EXPECT_EQ(firstDifference(image, expected), -1);
        // The change lists exactly the records written, in the order of `writes`.
        EXPECT_EQ(result.change.records, changed);
    }

    // Through the document the lists follow: genre 300 lists its service.
    auto loaded = loadSet(base, fx::buildDvbs(twins), fx::buildAntenna(twins));
    Document document;
    document.replace(std::make_unique<SettingsSet>(std::move(*loaded.set)));
    // Editing through the document updates its genre lists: services 4, 12 and 20 carry 300
    // already, 9 joins them, and the members come back in ascending order.
    document.editChannels([&](ByteImage &i) { return lists::assignGroup(i, Group::Genre, 300, {records[9]}); });
    EXPECT_EQ(document.set()->services.genreMembers(300), (std::vector<int>{4, 9, 12, 20}));
}

TEST_F(GroupEdit, ClipboardItemsFindTheirServicesByTheWholeKey)
{
    const auto list = serviceListOf(original, set);
    std::vector<const ServiceRow *> shown;
    // The shown rows are 3, 8, 9 and 2, in that order.
    for (int k : {3, 8, 9, 2})
        shown.push_back(&list.rows()[static_cast<std::size_t>(k)]);
    // Service 0 is among the items but not among the shown rows, so it finds no record.
    auto items = droppedServices(original, set, {9, 0, 2});
    // A key that differs only beyond its first digits finds nothing.
    items.push_back(items[0]);
    // Dividing the flag by 10 keeps its leading digits only, and an item so changed must find
    // nothing.
    items.back().ref.flag = items[0].ref.flag / 10;
    // Records come back in the order of the items that found them: 9, then 2.
    EXPECT_EQ(lists::recordsOfItems(shown, items),
              (std::vector<std::size_t>{list.rows()[9].recordOffset, list.rows()[2].recordOffset}));
}

TEST(NameFile, ReadsTheCountedRecords)
{
    // A name file is a 16-bit count at 0 and 104-byte records from 2, each with its number at +2,
    // name length at +4 and name at +6; `extra` adds bytes after the records.
    auto file = [](std::uint16_t count, const std::vector<std::string> &names, std::size_t extra = 0) {
        ByteImage image(2 + 104 * names.size() + extra);
        image.put16(0, count);
        for (std::size_t i = 0; i < names.size(); ++i) {
            image.put16(2 + 104 * i + 2, static_cast<std::uint16_t>(i + 1));
            image.put16(2 + 104 * i + 4, static_cast<std::uint16_t>(names[i].size()));
            image.putBytes(2 + 104 * i + 6, names[i]);
        }
        return image;
    };
    struct Case {
        const char *what;
        ByteImage image;
        std::vector<std::string> names;
        bool complete;
    };
    std::vector<std::string> many;
    for (int i = 0; i < 301; ++i)
        many.push_back("C" + std::to_string(i));
    // Only the counted records are read; a count beyond the file reads the whole records it can, a
    // count beyond 300 reads 300, and an image too short for the count reads none, each of these
    // three reporting a problem.
    const Case cases[] = {
        {"three records", file(3, {"Deutschland", "\xC4gypten", ""}), {"Deutschland", "\xC4gypten", ""}, true},
        {"bytes after the counted records are not read", file(1, {"One", "Two"}), {"One"}, true},
        {"a count of none", file(0, {}, 104), {}, true},
        {"a count beyond the file", file(4, {"A", "B"}, 50), {"A", "B"}, false},
        {"a count beyond 300", file(301, many), std::vector<std::string>(many.begin(), many.begin() + 300), false},
        {"no count at all", ByteImage(1), {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = lists::readNameFile(c.image);
        std::vector<std::string> names;
        for (const auto &r : read.records)
            names.push_back(r.name);
        EXPECT_EQ(names, c.names);
        // An empty problem text means the file was read whole.
        EXPECT_EQ(read.problem.empty(), c.complete) << read.problem;
    }
}

// The bouquet editors over whole images: every case compares the edited
// image with the original changed by exactly the bytes the edit owns.
#include "list_fixture.h"

#include "lists/bouquet_edit.h"
#include "lists/group_tables.h"
#include "lists/ref_list.h"
#include "text/refusal_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace kestrovan;
using namespace kestrovan::test;
using lists::RefItem;

namespace {

// Bouquet records are 104 bytes each from allch::kBouquetTable, so record(2) is kBouquetTable +
// 208.
constexpr std::size_t record(std::size_t p) { return allch::kBouquetTable + 104 * p; }
// Each bouquet owns a 4800-byte item block: 200 slots of 24 bytes, as withItems walks them.
constexpr std::size_t block(std::size_t p) { return allch::kBouquetItemBlocks + 4800 * p; }
// One 16-bit item count per bouquet, two bytes apart.
constexpr std::size_t itemCount(std::size_t p) { return allch::kBouquetItemCounts + 2 * p; }

// The original image with bouquet b holding these rows.
ByteImage withItems(const ByteImage &original, std::size_t b, const std::vector<RefItem> &rows)
{
    // Every slot of the block is rewritten, so the result fixes all 200 slots and not only the
    // ones the rows fill.
    ByteImage e = original;
    for (std::size_t i = 0; i < 200; ++i) {
        const auto at = block(b) + 24 * i;
        // A filled slot is built by writtenEntry from the bytes already at that slot position, so
        // bytes the writer keeps stay with the slot and do not travel with the item; with three
        // rows, slots 0..2 are written and slots 3..199 become 24 zero bytes.
        e.putBytes(at, i < rows.size() ? writtenEntry(bytesAt(original, at, 24), rows[i], i, false) : std::string(24, '\0'));
    }
    // The count follows the rows, so an empty row list writes a count of 0 over a zeroed block.
    e.put16(itemCount(b), static_cast<std::uint16_t>(rows.size()));
    return e;
}

// The original image with the entry of bouquet from[p] at each position p,
// `count` bouquets numbered by position.
ByteImage withTable(const ByteImage &original, const std::vector<int> &from, std::size_t count)
{
    // All copies read from `original`, never from `e`, so a rotation such as {0, 2, 3, 1} does not
    // pick up bytes it has already overwritten.
    ByteImage e = original;
    for (std::size_t p = 0; p < from.size(); ++p) {
        const auto q = static_cast<std::size_t>(from[p]);
        // Position p takes bouquet q's whole record, its block and its count; {0, 2, 3, 1, 4, 5}
        // puts bouquet 2's bytes at position 3.
        e.putBytes(record(p), bytesAt(original, record(q), 104));
        e.putBytes(block(p), bytesAt(original, block(q), 4800));
        e.putBytes(itemCount(p), bytesAt(original, itemCount(q), 2));
    }
    // Numbering runs over `count`, which may exceed from.size(): {0, 2, 1} with 6 moves three
    // entries but numbers all six, and {} with 7 moves none and numbers seven, which is how an
    // append's new place gets its number.
    for (std::size_t p = 0; p < count; ++p)
        e.put16(record(p) + 2, static_cast<std::uint16_t>(p));
    // The table's bouquet count is written once, after all entries.
    e.put16(allch::kBouquetCount, static_cast<std::uint16_t>(count));
    return e;
}

// A new, empty bouquet at p: its record keeps its bytes but for the name
// length and the name.
void newBouquet(ByteImage &e, std::size_t p, const std::string &name)
{
    // Only the name length at +4 and the name from +6 are set; bytes of the copied record past the
    // new name stay as they were.
    e.put16(record(p) + 4, static_cast<std::uint16_t>(name.size()));
    e.putBytes(record(p) + 6, name);
    // The new bouquet starts with no items: its block is zeroed and its count set to 0.
    e.fill(block(p), 4800, 0);
    e.put16(itemCount(p), 0);
}

// Names as the row reader sees them; the test below shows that a record with a zero name length
// yields no row.
std::vector<std::string> names(const ByteImage &image)
{
    std::vector<std::string> out;
    for (const auto &row : lists::bouquetRows(image))
        out.push_back(row.name);
    return out;
}

// Every case edits a copy of `original`, built from listSet(91), and compares it with an image
// derived from the same `original`.
class BouquetEdit : public ::testing::Test {
protected:
    fx::Set set = listSet(91);
    ByteImage original = fx::buildAllChannel(set);
    // The satellite names are passed to every item reader and writer that needs them.
    std::vector<std::string> sats = satNamesOf(set);

    // Bouquet b's items read back as rows, for comparing pasted items with the ones copied.
    std::vector<RefItem> items(const ByteImage &image, int b) { return lists::bouquetItemRows(image, b, sats); }
};

} // namespace

// Each case pairs an edit with the image it must produce and the names the rows must then show.
TEST_F(BouquetEdit, TableEditsChangeExactlyTheirEntries)
{
    struct Case {
        const char *what;
        std::function<EditResult(ByteImage &)> edit;
        std::function<ByteImage(const ByteImage &)> expected;
        std::vector<std::string> names;
    };
    // Sixty characters: insert and rename keep them all, append cuts them to 50, and 120
    // characters are cut to the 98-byte field.
    const std::string longName(60, 'L');
    const Case cases[] = {
        {"bouquet 2 dropped on row 5", [](ByteImage &i) { return lists::moveBouquet(i, 1, 3); },
         [](const ByteImage &o) { return withTable(o, {0, 2, 3, 1, 4, 5}, 6); },
         {"Bouquet 1", "Bouquet 3", "Bouquet 4", "Bouquet 2", "Bouquet 5", "Bouquet 6"}},
        {"bouquet 5 dropped on row 2", [](ByteImage &i) { return lists::moveBouquet(i, 4, 1); },
         [](const ByteImage &o) { return withTable(o, {0, 4, 1, 2, 3, 5}, 6); },
         {"Bouquet 1", "Bouquet 5", "Bouquet 2", "Bouquet 3", "Bouquet 4", "Bouquet 6"}},
        {"the last bouquet moved to the front", [](ByteImage &i) { return lists::moveBouquet(i, 5, 0); },
         [](const ByteImage &o) { return withTable(o, {5, 0, 1, 2, 3, 4}, 6); },
         {"Bouquet 6", "Bouquet 1", "Bouquet 2", "Bouquet 3", "Bouquet 4", "Bouquet 5"}},
        {"up on bouquet 3", [](ByteImage &i) { return lists::exchangeBouquets(i, 2, 1); },
         [](const ByteImage &o) { return withTable(o, {0, 2, 1}, 6); },
         {"Bouquet 1", "Bouquet 3", "Bouquet 2", "Bouquet 4", "Bouquet 5", "Bouquet 6"}},
        {"remove bouquet 2: the last place takes the first unused one's bytes",
         [](ByteImage &i) { return lists::removeBouquet(i, 1); },
         [](const ByteImage &o) { return withTable(o, {0, 2, 3, 4, 5, 6}, 5); },
         {"Bouquet 1", "Bouquet 3", "Bouquet 4", "Bouquet 5", "Bouquet 6"}},
        {"insert before bouquet 1",
         [&](ByteImage &i) { return lists::insertBouquet(i, 0, longName); },
         [&](const ByteImage &o) {
             // Insert at 0 puts bouquet 0's bytes at positions 0 and 1; newBouquet then turns
             // position 0 into the new, empty one, and seven places are numbered.
             auto e = withTable(o, {0, 0, 1, 2, 3, 4, 5}, 7);
             newBouquet(e, 0, longName); // the whole 60 characters
             return e;
         },
         {longName, "Bouquet 1", "Bouquet 2", "Bouquet 3", "Bouquet 4", "Bouquet 5", "Bouquet 6"}},
        {"insert before bouquet 4 keeps the old name's bytes after the new one",
         [](ByteImage &i) { return lists::insertBouquet(i, 3, "Fav"); },
         [](const ByteImage &o) {
             // The new place at 3 copies bouquet 3's record first, so its bytes after "Fav" are
             // those of "Bouquet 4"'s name.
             auto e = withTable(o, {0, 1, 2, 3, 3, 4, 5}, 7);
             newBouquet(e, 3, "Fav");
             return e;
         },
         {"Bouquet 1", "Bouquet 2", "Bouquet 3", "Fav", "Bouquet 4", "Bouquet 5", "Bouquet 6"}},
        {"add cuts the name to 50 characters and clears the new place",
         [&](ByteImage &i) { return lists::appendBouquet(i, longName); },
         [&](const ByteImage &o) {
             // Nothing moves; the seventh place is numbered, and the record already there gets the
             // name cut to 50 and an empty block.
             auto e = withTable(o, {}, 7);
             newBouquet(e, 6, longName.substr(0, 50));
             return e;
         },
         {"Bouquet 1", "Bouquet 2", "Bouquet 3", "Bouquet 4", "Bouquet 5", "Bouquet 6", longName.substr(0, 50)}},
        {"rename clears the field after the name but its last byte",
         [&](ByteImage &i) { return lists::renameBouquet(i, 1, "TV"); },
         [&](const ByteImage &o) {
             ByteImage e = o;
             // A rename changes the record only: new length, the name, then zeros from +8 for 95
             // bytes, that is +8..+102, so +103, the record's last byte, keeps its value.
             e.put16(record(1) + 4, 2);
             e.putBytes(record(1) + 6, "TV");
             // The field is +6..+103, 98 bytes; this zero run stops one byte short of its end.
             e.fill(record(1) + 8, 95, 0);
             return e;
         },
         {"Bouquet 1", "TV", "Bouquet 3", "Bouquet 4", "Bouquet 5", "Bouquet 6"}},
        {"rename cuts 120 characters to the 98-byte field, last byte included",
         [&](ByteImage &i) { return lists::renameBouquet(i, 5, std::string(120, 'W')); },
         [&](const ByteImage &o) {
             ByteImage e = o;
             // 98 characters fill the field through +103, so no zeros follow and the length is 98.
             e.put16(record(5) + 4, 98);
             e.putBytes(record(5) + 6, std::string(98, 'W'));
             return e;
         },
         {"Bouquet 1", "Bouquet 2", "Bouquet 3", "Bouquet 4", "Bouquet 5", std::string(98, 'W')}},
        {"insert cuts 120 characters to the field",
         [&](ByteImage &i) { return lists::insertBouquet(i, 5, std::string(120, 'I')); },
         [&](const ByteImage &o) {
             // Insert at 5 doubles bouquet 5 into places 5 and 6; the new place holds the first 98
             // of the 120 characters.
             auto e = withTable(o, {0, 1, 2, 3, 4, 5, 5}, 7);
             newBouquet(e, 5, std::string(98, 'I'));
             return e;
         },
         {"Bouquet 1", "Bouquet 2", "Bouquet 3", "Bouquet 4", "Bouquet 5", std::string(98, 'I'), "Bouquet 6"}},
        {"rename stores 60 characters whole", [&](ByteImage &i) { return lists::renameBouquet(i, 0, longName); },
         [&](const ByteImage &o) {
             ByteImage e = o;
             e.put16(record(0) + 4, 60);
             e.putBytes(record(0) + 6, longName);
             // Sixty characters end at +65; zeros run from +66 for 37 bytes, to +102, again
             // sparing +103.
             e.fill(record(0) + 66, 37, 0);
             return e;
         },
         {longName, "Bouquet 2", "Bouquet 3", "Bouquet 4", "Bouquet 5", "Bouquet 6"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case keeps one case's edit out of the next.
        ByteImage image = original;
        const auto result = c.edit(image);
        EXPECT_FALSE(result.refused());
        // Every table edit here reports the Bouquets change.
        EXPECT_TRUE(result.change.has(Change::Bouquets));
        const auto expected = c.expected(original);
        // firstDifference of -1 means the two images agree byte for byte.
        EXPECT_EQ(firstDifference(image, expected), -1);
        // Names are checked apart from the bytes, so a case whose expected image were built
        // wrongly would still fail here.
        EXPECT_EQ(names(image), c.names);
    }
}

// Of six bouquets: where a dragged one goes, and when a drop moves nothing
// and asks nothing.
TEST(BouquetDrop, TheDraggedBouquetComesBeforeTheDropRow)
{
    // `to` is the place the dragged bouquet ends at, or nullopt when the drop moves nothing.
    struct Case {
        const char *what;
        int from, onto;
        std::optional<int> to;
    };
    // The dragged bouquet lands before the drop row: from 1 onto 4 gives 3, since taking it out
    // first shifts row 4 to 3. From 2 onto 3 gives back 2, a place, while onto itself gives
    // nullopt; -1 as the drop row means below the last, place 5 of six.
    const Case cases[] = {
        {"bouquet 2 dropped on row 5", 1, 4, 3},
        {"bouquet 5 dropped on row 2", 4, 1, 1},
        {"bouquet 3 dropped on row 4 comes back to its place", 2, 3, 2},
        {"the first dropped on the second", 0, 1, 0},
        {"dropped on itself", 2, 2, std::nullopt},
        {"below the last row", 2, -1, 5},
        {"the last below the last row", 5, -1, std::nullopt},
        {"from no bouquet", -1, 2, std::nullopt},
        {"onto no bouquet", 2, 6, std::nullopt},
    };
    // Six bouquets, so valid rows are 0..5 and 6 is past the end.
    for (const auto &c : cases)
        EXPECT_EQ(lists::bouquetDropPlace(6, c.from, c.onto), c.to) << c.what;
}

TEST_F(BouquetEdit, EditsWithoutATargetOrANameLeaveTheImage)
{
    // A record with an empty name has no row but is still a bouquet: edits
    // after it still reach their own bouquet.
    ByteImage hidden = original;
    // A zero name length hides record 1 from the rows while it stays a bouquet.
    hidden.put16(record(1) + 4, 0);
    struct Case {
        const char *what;
        ByteImage image;
        std::function<EditResult(ByteImage &)> edit;
    };
    // Each case must leave the image unchanged, report no change and not be refused: empty names,
    // positions -1 or 6 of six, a move onto itself, an exchange past the last, and an empty
    // clipboard.
    const Case cases[] = {
        {"insert with an empty name", original, [](ByteImage &i) { return lists::insertBouquet(i, 0, ""); }},
        {"add with an empty name", original, [](ByteImage &i) { return lists::appendBouquet(i, ""); }},
        {"an empty rename", original, [](ByteImage &i) { return lists::renameBouquet(i, 0, ""); }},
        {"insert before no bouquet", original, [](ByteImage &i) { return lists::insertBouquet(i, -1, "X"); }},
        {"insert past the last", original, [](ByteImage &i) { return lists::insertBouquet(i, 6, "X"); }},
        {"remove of no bouquet", original, [](ByteImage &i) { return lists::removeBouquet(i, 6); }},
        {"rename of no bouquet", original, [](ByteImage &i) { return lists::renameBouquet(i, -1, "X"); }},
        {"move onto itself", original, [](ByteImage &i) { return lists::moveBouquet(i, 2, 2); }},
        {"move past the last", original, [](ByteImage &i) { return lists::moveBouquet(i, 2, 6); }},
        {"down on the last", original, [](ByteImage &i) { return lists::exchangeBouquets(i, 5, 6); }},
        {"paste of an empty clipboard", original, [](ByteImage &i) { return lists::pasteBouquet(i, 0, {}); }},
        // The free slots of a clean file are zero already.
        {"items written back as they are", fx::buildAllChannel(listSet()),
         [this](ByteImage &i) { return lists::rewriteBouquetItems(i, 2, sats); }},
    };
    // A refusal would also leave the image as it was, so result.refused() is checked apart from
    // the byte comparison.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ByteImage image = c.image;
        const auto result = c.edit(image);
        EXPECT_TRUE(result.change.empty());
        EXPECT_FALSE(result.refused());
        EXPECT_EQ(firstDifference(image, c.image), -1);
    }

    // The bouquet after the one without a name is still position 2.
    ByteImage image = hidden;
    // Position 2 is "Bouquet 3"; the hidden record at position 1 still counts, so the edit reaches
    // the right bouquet.
    ASSERT_FALSE(lists::removeBouquet(image, 2).change.empty());
    // The hidden bouquet stays and still has no row, so four names remain of five bouquets.
    EXPECT_EQ(names(image), (std::vector<std::string>{"Bouquet 1", "Bouquet 4", "Bouquet 5", "Bouquet 6"}));
    // Places 2..4 take bouquets 3..5 and the last place, 4, takes the bytes of place 6, the first
    // unused one.
    EXPECT_EQ(firstDifference(image, withTable(hidden, {0, 1, 3, 4, 5, 6}, 5)), -1);
}

TEST_F(BouquetEdit, FiftyBouquets)
{
    fx::Set full = set;
    // Resizing to 49 adds bouquets named "B" holding item 1; they are renamed 7..49 next.
    full.bouquets.resize(49, {"B", {1}});
    for (std::size_t b = 6; b < 49; ++b)
        full.bouquets[b].name = "Bouquet " + std::to_string(b + 1);
    const auto with49 = fx::buildAllChannel(full);

    // The fiftieth comes in; every other entry and every byte after the
    // tables stay.
    ByteImage image = with49;
    // Insert at 10 of 49 makes fifty.
    ASSERT_FALSE(lists::insertBouquet(image, 10, "Fifty").change.empty());
    // Place 10 appears twice: places 10 and 11 both take bouquet 10 before newBouquet rewrites
    // place 10.
    auto expected = withTable(with49, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                       21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                                       41, 42, 43, 44, 45, 46, 47, 48},
                              50);
    newBouquet(expected, 10, "Fifty");
    EXPECT_EQ(firstDifference(image, expected), -1);

    // Then neither insert, add nor paste finds room.
    const ByteImage with50 = image;
    // Insert, append and paste are all refused at fifty, each with the same text and title.
    for (auto edit : std::vector<std::function<EditResult(ByteImage &)>>{
             [](ByteImage &i) { return lists::insertBouquet(i, 0, "No"); },
             [](ByteImage &i) { return lists::appendBouquet(i, "No"); },
             [this](ByteImage &i) { return lists::pasteBouquet(i, 0, lists::copyBouquet(i, 1, sats)); }}) {
        const auto result = edit(image);
        EXPECT_TRUE(result.refused());
        EXPECT_EQ(result.refusal, "MAX Bouquet (50) !!!");
        EXPECT_EQ(refusalTitle(result), QStringLiteral("Kestrovan"));
        // A refused edit writes nothing.
        EXPECT_EQ(firstDifference(image, with50), -1);
    }

    // Removing one of fifty leaves position 49 as it was.
    ASSERT_FALSE(lists::removeBouquet(image, 0).change.empty());
    std::vector<int> from;
    for (int p = 1; p < 50; ++p)
        from.push_back(p);
    EXPECT_EQ(firstDifference(image, withTable(with50, from, 49)), -1);
    // Place 49 is checked on its own: no unused place follows it, and its record keeps its own
    // bytes.
    EXPECT_EQ(bytesAt(image, record(49), 104), bytesAt(with50, record(49), 104));
}

TEST_F(BouquetEdit, CopyAndPasteABouquet)
{
    // Copy bouquet 2, paste it before bouquet 2 twice: each paste is a new
    // bouquet with the copied name and the same items.
    ByteImage image = original;
    // Copy reads the name and the items of bouquet 1 through the satellite names.
    const auto clip = lists::copyBouquet(image, 1, sats);
    EXPECT_EQ(clip.name, "Bouquet 2");
    ASSERT_EQ(clip.items.size(), 4u);
    ASSERT_FALSE(lists::pasteBouquet(image, 1, clip).change.empty());
    // Paste at 1 makes places 1 and 2 both bouquet 1 first, then the new place gets the copied
    // name and an empty block.
    auto expected = withTable(original, {0, 1, 1, 2, 3, 4, 5}, 7);
    newBouquet(expected, 1, "Bouquet 2");
    // The pasted items are written over a block that newBouquet has just zeroed, so every slot
    // starts from zero bytes.
    expected = withItems(expected, 1, clip.items);
    EXPECT_EQ(firstDifference(image, expected), -1);
    // The pasted bouquet reads back with the same items as the one it was copied from.
    EXPECT_EQ(items(image, 1), items(original, 1));

    // A second paste at 1 adds a third bouquet named "Bouquet 2".
    ASSERT_FALSE(lists::pasteBouquet(image, 1, clip).change.empty());
    EXPECT_EQ(names(image), (std::vector<std::string>{"Bouquet 1", "Bouquet 2", "Bouquet 2", "Bouquet 2", "Bouquet 3",
                                                      "Bouquet 4", "Bouquet 5", "Bouquet 6"}));

    // Into a set without bouquets it becomes the first.
    fx::Set none = set;
    none.bouquets.clear();
    ByteImage empty = fx::buildAllChannel(none);
    // With no bouquets, -1 as the target gives the first place.
    ASSERT_FALSE(lists::pasteBouquet(empty, -1, clip).change.empty());
    EXPECT_EQ(names(empty), std::vector<std::string>{"Bouquet 2"});
    EXPECT_EQ(items(empty, 0), clip.items);
}

TEST_F(BouquetEdit, ItemEditsRenumberAndKeepTheSlotsOwnBytes)
{
    // Bouquet 3 holds ten items, two of them on the cable network. Its
    // slots carry bytes the writers keep in place: +3 of the last slot, +5
    // and +13 of every slot.
    ByteImage base = original;
    for (std::size_t i = 0; i < 10; ++i) {
        // Bytes +5 and +13 of each of the ten slots are set, +13 to a different value per slot, so
        // an item written into another slot position would show a difference.
        base.put8(block(2) + 24 * i + 5, 0xA5);
        base.put8(block(2) + 24 * i + 13, static_cast<std::uint8_t>(0xD0 + i));
    }
    // +3 is set in the last of the ten slots only.
    base.put8(block(2) + 24 * 9 + 3, 0x40);
    const auto ten = items(base, 2);
    ASSERT_EQ(ten.size(), 10u);
    // Services 20, 9 and 21, in that order, become the three new items.
    const auto abc = droppedServices(base, set, {20, 9, 21}); // a cable service among them
    // Positive picks take the bouquet's items (1 is its first), negative ones the new items: -2 is
    // abc[1].
    auto rows = [&](std::initializer_list<int> picks) {
        // 1..10 are the bouquet's items, -1..-3 the three new ones.
        std::vector<RefItem> out;
        for (int k : picks)
            out.push_back(k > 0 ? ten[static_cast<std::size_t>(k - 1)] : abc[static_cast<std::size_t>(-k - 1)]);
        return out;
    };
    struct Case {
        const char *what;
        std::function<EditResult(ByteImage &, lists::ListOutcome &)> edit;
        std::vector<RefItem> expected;
        int select;
    };
    // `select` is the row chosen after the edit, the last of the placed rows: three dropped on row
    // 5 land at rows 4..6, so 6; below the last of ten they land at 10..12, so 12.
    const Case cases[] = {
        {"three services dropped on row 5",
         [&](ByteImage &i, lists::ListOutcome &o) { return lists::addToBouquet(i, 2, 4, abc, sats, o); },
         rows({1, 2, 3, 4, -1, -2, -3, 5, 6, 7, 8, 9, 10}), 6},
        {"three services dropped below the last row",
         [&](ByteImage &i, lists::ListOutcome &o) { return lists::addToBouquet(i, 2, -1, abc, sats, o); },
         rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -2, -3}), 12},
        {"rows 2 and 3 moved onto row 6",
         [&](ByteImage &i, lists::ListOutcome &o) { return lists::moveBouquetItems(i, 2, {1, 2}, 1, 5, sats, o); },
         rows({1, 4, 5, 2, 3, 6, 7, 8, 9, 10}), 4},
        {"rows 9 and 2 moved onto row 1",
         [&](ByteImage &i, lists::ListOutcome &o) { return lists::moveBouquetItems(i, 2, {8, 1}, 8, 0, sats, o); },
         rows({2, 9, 1, 3, 4, 5, 6, 7, 8, 10}), 1},
        {"three rows removed",
         [&](ByteImage &i, lists::ListOutcome &) { return lists::removeBouquetItems(i, 2, {9, 0, 4}, sats); },
         rows({2, 3, 4, 6, 7, 8, 9}), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ByteImage image = base;
        lists::ListOutcome outcome;
        const auto result = c.edit(image, outcome);
        // ASSERT stops the case here so the byte comparison below runs only on an edited image.
        ASSERT_FALSE(result.change.empty());
        EXPECT_TRUE(result.change.has(Change::BouquetItems));
        // The change names bouquet 2 as the one whose items changed.
        EXPECT_EQ(result.change.bouquet, 2);
        // The expected image rebuilds all 200 slots over `base`, so the kept bytes at +3, +5 and
        // +13 stay with their slot positions.
        EXPECT_EQ(firstDifference(image, withItems(base, 2, c.expected)), -1);
        EXPECT_EQ(outcome.select, c.select);
        EXPECT_FALSE(outcome.full);
        // Read back: channel numbers run 1..n, the cable items carry 1 at +0.
        const auto back = lists::readBouquetItems(image, 2);
        ASSERT_EQ(back.size(), c.expected.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].flag, c.expected[i].ref.flag);
            // Channel numbers are checked only in their low byte, running 1..n in list order.
            EXPECT_EQ(back[i].channel & 0xFF, i + 1);
            // The source is 1 for items of the satellite named "DVB-Cable German" and 0 for all
            // others.
            EXPECT_EQ(back[i].source, c.expected[i].satellite == "DVB-Cable German" ? 1 : 0);
        }
    }
}

TEST_F(BouquetEdit, TwoHundredItems)
{
    fx::Set big = set;
    big.bouquets[0].items.clear();
    // 199 items, services 0..23 over and over.
    for (int i = 0; i < 199; ++i)
        big.bouquets[0].items.push_back(i % 24);
    const ByteImage with199 = fx::buildAllChannel(big);
    const auto two = droppedServices(with199, big, {5, 6});

    // Two dropped below the last of 199: one fits, the limit is told, the
    // last row is chosen.
    ByteImage image = with199;
    lists::ListOutcome outcome;
    // Two dropped below the last of 199: only the first fits, `full` is set, and row 199, the new
    // 200th, is chosen.
    ASSERT_FALSE(lists::addToBouquet(image, 0, -1, two, sats, outcome).change.empty());
    EXPECT_TRUE(outcome.full);
    EXPECT_EQ(outcome.select, 199);
    auto expected = items(with199, 0);
    expected.push_back(two[0]);
    EXPECT_EQ(firstDifference(image, withItems(with199, 0, expected)), -1);

    // Onto row 1 of the full bouquet nothing fits: nothing is written and no
    // row is chosen.
    const ByteImage full = image;
    outcome = {};
    // The full bouquet takes nothing: no change, `full` still set, and select stays -1.
    EXPECT_TRUE(lists::addToBouquet(image, 0, 0, two, sats, outcome).change.empty());
    EXPECT_TRUE(outcome.full);
    EXPECT_EQ(outcome.select, -1);
    EXPECT_EQ(firstDifference(image, full), -1);

    // A paste of three into 198 adds two.
    big.bouquets[0].items.pop_back();
    const ByteImage with198 = fx::buildAllChannel(big);
    image = with198;
    outcome = {};
    const auto three = droppedServices(with198, big, {1, 2, 3});
    // Three onto row 10 of 198: the first two land at rows 10 and 11 and the third is dropped.
    ASSERT_FALSE(lists::addToBouquet(image, 0, 10, three, sats, outcome).change.empty());
    EXPECT_TRUE(outcome.full);
    auto pasted = items(with198, 0);
    pasted.insert(pasted.begin() + 10, three.begin(), three.begin() + 2);
    EXPECT_EQ(firstDifference(image, withItems(with198, 0, pasted)), -1);
}

TEST_F(BouquetEdit, ItemEditsThatMoveNothingWriteNothing)
{
    struct Case {
        const char *what;
        std::function<EditResult(ByteImage &, lists::ListOutcome &)> edit;
        // -5 is set before each edit, so it marks cases that leave `select` alone.
        int select; // what outcome.select becomes (-5: left as it was)
    };
    const auto one = droppedServices(original, set, {4});
    // Every case must leave the image as it was and report no change; some still set the
    // selection.
    const Case cases[] = {
        {"rows 2 and 3 dropped on row 3", [&](ByteImage &i, lists::ListOutcome &o) {
             // Rows 1 and 2 dropped before row 2 end where they are, so nothing is written and the
             // selection stays.
             return lists::moveBouquetItems(i, 2, {1, 2}, 1, 2, sats, o); }, -5},
        {"a row dropped on itself", [&](ByteImage &i, lists::ListOutcome &o) {
             return lists::moveBouquetItems(i, 2, {4}, 4, 4, sats, o); }, -5},
        {"rows dropped below the last row", [&](ByteImage &i, lists::ListOutcome &o) {
             // Row 1 dropped below the last row writes nothing and selects row 9.
             return lists::moveBouquetItems(i, 2, {1}, 1, -1, sats, o); }, 9},
        {"rows dropped where they stand", [&](ByteImage &i, lists::ListOutcome &o) {
             // Rows 1 and 2 dropped before row 3 stay in place, and the last of them, row 2, is
             // chosen.
             return lists::moveBouquetItems(i, 2, {1, 2}, 1, 3, sats, o); }, 2},
        {"a drop into no bouquet", [&](ByteImage &i, lists::ListOutcome &o) {
             // Bouquet 42 does not exist, so the drop changes nothing.
             return lists::addToBouquet(i, 2 + 40, -1, one, sats, o); }, -5},
        {"no row removed", [&](ByteImage &i, lists::ListOutcome &) {
             return lists::removeBouquetItems(i, 2, {}, sats); }, -5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ByteImage image = original;
        lists::ListOutcome outcome;
        outcome.select = -5;
        EXPECT_TRUE(c.edit(image, outcome).change.empty());
        EXPECT_EQ(outcome.select, c.select);
        EXPECT_EQ(firstDifference(image, original), -1);
    }
}

TEST_F(BouquetEdit, UpdateWritesTheItemsBackRenumbered)
{
    // An item out of number and one with a wrong source flag are written
    // back as the list shows them; the free slots become zero.
    const auto clean = fx::buildAllChannel(listSet());
    ByteImage image = clean;
    // Byte +2 of slot 3 and the first 16 bits of slot 4 are overwritten in bouquet 2 of the clean
    // image.
    image.put8(block(2) + 24 * 3 + 2, 77);
    image.put16(block(2) + 24 * 4, 0);
    const ByteImage damaged = image;
    // The rewrite reads the rows first and writes them back through the writer, which reports a
    // change here.
    ASSERT_FALSE(lists::rewriteBouquetItems(image, 2, sats).change.empty());
    EXPECT_EQ(firstDifference(image, withItems(damaged, 2, items(damaged, 2))), -1);
    // Writing the rows back restores the clean image exactly.
    EXPECT_EQ(firstDifference(image, clean), -1);

    image = original;
    // The listSet(91) image also reports a change; in a clean listSet() image the same rewrite
    // changes nothing.
    ASSERT_FALSE(lists::rewriteBouquetItems(image, 2, sats).change.empty());
    EXPECT_EQ(firstDifference(image, withItems(original, 2, items(original, 2))), -1);
}

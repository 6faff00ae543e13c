#include "core/allch_format.h"
#include "core/document.h"
#include "services/service_edit.h"
#include "services/service_refs.h"
#include "edit_fixture.h"
#include "text/refusal_text.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrovan;
using namespace kestrovan::services;
using kestrovan::test::editSet;
using kestrovan::test::loadEditSet;
namespace fx = kestrovan::fixture;

namespace {

// Every table the upkeep walks, with the count it walks.
struct Walked {
    const char *name;
    allch::RefTable table;
};

std::vector<Walked> everyTable()
{
    std::vector<Walked> out = {{"all", allch::kAllRefs}, {"tv", allch::kTvRefs}, {"radio", allch::kRadioRefs}};
    for (std::size_t b = 0; b < allch::kBouquetRoom; ++b)
        out.push_back({"bouquet", allch::bouquetItems(b)});
    return out;
}

std::size_t walkedCount(const ByteImage &image, const allch::RefTable &t)
{
    return t.countWidth == 2 ? std::min<std::size_t>(image.u8(t.countOffset), t.room) : allch::refCount(image, t);
}

// Entry offsets with this key, in every table, within the counts.
std::vector<std::size_t> entriesOf(const ByteImage &image, std::uint32_t key)
{
    std::vector<std::size_t> out;
    for (const auto &w : everyTable())
        for (std::size_t i = 0; i < walkedCount(image, w.table); ++i)
            if (image.u32(w.table.entry(i) + 20) == key)
                out.push_back(w.table.entry(i));
    return out;
}

// A list writer's reorder: the entries in reverse, renumbered from 1.
void reverseList(ByteImage &image, const allch::RefTable &t, std::size_t count)
{
    std::vector<allch::ServiceRef> refs;
    for (std::size_t i = 0; i < count; ++i)
        refs.push_back(allch::readServiceRef(image, t.entry(i)));
    std::reverse(refs.begin(), refs.end());
    for (std::size_t i = 0; i < count; ++i) {
        refs[i].channel = static_cast<std::uint16_t>(i + 1);
        allch::writeServiceRef(image, t.entry(i), refs[i]);
    }
}

struct Loaded {
    SettingsSet set = loadEditSet(editSet());
    const ServiceRow &row(int s) const { return set.services.rows()[static_cast<std::size_t>(s)]; }
    ServiceTarget target(int s) const { return {row(s).recordOffset, row(s).flag, set.services.satelliteName(row(s))}; }
};

} // namespace

// Das Erste HD stands twice in the first bouquet, once in the third, in the
// all-TV order and in the all-services list.
TEST(ServiceRefUpkeep, AnEditRewritesEveryReferenceKeepingChannelNumbers)
{
    const Loaded loaded;
    const auto target = loaded.target(test::kDas);
    auto image = loaded.set.allCh;
    const auto b0 = allch::bouquetItems(0);
    const auto b1 = allch::bouquetItems(1);
    // What the edit must keep: +4 of a bouquet item, and entries outside
    // the counts or with another key in the high byte.
    image.put16(b0.entry(1) + 4, 77);
    image.put32(b1.entry(1) + 20, target.flag); // beyond the count of 1
    image.put32(allch::bouquetItems(5).entry(0) + 20, target.flag); // a bouquet with no items
    image.put32(allch::kTvRefs.entry(0) + 20, target.flag ^ 0x01000000u);
    image.put16(allch::bouquetItems(2).countOffset, 0x0101); // the low byte counts
    const auto before = image;
    const auto expectedEntries = std::vector<std::size_t>{
        b0.entry(1), b0.entry(3), allch::bouquetItems(2).entry(0), allch::kAllRefs.entry(0), allch::kTvRefs.entry(1)};
    {
        auto sorted = entriesOf(before, target.flag);
        std::sort(sorted.begin(), sorted.end());
        auto want = expectedEntries;
        std::sort(want.begin(), want.end());
        ASSERT_EQ(sorted, want);
    }

    auto values = shownValues(loaded.set.services, loaded.row(test::kDas));
    values.name = u"Das Erste";
    values.frequency = "12188";
    values.pol = 1;
    values.sid = "4444";
    values.nid = "3";
    values.tid = "2000";
    const auto result = editService(image, target, values);
    ASSERT_FALSE(result.refused()) << result.refusal;
    EXPECT_EQ(result.change.parts,
              unsigned(Change::Services | Change::BouquetItems | Change::AllRefs | Change::TvOrder));
    EXPECT_EQ(result.change.records, std::vector<std::size_t>{target.recordOffset});
    EXPECT_EQ(result.change.bouquet, -1);

    // The whole image: the record as the write-back writes it and the five
    // entries with the new values, each with its own channel number and +4.
    auto expected = before;
    ASSERT_FALSE(writeServiceRecord(expected, target.recordOffset, values));
    for (const auto e : expectedEntries) {
        auto ref = allch::readServiceRef(before, e);
        ref.frequency = 12188;
        ref.pol = 1;
        ref.sid = 4444;
        ref.nid = 3;
        ref.tid = 2000;
        allch::writeServiceRef(expected, e, ref);
    }
    EXPECT_TRUE(image == expected);
    EXPECT_EQ(image.u16(b0.entry(1) + 4), 77);
    EXPECT_EQ(image.u16(b0.entry(1) + 2), 2);
    EXPECT_EQ(image.u16(b0.entry(3) + 2), 4);

    // A later reorder of every list reads the entries as they now stand.
    for (const auto &w : everyTable())
        reverseList(image, w.table, walkedCount(image, w.table));
    const auto after = entriesOf(image, target.flag);
    EXPECT_EQ(after.size(), expectedEntries.size());
    for (const auto e : after) {
        const auto ref = allch::readServiceRef(image, e);
        EXPECT_EQ(ref.frequency, 12188u);
        EXPECT_EQ(ref.pol, 1);
        EXPECT_EQ(ref.sid, 4444);
        EXPECT_EQ(ref.nid, 3);
        EXPECT_EQ(ref.tid, 2000);
        EXPECT_EQ(ref.satellite, 0);
        EXPECT_EQ(ref.source, 0);
    }
}

// A frequency that does not fit refuses the whole edit: neither the record
// nor any of its references is written.
TEST(ServiceRefUpkeep, ARefusedEditWritesNoReference)
{
    const Loaded loaded;
    const auto target = loaded.target(test::kDas);
    for (const char *frequency : {"-0.5", "-2147483648.5", "4294967296"}) {
        auto image = loaded.set.allCh;
        auto values = shownValues(loaded.set.services, loaded.row(test::kDas));
        values.frequency = frequency;
        const auto result = editService(image, target, values);
        EXPECT_EQ(result.refusal, "The number in \"Freqfency\" does not fit the field: enter a number from 0 to "
                                  "4294967295.")
            << frequency;
        EXPECT_EQ(refusalTitle(result), QStringLiteral("Kestrovan"));
        EXPECT_TRUE(result.change.empty());
        EXPECT_TRUE(image == loaded.set.allCh) << frequency;
    }
}

TEST(ServiceRefUpkeep, BuildsTheReferenceFromTheRecordAndItsSatellite)
{
    const Loaded loaded;
    const struct {
        int service;
        const char *satellite;
        std::uint16_t source;
        std::uint16_t pol;
    } cases[] = {
        {test::kCable, "DVB-Cable German", 1, 0}, {test::kCable, "DVB-Cable", 1, 0},
        {test::kCable, "DVB-Terrestrial", 1, 0},  {test::kCable, "DVB-cable german", 0, 0},
        {test::kIp, "IP_CHANNEL", 0, 0},          {test::kDas, "Astra 19.2E", 0, 0},
        {test::kRadio, "Astra 19.2E", 0, 0},      {test::kOdd, "Astra 19.2E", 0, 1}, // pol 2: not "H"
    };
    for (const auto &c : cases) {
        const auto &row = loaded.row(c.service);
        const auto ref = serviceRefOf(loaded.set.allCh, row.recordOffset, row.flag, c.satellite);
        EXPECT_EQ(ref.source, c.source) << c.satellite;
        EXPECT_EQ(ref.pol, c.pol) << c.service;
        EXPECT_EQ(ref.channel, 0);
        EXPECT_EQ(ref.field4, 0);
        EXPECT_EQ(ref.satellite, static_cast<std::uint16_t>(row.satellite));
        EXPECT_EQ(ref.frequency, static_cast<std::uint32_t>(row.frequency));
        EXPECT_EQ(ref.sid, row.sid);
        EXPECT_EQ(ref.nid, row.nid);
        EXPECT_EQ(ref.tid, row.tid);
        EXPECT_EQ(ref.flag, row.flag);
    }
}

// Counts beyond their rooms stop at the room: nothing is read or written in
// the table after.
TEST(ServiceRefUpkeep, WalksStayInsideTheirTables)
{
    const Loaded loaded;
    const auto target = loaded.target(test::kRadio);
    auto image = loaded.set.allCh;
    image.put16(allch::bouquetItems(3).countOffset, 0x00FF); // 255 items: 200 walked
    image.put32(allch::bouquetItems(4).entry(0) + 20, target.flag); // slot 200 of bouquet 3
    image.put32(allch::kTvRefCount, 0xFFFFFFFFu);
    image.put32(allch::kAllRefCount, 0xFFFFFFFFu);
    image.put32(allch::kRadioRefCount, 0xFFFFFFFFu);
    const auto before = image;
    auto ref = serviceRefOf(image, target.recordOffset, target.flag, target.satelliteName);
    ref.tid = 999;
    updateServiceRefs(image, {ref});
    EXPECT_EQ(image.u16(allch::bouquetItems(4).entry(0) + 18), before.u16(allch::bouquetItems(4).entry(0) + 18));
    // The radio entry and the bouquet item were rewritten, nothing outside
    // the reference tables changed.
    EXPECT_EQ(image.u16(allch::kRadioRefs.entry(0) + 18), 999);
    EXPECT_EQ(image.u16(allch::bouquetItems(1).entry(0) + 18), 999);
    EXPECT_TRUE(std::equal(image.bytes().begin() + allch::kSatelliteStream, image.bytes().end(),
                           before.bytes().begin() + allch::kSatelliteStream));
}

TEST(ServiceRefUpkeep, ManyServicesInOnePass)
{
    const Loaded loaded;
    auto image = loaded.set.allCh;
    std::vector<allch::ServiceRef> refs;
    for (int s : {test::kDas, test::kCable, test::kIp}) {
        auto ref = serviceRefOf(image, loaded.row(s).recordOffset, loaded.row(s).flag,
                                loaded.set.services.satelliteName(loaded.row(s)));
        ref.sid = static_cast<std::uint16_t>(1000 + s);
        refs.push_back(ref);
    }
    const auto parts = updateServiceRefs(image, refs);
    EXPECT_EQ(parts, unsigned(Change::BouquetItems | Change::AllRefs | Change::TvOrder));
    for (const auto &r : refs) {
        const auto entries = entriesOf(image, r.flag);
        EXPECT_FALSE(entries.empty());
        for (const auto e : entries)
            EXPECT_EQ(image.u16(e + 14), r.sid);
    }
    // The radio service was not among them.
    EXPECT_EQ(image.u16(allch::kRadioRefs.entry(0) + 14), loaded.row(test::kRadio).sid);
    EXPECT_EQ(updateServiceRefs(image, {}), unsigned(Change::None));
}

// Two services whose keys share their low 24 bits share one name: the later
// one's after the load. The properties dialog's write-back gives the key the
// name of the service it wrote, changed or not; a flag command names nothing.
TEST(ServiceWriteBack, GivesTheKeyTheWrittenServicesName)
{
    const auto set = editSet();
    const std::uint32_t key = fx::services(set)[test::kRadio].flag & 0xFFFFFFu;
    struct Case {
        const char *what;
        std::function<EditResult(ByteImage &, const ServiceList &, const ServiceRow &)> edit;
        const char *named;
    };
    const Case cases[] = {
        {"OK without a change",
         [](ByteImage &image, const ServiceList &list, const ServiceRow &row) {
             return editService(image, {row.recordOffset, row.flag, list.satelliteName(row)}, shownValues(list, row));
         },
         "Das Erste HD"},
        {"OK with a new name",
         [](ByteImage &image, const ServiceList &list, const ServiceRow &row) {
             auto values = shownValues(list, row);
             values.name = u"Das Erste";
             return editService(image, {row.recordOffset, row.flag, list.satelliteName(row)}, values);
         },
         "Das Erste"},
        {"a lock",
         [](ByteImage &image, const ServiceList &list, const ServiceRow &row) {
             return changeServiceFlag(image, {{row.recordOffset, row.flag, list.satelliteName(row)}},
                                      allch::flag::locked, true);
         },
         "Bayern 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto r = loadSet(test::sharedKeyAllChannel(set), fx::buildDvbs(set), fx::buildAntenna(set));
        ASSERT_TRUE(r.set);
        Document document;
        document.replace(std::make_unique<SettingsSet>(std::move(*r.set)));
        const auto &list = document.set()->services;
        const auto das = list.rows()[test::kDas];
        ASSERT_EQ(das.flag & 0xFFFFFFu, key);
        ASSERT_EQ(list.nameByRef(key), "Bayern 3");
        const auto result = document.editChannels([&](ByteImage &image) { return c.edit(image, list, das); });
        ASSERT_FALSE(result.refused()) << result.refusal;
        EXPECT_EQ(document.set()->services.nameByRef(das.flag), c.named);
    }
}

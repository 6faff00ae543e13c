/*
 * Tests how a Document holds one loaded SettingsSet, replaces it, and runs edits on its byte
 * images. Each test builds fixture images, parses them with loadSet and passes the set to
 * replace(). It then drives editChannels, editSatellites or replaceSatelliteFiles and checks three
 * things: the reparsed set, the raw images and what subscribers heard. Edits are lambdas that
 * write into a ByteImage or into SatelliteImages and return an EditResult. A refused edit, or one
 * that writes out of bounds, leaves every image untouched and notifies no one. Before a structural
 * satellite edit runs, the Document checks whether DVBS.dat and antenna_list.dat were read to
 * their ends.
 */
#include "core/document.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

// Builds all three files from one fixture set, parses them with loadSet and moves the parsed set
// into a new heap object, which is the form replace() takes.
std::unique_ptr<SettingsSet> loaded(const fx::Set &set)
{
    auto r = loadSet(fx::buildAllChannel(set), fx::buildDvbs(set), fx::buildAntenna(set));
    return std::make_unique<SettingsSet>(std::move(*r.set));
}

} // namespace

TEST(Document, TellsEverySubscriberWhatChangedUntilItsSubscriptionEnds)
{
    Document document;
    std::vector<unsigned> first, second;
    // The subscription held in a lives for the whole test, so first hears both the load and the
    // later edit.
    auto a = document.subscribe([&](const Change &c) { first.push_back(c.parts); });
    {
        // b is destroyed at the closing brace right after the load, which ends its subscription,
        // so second records only the WholeSet notice of replace().
        auto b = document.subscribe([&](const Change &c) { second.push_back(c.parts); });
        document.replace(loaded(fx::small()));
    }
    // Offset of the second service record in all_channel.dat. It is used both to write its vpid
    // and to find its row again afterwards.
    const auto record = fx::services(fx::small())[1].offset;
    // The lambda writes the new vpid straight into the image and reports a Services change limited
    // to that one record.
    const auto result = document.editChannels([&](ByteImage &allCh) {
        allCh.put16(record + allch::rec::vpid, 777);
        Change change(Change::Services);
        change.records = {record};
        return EditResult::changed(change);
    });
    EXPECT_FALSE(result.refused());
    EXPECT_EQ(first, (std::vector<unsigned>{Change::WholeSet, Change::Services}));
    EXPECT_EQ(second, (std::vector<unsigned>{Change::WholeSet}));
    // The edited record's row is read again.
    const auto &services = document.set()->services;
    // rowOfRecord maps the record offset back to a row index. That row shows 777 only if the edit
    // caused the record to be parsed again.
    EXPECT_EQ(services.rows()[static_cast<std::size_t>(services.rowOfRecord(record))].vpid, 777);
}

// A list keeps its selection through a refresh within one set, never into
// the next: its listeners can tell a new set from an edit.
TEST(Document, ListenersTellANewSetFromAnEdit)
{
    Document document;
    std::vector<bool> announced;
    // Samples the flag from inside each notice, so the vector holds one entry per notice in
    // delivery order.
    auto s = document.subscribe([&](const Change &) { announced.push_back(document.announcingNewSet()); });
    document.replace(loaded(fx::small()));
    // An edit of the same set, so its notice must report false.
    document.editChannels([](ByteImage &) { return EditResult::changed(Change(Change::TvOrder)); });
    document.replace(loaded(fx::small()));
    // Opening satellite files keeps the loaded channels, so this notice also reports false, like
    // an edit.
    document.replaceSatelliteFiles(fx::buildDvbs(fx::small()), ByteImage());
    EXPECT_EQ(announced, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(document.announcingNewSet());
}

TEST(Document, ARefusedOrFailingEditLeavesTheImagesAsTheyWere)
{
    Document document;
    int notices = 0;
    auto s = document.subscribe([&](const Change &) { ++notices; });
    // Without all_channel.dat there is nothing to edit.
    EXPECT_TRUE(document.editChannels([](ByteImage &) { return EditResult::changed(Change(Change::Bouquets)); })
                    .change.empty());

    document.replace(loaded(fx::small()));
    // Copy of all_channel.dat before any edit. Every case below must leave the image equal to it.
    const auto before = document.set()->allCh;
    struct Case {
        const char *what;
        std::function<EditResult(ByteImage &)> edit;
        bool refused;
    };
    // Each case first writes 0xEE at byte 12 so that a kept write would show up. Only the returned
    // result and the bounds of the writes decide whether the edit counts as refused.
    const Case cases[] = {
        {"refused after writing", [](ByteImage &im) { im.put8(12, 0xEE); return EditResult::refuse("no"); }, true},
        {"changed nothing it says", [](ByteImage &im) { im.put8(12, 0xEE); return EditResult{}; }, false},
        {"wrote past the image", [](ByteImage &im) {
             im.put8(12, 0xEE);
             // put32 at size() - 2 reaches two bytes past the end. The edit then counts as refused
             // even though the lambda returned a change.
             im.put32(im.size() - 2, 1);
             return EditResult::changed(Change(Change::Bouquets));
         }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // EditResult{} carries no change parts, so that case is not refused, yet its byte at 12 is
        // still rolled back.
        EXPECT_EQ(document.editChannels(c.edit).refused(), c.refused);
        EXPECT_EQ(document.set()->allCh, before);
    }
    // None of the three cases notifies subscribers.
    EXPECT_EQ(notices, 1); // the load only
}

TEST(Document, StructuralSatelliteEditsWaitForWholeFiles)
{
    const auto set = fx::small();
    auto dvbs = fx::buildDvbs(set);
    // Claims four satellites while the fixture writes three, so the parse stops early and DVBS.dat
    // counts as not read to its end.
    dvbs.put16(0, 4); // one satellite more than the file holds
    auto r = loadSet(fx::buildAllChannel(set), dvbs, fx::buildAntenna(set));
    ASSERT_TRUE(r.set);
    Document document;
    document.replace(std::make_unique<SettingsSet>(std::move(*r.set)));

    bool ran = false;
    // RecordMoves::Satellites declares that the edit moves satellite records. That needs the whole
    // file, so the lambda must not run.
    const auto refused = document.editSatellites(RecordMoves::Satellites, [&](SatelliteImages) {
        ran = true;
        return EditResult::changed(Change(Change::Satellites));
    });
    EXPECT_FALSE(ran);
    ASSERT_TRUE(refused.refused());
    EXPECT_NE(refused.refusal.find("DVBS.dat"), std::string::npos);

    // An edit in place of a record that was read goes through, and the
    // unread bytes stay.
    const auto in = document.set()->satellites.satellites[0].offset + dvbs::sat::name;
    // RecordMoves::None writes in place, so the incomplete read does not block it.
    const auto done = document.editSatellites(RecordMoves::None, [&](SatelliteImages im) {
        im.dvbs.put8(in, 'X');
        Change change(Change::Satellites);
        change.satellite = 0;
        return EditResult::changed(change);
    });
    EXPECT_FALSE(done.refused());
    EXPECT_EQ(document.set()->satellites.satellites[0].name[0], 'X');
    // The stored image must equal the damaged input with just this one byte changed. The bytes
    // past the parsed satellites are kept, not trimmed.
    auto expected = dvbs;
    expected.put8(in, 'X');
    EXPECT_EQ(document.set()->dvbs, expected);
    // The services show the new satellite name.
    EXPECT_TRUE(done.change.has(Change::Services));
    EXPECT_EQ(document.set()->services.satelliteName(document.set()->services.rows()[0])[0], 'X');
}

TEST(Document, AnEditIsRefusedOnlyForTheFilesWhoseRecordsItMoves)
{
    const auto set = fx::small();
    auto dvbsCut = fx::buildDvbs(set);
    // Dropping ten bytes leaves the last record short.
    dvbsCut.bytes().resize(dvbsCut.size() - 10);
    auto antAbove = fx::buildAntenna(set);
    // A count of 300 records does not fit in the file's room, so antenna_list.dat counts as not
    // read to its end.
    antAbove.put16(antenna::kCountOffset, 300); // more records than its room
    struct Case {
        const char *what;
        ByteImage dvbs, ant;
        RecordMoves moves;
        const char *refusal; // the start of the message; nullptr: the edit runs
    };
    // The cases show which files each kind of edit needs whole. Transponders needs a whole
    // DVBS.dat, Satellites needs both files whole, and None needs neither. When both are damaged,
    // the message names DVBS.dat first.
    const Case cases[] = {
        {"transponders of a whole DVBS.dat beside a damaged antenna_list.dat", fx::buildDvbs(set), antAbove,
         RecordMoves::Transponders, nullptr},
        {"satellites beside a damaged antenna_list.dat", fx::buildDvbs(set), antAbove, RecordMoves::Satellites,
         "antenna_list.dat was not read to its end."},
        {"transponders of a cut DVBS.dat", dvbsCut, fx::buildAntenna(set), RecordMoves::Transponders,
         "DVBS.dat was not read to its end."},
        {"satellites of a cut DVBS.dat", dvbsCut, fx::buildAntenna(set), RecordMoves::Satellites,
         "DVBS.dat was not read to its end."},
        {"satellites, both damaged", dvbsCut, antAbove, RecordMoves::Satellites,
         "DVBS.dat and antenna_list.dat was not read to its end."},
        {"in place, both damaged", dvbsCut, antAbove, RecordMoves::None, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto r = loadSet(fx::buildAllChannel(set), c.dvbs, c.ant);
        ASSERT_TRUE(r.set);
        Document document;
        document.replace(std::make_unique<SettingsSet>(std::move(*r.set)));
        bool ran = false;
        // The refusal comes before any check of the edit's own.
        const auto result = document.editSatellites(c.moves, [&](SatelliteImages) {
            ran = true;
            return EditResult::refuse("the edit's own check");
        });
        EXPECT_EQ(ran, c.refusal == nullptr);
        ASSERT_TRUE(result.refused());
        if (c.refusal) {
            // rfind with position 0 can match only at index 0, so this checks that the refusal
            // starts with the expected text.
            EXPECT_EQ(result.refusal.rfind(c.refusal, 0), 0u) << result.refusal;
        }
        // structuralRefusal gives the same verdict without running an edit.
        EXPECT_EQ(document.structuralRefusal(c.moves).empty(), c.refusal == nullptr);
    }
}

// The satellite filter offers the names the rows show: after a load those
// of the satellite stream, after a change of DVBS.dat's names those names.
TEST(Document, TheSatelliteChoicesFollowTheSatelliteNames)
{
    using Names = std::vector<std::string>;
    auto renamed = fx::small();
    renamed.satellites[0].name = "Astra 1KR";
    auto fewer = fx::small();
    // Removes the second satellite, so its name drops out of the choices.
    fewer.satellites.erase(fewer.satellites.begin() + 1);
    auto more = fx::small();
    more.satellites.push_back(more.satellites[2]);
    more.satellites.back().name = "Eutelsat 7B";
    auto twice = fx::small();
    // The third satellite takes the second one's name. The choices list each name once, and the
    // third's old name disappears.
    twice.satellites[2].name = "Hotbird 13.0E";
    struct Case {
        const char *what;
        std::function<void(Document &)> change;
        Names choices;
    };
    // Returns a step that replaces both satellite images wholesale with ones built from to. The
    // closure keeps its own copy of to.
    auto edited = [](const fx::Set &to) {
        return [to](Document &d) {
            // Declared as RecordMoves::None even though the new images may hold a different number
            // of records, as in the deleted and added cases.
            d.editSatellites(RecordMoves::None, [&](SatelliteImages im) {
                im.dvbs = fx::buildDvbs(to);
                im.ant = fx::buildAntenna(to);
                return EditResult::changed(Change(Change::Satellites | Change::Antenna));
            });
        };
    };
    const Case cases[] = {
        {"renamed", edited(renamed), {"Astra 1KR", "Hotbird 13.0E", "Hispasat 30.0W"}},
        {"deleted", edited(fewer), {"Astra 19.2E", "Hispasat 30.0W"}},
        {"added", edited(more), {"Astra 19.2E", "Hotbird 13.0E", "Hispasat 30.0W", "Eutelsat 7B"}},
        {"one name twice", edited(twice), {"Astra 19.2E", "Hotbird 13.0E"}},
        {"the pair opened",
         [&](Document &d) { d.replaceSatelliteFiles(fx::buildDvbs(renamed), fx::buildAntenna(renamed)); },
         {"Astra 1KR", "Hotbird 13.0E", "Hispasat 30.0W"}},
        {"an edit that keeps the names",
         [](Document &d) {
             d.editSatellites(RecordMoves::None, [](SatelliteImages im) {
                 // Changes only the final byte of DVBS.dat, not any name, so the choices stay as
                 // loaded.
                 im.dvbs.put8(im.dvbs.size() - 1, 0x5A);
                 return EditResult::changed(Change(Change::Satellites));
             });
         },
         {"Astra 19.2E", "Hotbird 13.0E", "Hispasat 30.0W"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh Document with the small fixture loaded.
        Document document;
        document.replace(loaded(fx::small()));
        c.change(document);
        EXPECT_EQ(document.set()->services.satelliteChoices(), c.choices);
    }
}

// A DVBS.dat or antenna_list.dat that an import, an edit or the pair's own
// open put into a set is written with it, like a file the open found.
TEST(Document, FilesPutIntoTheSetAreWrittenWithIt)
{
    const auto set = fx::small();
    const auto dvbs = fx::buildDvbs(set);
    const auto ant = fx::buildAntenna(set);
    struct Case {
        const char *what;
        std::function<void(Document &)> put;
        bool dvbsWritten, antWritten;
    };
    const Case cases[] = {
        {"an import",
         [&](Document &d) {
             d.editSatellites(RecordMoves::None, [&](SatelliteImages im) {
                 im.dvbs = dvbs;
                 im.ant = ant;
                 return EditResult::changed(Change(Change::Satellites | Change::Antenna));
             });
         },
         true, true},
        {"an edit that starts antenna_list.dat",
         [&](Document &d) {
             // The structural check does not block this on a set that has no satellite files. The
             // edit sets only the antenna image, so DVBS.dat stays unwritten.
             d.editSatellites(RecordMoves::Satellites, [&](SatelliteImages im) {
                 im.ant = ant;
                 return EditResult::changed(Change(Change::Antenna));
             });
         },
         false, true},
        {"the pair opened", [&](Document &d) { d.replaceSatelliteFiles(dvbs, ant); }, true, true},
        {"the pair opened without antenna_list.dat", [&](Document &d) { d.replaceSatelliteFiles(dvbs, ByteImage()); },
         true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Loads all_channel.dat alone, so neither satellite file belongs to the set at first.
        auto r = loadSet(fx::buildAllChannel(set), std::nullopt, std::nullopt);
        ASSERT_TRUE(r.set);
        Document document;
        document.replace(std::make_unique<SettingsSet>(std::move(*r.set)));
        c.put(document);
        const auto *loadedSet = document.set();
        // imageToWrite gives a value only for files the set would write. An empty antenna image
        // passed to replaceSatelliteFiles does not count as a file.
        ASSERT_EQ(imageToWrite(*loadedSet, kDvbsFile).has_value(), c.dvbsWritten);
        ASSERT_EQ(imageToWrite(*loadedSet, kAntennaFile).has_value(), c.antWritten);
        if (c.dvbsWritten) {
            EXPECT_EQ(*imageToWrite(*loadedSet, kDvbsFile), dvbs);
        }
        if (c.antWritten) {
            EXPECT_EQ(*imageToWrite(*loadedSet, kAntennaFile), ant);
        }
        // all_channel.dat is written in every case.
        EXPECT_TRUE(imageToWrite(*loadedSet, kAllChannelFile).has_value());
    }
}

TEST(Document, SatelliteFilesOpenedByThemselvesKeepTheChannels)
{
    Document document;
    document.replace(loaded(fx::small()));
    // A default fixture set with two satellites, of which only the second is named.
    fx::Set other;
    other.satellites.resize(2);
    other.satellites[1].name = "Other";
    // An empty ByteImage for the antenna file leaves the set with no antenna data at all, while
    // the channel data from the earlier load stays.
    document.replaceSatelliteFiles(fx::buildDvbs(other), ByteImage());
    EXPECT_TRUE(document.hasChannels());
    EXPECT_EQ(document.set()->satellites.satellites.size(), 2u);
    EXPECT_FALSE(document.set()->hasAnt);
    EXPECT_TRUE(document.set()->antenna.records.empty());
}

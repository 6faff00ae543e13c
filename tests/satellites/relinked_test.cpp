// Which satellite edits tell that they computed DVBS.dat's links again: every
// edit that changes the shape of the file, and none that writes in place;
// and which read antenna_list.dat again after that: the satellite's add,
// update and delete, and the import through the fields when its last record
// was a satellite's.
#include "satellites/import_images.h"
#include "satellites/satellite_edits.h"
#include "satellites/satellites_xml.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestrovan;
using namespace kestrovan::satellites;
namespace fx = kestrovan::fixture;

// Runs each satellite edit once on a fresh pair of images and checks the two flags its change
// reports: relinked, whether DVBS.dat's links were computed again, and antennaReadLast, whether
// antenna_list.dat was read after that.
TEST(SatelliteEditLinks, EveryEditSaysWhetherItComputedTheLinksAndWhetherItReadTheAntennaFileAfter)
{
    SatelliteEdit sat;
    sat.name = "New";
    sat.position = "13.0";
    TransponderEdit tp;
    tp.frequency = "11000000";
    tp.symbolRate = "27500000";
    tp.satellitePosition = "19.2";
    // A file whose last record is a transponder, so importing it through the fields is expected to
    // leave antennaReadLast false.
    const auto xml = readSatellitesXml(R"(<satellites><sat name="X" position="130">
<transponder frequency="11000000" symbol_rate="27500000" polarization="0" fec_inner="3" system="0" modulation="1"/>
</sat></satellites>)");
    // The same file with an empty satellite Y after X, so the last record read is a satellite's
    // and the import is expected to set antennaReadLast.
    const auto endsWithSatellite = readSatellitesXml(R"(<satellites><sat name="X" position="130">
<transponder frequency="11000000" symbol_rate="27500000" polarization="0" fec_inner="3" system="0" modulation="1"/>
</sat><sat name="Y" position="160"/></satellites>)");
    // One row per edit. The lambdas capture sat, tp and both readings by reference, so those must
    // outlive the loop. "update a satellite" is the only row with relinked false, since it writes
    // in place.
    const struct {
        const char *edit;
        std::function<EditResult(SatelliteImages)> run;
        bool relinked;
        bool antennaReadLast;
    } cases[] = {
        {"add a satellite", [&](SatelliteImages i) { return addSatellite(i, sat); }, true, true},
        {"update a satellite", [&](SatelliteImages i) { return updateSatellite(i, 1, sat, nullptr); }, false, true},
        {"delete a satellite", [&](SatelliteImages i) { return deleteSatellite(i, 1); }, true, true},
        {"add a transponder", [&](SatelliteImages i) { return addTransponder(i, 0, tp); }, true, false},
        {"update a transponder", [&](SatelliteImages i) { return updateTransponder(i, 0, 0, tp); }, true, false},
        {"delete a transponder", [&](SatelliteImages i) { return deleteTransponder(i, 0, 0); }, true, false},
        {"import satellites", [&](SatelliteImages i) { return importSatellites(i, {{"X", 130, {{11000000, 27500000}}}}); },
         true, false},
        {"replace a satellite's transponders",
         [&](SatelliteImages i) { return replaceTransponders(i, 1, {{11000000, 27500000}}); }, true, false},
        {"import through the fields ending with a transponder",
         [&](SatelliteImages i) { return importThroughFields(i, xml, nullptr); }, true, false},
        {"import through the fields ending with a satellite",
         [&](SatelliteImages i) { return importThroughFields(i, endsWithSatellite, nullptr); }, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit);
        // Every case starts from the three-satellite fixture rebuilt here, so no edit sees bytes
        // another case left.
        const auto set = fx::threeSatellites({});
        ByteImage dvbs = fx::buildDvbs(set), ant = fx::buildAntenna(set);
        const auto result = c.run({dvbs, ant});
        ASSERT_FALSE(result.refused()) << result.refusal;
        // Each edit is expected to do something, so the flags compared below come from a real
        // change.
        ASSERT_FALSE(result.change.empty());
        EXPECT_EQ(result.change.relinked, c.relinked);
        EXPECT_EQ(result.change.antennaReadLast, c.antennaReadLast);
    }
}

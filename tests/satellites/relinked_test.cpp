// Which satellite edits tell that they computed DVBS.dat's links again: every
// edit that changes the shape of the file, and none that writes in place.
#include "satellites/import_images.h"
#include "satellites/satellite_edits.h"
#include "satellites/satellites_xml.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestrovan;
using namespace kestrovan::satellites;
namespace fx = kestrovan::fixture;

TEST(SatelliteEditLinks, EveryEditThatChangesTheShapeOfDvbsSaysItComputedTheLinks)
{
    SatelliteEdit sat;
    sat.name = "New";
    sat.position = "13.0";
    TransponderEdit tp;
    tp.frequency = "11000000";
    tp.symbolRate = "27500000";
    tp.satellitePosition = "19.2";
    const auto xml = readSatellitesXml(R"(<satellites><sat name="X" position="130">
<transponder frequency="11000000" symbol_rate="27500000" polarization="0" fec_inner="3" system="0" modulation="1"/>
</sat></satellites>)");
    const struct {
        const char *edit;
        std::function<EditResult(SatelliteImages)> run;
        bool relinked;
    } cases[] = {
        {"add a satellite", [&](SatelliteImages i) { return addSatellite(i, sat); }, true},
        {"update a satellite", [&](SatelliteImages i) { return updateSatellite(i, 1, sat, nullptr); }, false},
        {"delete a satellite", [&](SatelliteImages i) { return deleteSatellite(i, 1); }, true},
        {"add a transponder", [&](SatelliteImages i) { return addTransponder(i, 0, tp); }, true},
        {"update a transponder", [&](SatelliteImages i) { return updateTransponder(i, 0, 0, tp); }, true},
        {"delete a transponder", [&](SatelliteImages i) { return deleteTransponder(i, 0, 0); }, true},
        {"import satellites", [&](SatelliteImages i) { return importSatellites(i, {{"X", 130, {{11000000, 27500000}}}}); },
         true},
        {"replace a satellite's transponders",
         [&](SatelliteImages i) { return replaceTransponders(i, 1, {{11000000, 27500000}}); }, true},
        {"import through the fields", [&](SatelliteImages i) { return importThroughFields(i, xml, nullptr); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit);
        const auto set = fx::threeSatellites({});
        ByteImage dvbs = fx::buildDvbs(set), ant = fx::buildAntenna(set);
        const auto result = c.run({dvbs, ant});
        ASSERT_FALSE(result.refused()) << result.refusal;
        ASSERT_FALSE(result.change.empty());
        EXPECT_EQ(result.change.relinked, c.relinked);
    }
}

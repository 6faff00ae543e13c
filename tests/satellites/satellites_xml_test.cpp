// satellites.xml read with the XML reader and taken into the images both
// ways: whole, and as typed into the edit fields.
#include "core/antenna_format.h"
#include "core/dvbs_format.h"
#include "satellites/satellites_xml.h"
#include "tests/fixtures/fixture.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace kestrovan;
using namespace kestrovan::satellites;
namespace fx = kestrovan::fixture;

namespace {

XmlSatellites read(const std::string &body, const char *declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)")
{
    return readSatellitesXml(QByteArray(declaration) + "\n" + QByteArray::fromStdString(body));
}

TEST(SatellitesXml, ReadsAttributesByNameInAnyOrderWithEntitiesAndComments)
{
    const auto xml = read(R"(<!-- made by hand -->
<satellites>
  <sat name="X" flags="0" position="-50"></sat>
  <sat position="192" flags="1" name="Astra 1KR &amp; 1L">
    <!-- a comment between transponders -->
    <transponder system="1" polarization="2" frequency="10714000" pls_mode="0" symbol_rate="22000000"
                 modulation="2" fec_inner="2" pilot="2" is_id="3"/>
    <transponder frequency="10729000" symbol_rate="22000000" polarization="3" fec_inner="0"/>
  </sat>
</satellites>)");
    ASSERT_TRUE(xml.error.empty()) << xml.error;
    EXPECT_TRUE(xml.stopped.empty());
    ASSERT_EQ(xml.satellites.size(), 2u);
    EXPECT_EQ(xml.satellites[0].name, "X");
    EXPECT_EQ(xml.satellites[0].position, -50);
    EXPECT_TRUE(xml.satellites[0].transponders.empty());
    EXPECT_EQ(xml.satellites[1].name, "Astra 1KR & 1L");
    ASSERT_EQ(xml.satellites[1].transponders.size(), 2u);
    const auto &t = xml.satellites[1].transponders[0];
    EXPECT_EQ(t.frequency, 10714000);
    EXPECT_EQ(t.symbolRate, 22000000);
    EXPECT_EQ(t.polarization, 2);
    EXPECT_EQ(t.fec, 2);
    EXPECT_EQ(t.system, 1);
    EXPECT_EQ(t.modulation, 2);
    EXPECT_EQ(t.pilot, 2);
    // Missing attributes read as 0.
    const auto &u = xml.satellites[1].transponders[1];
    EXPECT_EQ(u.system, 0);
    EXPECT_EQ(u.modulation, 0);
    EXPECT_EQ(u.pilot, 0);
}

TEST(SatellitesXml, TheDirectImportMapsWhatTheReceiverHasNoCodeFor)
{
    struct Case {
        XmlTransponder in;
        std::uint8_t pol, pilot, modulation, fec, system;
    };
    const Case cases[] = {
        {{11000000, 27500000, 0, 3, 0, 1, 0}, 0, 0, 1, 3, 0},
        {{11000000, 27500000, 1, 3, 0, 2, 1}, 1, 1, 2, 3, 0},
        {{11000000, 27500000, 2, 3, 1, 0, 2}, 0, 1, 1, 3, 1}, // circular left, auto modulation and pilot
        {{11000000, 27500000, 3, 0, 1, 4, 0}, 1, 0, 4, 0, 1}, // circular right; 16APSK stays 4
        {{11000000, 27500000, 7, 10, 1, 5, 0}, 0, 0, 5, 10, 1}, // FEC 10 stays 10
        {{-1, 5000000000, -2, -1, 300, 0, -1}, 0, 0, 1, 0, 0}, // nothing that fits its byte
    };
    for (const auto &c : cases) {
        const auto m = mapTransponder(c.in);
        EXPECT_EQ(m.pol, c.pol) << c.in.polarization;
        EXPECT_EQ(m.pilot, c.pilot);
        EXPECT_EQ(m.modulation, c.modulation);
        EXPECT_EQ(m.fec, c.fec);
        EXPECT_EQ(m.system, c.system);
    }
    EXPECT_EQ(mapTransponder({-1, 5000000000, 0, 0, 0, 0, 0}).frequency, 0u);
    EXPECT_EQ(mapTransponder({-1, 5000000000, 0, 0, 0, 0, 0}).symbolRate, 0u);
}

TEST(SatellitesXml, NamesAreSingleByteTextCutToTheirField)
{
    const auto xml = read(
        "<satellites><sat name=\"T\xC3\xBCrksat \xE2\x82\xAC \xE2\x98\x83 " + std::string(80, 'x')
        + "\" position=\"420\"/></satellites>");
    ASSERT_EQ(xml.satellites.size(), 1u);
    const auto &name = xml.satellites[0].name;
    EXPECT_EQ(name.size(), 64u);
    // u-umlaut and the euro sign have their bytes; the snowman has none.
    EXPECT_EQ(name.substr(0, 11), std::string("T\xFCrksat \x80 ?"));

    // A file that declares another encoding is read by it.
    const auto latin = readSatellitesXml(
        QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><satellites><sat name=\"Caf\xE9\" position=\"1\"/></satellites>"));
    ASSERT_EQ(latin.satellites.size(), 1u);
    EXPECT_EQ(latin.satellites[0].name, "Caf\xE9");
}

TEST(SatellitesXml, AMalformedFileIsReportedWhole)
{
    for (const char *body : {"<satellites><sat name=\"A\" position=\"1\"><transponder frequency=\"1\"></sat></satellites>",
                             "<satellites><sat name=\"A\" position=\"1\"/>", "<satellites><sat name=\"A &bogus;\"/></satellites>",
                             "not xml at all"}) {
        const auto xml = read(body);
        EXPECT_FALSE(xml.error.empty()) << body;
        EXPECT_TRUE(xml.error.rfind("satellites.xml could not be read: ", 0) == 0) << xml.error;
        EXPECT_NE(xml.error.find("(line "), std::string::npos);
        EXPECT_TRUE(xml.satellites.empty()) << body;
    }
    // No satellite at all is no error; the import says so itself.
    const auto none = read("<satellites></satellites>");
    EXPECT_TRUE(none.error.empty());
    EXPECT_TRUE(none.satellites.empty());
}

TEST(SatellitesXml, StopsAtTheLimitsWithOneMessage)
{
    std::string many = "<satellites>";
    for (int i = 0; i < 257; ++i)
        many += "<sat name=\"S" + std::to_string(i) + "\" position=\"" + std::to_string(i) + "\"/>";
    many += "</satellites>";
    const auto sats = read(many);
    EXPECT_EQ(sats.satellites.size(), 255u);
    EXPECT_EQ(sats.stopped,
              "The import stopped at the 256th satellite: DVBS.dat holds no more than 255. The satellites before it "
              "were imported.");
    EXPECT_TRUE(sats.error.empty());

    std::string dense = "<satellites><sat name=\"Full\" position=\"1\">";
    for (int i = 0; i < 256; ++i)
        dense += "<transponder frequency=\"" + std::to_string(10000000 + i) + "\"/>";
    dense += "</sat><sat name=\"After\" position=\"2\"/></satellites>";
    const auto tps = read(dense);
    ASSERT_EQ(tps.satellites.size(), 1u);
    EXPECT_EQ(tps.satellites[0].transponders.size(), 255u);
    EXPECT_EQ(tps.stopped, "The import stopped at the 256th transponder of Full: a satellite holds no more than 255. "
                           "Everything before it was imported.");
}

// --- Through the edit fields -------------------------------------------------

struct Loaded {
    ByteImage dvbs;
    ByteImage ant;
};

Loaded oneSatellite()
{
    fx::Set set;
    set.satellites.resize(1);
    return {fx::buildDvbs(set), fx::buildAntenna(set)};
}

TEST(ImportThroughFields, AddsAfterTheLoadedSatellitesAsTheFieldsWouldAndSkipsWhatNoListHolds)
{
    const auto xml = read(R"(<satellites>
  <sat name="West" flags="0" position="-50">
    <transponder frequency="11000000" symbol_rate="27500000" polarization="3" fec_inner="3" system="1" modulation="1" pilot="1"/>
    <transponder frequency="11100000" symbol_rate="27500000" polarization="2" fec_inner="10" system="1" modulation="2"/>
    <transponder frequency="11200000" symbol_rate="27500000" polarization="0" fec_inner="9" system="1" modulation="4"/>
    <transponder frequency="11300000" symbol_rate="27500000" polarization="0" fec_inner="9" system="2" modulation="1"/>
    <transponder frequency="11400000" symbol_rate="30000000" polarization="2" fec_inner="0" system="0"/>
  </sat>
  <sat name="Nothing" position="0"/>
</satellites>)");
    auto images = oneSatellite();
    FieldImportReport report;
    const auto result = importThroughFields({images.dvbs, images.ant}, xml, &report);
    EXPECT_EQ(result.change.parts, unsigned(Change::Satellites | Change::Antenna));
    EXPECT_EQ(result.change.satellite, 2);
    EXPECT_EQ(report.satellites, 2);
    EXPECT_EQ(report.transponders, 2);
    EXPECT_EQ(report.skipped, 3);
    EXPECT_TRUE(report.refusal.empty());

    const auto sats = dvbs::parse(images.dvbs).satellites;
    ASSERT_EQ(sats.size(), 3u);
    EXPECT_EQ(sats[1].name, "West");
    EXPECT_EQ(sats[1].index, 1);
    EXPECT_EQ(sats[1].position, -50);
    ASSERT_EQ(sats[1].transponders.size(), 2u);
    const auto &a = sats[1].transponders[0];
    EXPECT_EQ(a.frequency, 11000000);
    EXPECT_EQ(a.pol, 1);
    EXPECT_EQ(a.fec, 3);
    EXPECT_EQ(a.system, 1);
    EXPECT_EQ(a.modulation, 1);
    EXPECT_EQ(a.pilot, 0); // the fields import no pilot
    EXPECT_EQ(a.nid, 0);
    EXPECT_EQ(a.tid, 0);
    EXPECT_EQ(a.weFlag, 0);
    EXPECT_EQ(a.position, -50);
    const auto &b = sats[1].transponders[1];
    EXPECT_EQ(b.pol, 0);
    EXPECT_EQ(b.modulation, 1); // auto is QPSK
    EXPECT_EQ(sats[2].name, "Nothing");
    // Each satellite has its antenna record, as "Add Sat" writes it.
    const auto records = antenna::parse(images.ant).records;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].netIndex, 1);
    EXPECT_EQ(records[1].lnbType, 1);
    EXPECT_EQ(records[1].lnbFreq, 1);
    EXPECT_EQ(records[1].power, 1);
    EXPECT_EQ(records[1].paramA, 1210);
}

TEST(ImportThroughFields, NeedsALoadedSatelliteAndStopsAtTheEditorsRefusal)
{
    const auto one = read(R"(<satellites><sat name="A" position="1"/></satellites>)");
    fx::Set none;
    ByteImage dvbs = fx::buildDvbs(none), ant = fx::buildAntenna(none);
    FieldImportReport report;
    EXPECT_TRUE(importThroughFields({dvbs, ant}, one, &report).change.empty());
    EXPECT_EQ(report.satellites, 0);
    EXPECT_EQ(dvbs, fx::buildDvbs(none));

    fx::Set full;
    full.satellites.resize(253);
    dvbs = fx::buildDvbs(full);
    ant = fx::buildAntenna(full);
    std::string three = "<satellites>";
    for (int i = 0; i < 3; ++i)
        three += "<sat name=\"N" + std::to_string(i) + "\" position=\"1\"/>";
    three += "</satellites>";
    const auto result = importThroughFields({dvbs, ant}, read(three), &report);
    EXPECT_FALSE(result.change.empty());
    EXPECT_EQ(report.satellites, 2);
    EXPECT_EQ(report.refusal, "MAX Satellites (255) !!!");
    EXPECT_EQ(dvbs.u16(0), 255);
}

// --- The real file -----------------------------------------------------------

QByteArray realFile()
{
    QFile f(QStringLiteral(KESTROVAN_TESTDATA "/satellites-xml/satellites.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the file holds, counted by a plain text scan, apart from the reader.
struct Census {
    int satellites = 0;
    int transponders = 0;
    int circular = 0;
    int apsk = 0;
    int fecOutside = 0; // FEC 0 (auto) and 10
    int skippedByFields = 0;
    std::vector<int> perSatellite;
};

Census census(const QByteArray &file)
{
    Census c;
    const QString text = QString::fromUtf8(file);
    static const QRegularExpression tp(QStringLiteral("<transponder\\s[^>]*>"));
    static const QRegularExpression attribute(QStringLiteral("\\s([a-z_]+)=\"(-?[0-9]+)\""));
    auto attributes = [](const QString &tag) {
        std::map<QString, int> values;
        auto it = attribute.globalMatch(tag);
        while (it.hasNext()) {
            const auto m = it.next();
            values[m.captured(1)] = m.captured(2).toInt();
        }
        return values;
    };
    // Comments hold no elements in this file.
    const auto withoutComments = QString(text).remove(QRegularExpression(QStringLiteral("<!--.*?-->"),
                                                                         QRegularExpression::DotMatchesEverythingOption));
    for (const auto &block : withoutComments.split(QStringLiteral("<sat "), Qt::SkipEmptyParts).mid(1)) {
        ++c.satellites;
        int n = 0;
        auto it = tp.globalMatch(block.left(block.indexOf(QStringLiteral("</sat>"))));
        while (it.hasNext()) {
            const QString tag = it.next().captured(0);
            ++n;
            auto values = attributes(tag);
            const int pol = values["polarization"], fec = values["fec_inner"];
            const int sys = values["system"], mod = values["modulation"];
            c.circular += pol >= 2;
            c.apsk += mod >= 4;
            c.fecOutside += fec == 0 || fec > 9;
            c.skippedByFields += fec > 9 || sys > 1 || mod > 2;
        }
        c.transponders += n;
        c.perSatellite.push_back(n);
    }
    return c;
}

TEST(RealSatellitesXml, ImportsWholeWithEveryTransponderAndReadsBackAfterASave)
{
    const QByteArray file = realFile();
    if (file.isEmpty())
        GTEST_SKIP() << "no " KESTROVAN_TESTDATA "/satellites-xml/satellites.xml here";
    const auto expected = census(file);
    ASSERT_EQ(expected.satellites, 212);
    ASSERT_EQ(expected.transponders, 3412);

    const auto xml = readSatellitesXml(file);
    ASSERT_TRUE(xml.error.empty()) << xml.error;
    EXPECT_TRUE(xml.stopped.empty());
    ASSERT_EQ(xml.satellites.size(), 212u);
    ByteImage dvbs, ant;
    ASSERT_FALSE(importSatellites({dvbs, ant}, directImport(xml)).change.empty());

    // As the editor opens the files it writes.
    auto loaded = loadSet(std::nullopt, ByteImage(dvbs.bytes()), ByteImage(ant.bytes()));
    ASSERT_TRUE(loaded.set.has_value());
    const auto &set = *loaded.set;
    EXPECT_TRUE(set.damage.empty());
    const auto &sats = set.satellites.satellites;
    ASSERT_EQ(sats.size(), 212u);
    ASSERT_EQ(set.antenna.records.size(), 212u);
    int transponders = 0, apsk = 0, fecKept = 0;
    for (std::size_t i = 0; i < sats.size(); ++i) {
        EXPECT_EQ(sats[i].tpCount, expected.perSatellite[i]) << sats[i].name;
        EXPECT_EQ(set.antenna.records[i].netIndex, i);
        transponders += sats[i].tpCount;
        for (const auto &t : sats[i].transponders) {
            EXPECT_LE(t.pol, 1);
            EXPECT_EQ(t.position, sats[i].position);
            apsk += t.modulation >= 4;
            fecKept += t.fec == 0 || t.fec > 9;
        }
    }
    EXPECT_EQ(transponders, 3412);
    EXPECT_EQ(apsk, expected.apsk);
    EXPECT_EQ(fecKept, expected.fecOutside);
    EXPECT_EQ(sats[0].name, "177.0W C-band NSS 9");
    EXPECT_EQ(sats[0].position, -1771);
    // "&amp;" is "&"; UTF-8 names in the single-byte text.
    const auto has = [&](const std::string &name) {
        return std::any_of(sats.begin(), sats.end(), [&](const auto &s) { return s.name == name; });
    };
    EXPECT_TRUE(has("31.0E T\xFCrksat 5A"));
    int ampersands = 0;
    for (const auto &s : sats)
        ampersands += s.name.find('&') != std::string::npos;
    EXPECT_GT(ampersands, 0);
    for (const auto &s : sats)
        EXPECT_EQ(s.name.find("&amp;"), std::string::npos);
    // The circular ones are on the two linear codes: their count did not
    // change the number of transponders.
    EXPECT_GT(expected.circular, 0);
}

TEST(RealSatellitesXml, ThroughTheFieldsSkipsExactlyWhatNoListHolds)
{
    const QByteArray file = realFile();
    if (file.isEmpty())
        GTEST_SKIP() << "no " KESTROVAN_TESTDATA "/satellites-xml/satellites.xml here";
    const auto expected = census(file);
    const auto xml = readSatellitesXml(file);
    auto images = oneSatellite();
    FieldImportReport report;
    ASSERT_FALSE(importThroughFields({images.dvbs, images.ant}, xml, &report).change.empty());
    EXPECT_TRUE(report.refusal.empty()) << report.refusal;
    EXPECT_EQ(report.satellites, 212);
    EXPECT_EQ(report.skipped, expected.skippedByFields);
    EXPECT_EQ(report.transponders + report.skipped, 3412);
    const auto tables = dvbs::parse(images.dvbs);
    EXPECT_TRUE(tables.problem.empty());
    ASSERT_EQ(tables.satellites.size(), 213u);
    for (const auto &s : tables.satellites)
        for (const auto &t : s.transponders) {
            EXPECT_LE(t.fec, 9);
            EXPECT_LE(t.system, 1);
            EXPECT_GE(t.modulation, 1);
            EXPECT_LE(t.modulation, 2);
        }
}

} // namespace

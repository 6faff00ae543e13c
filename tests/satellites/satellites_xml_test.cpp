// satellites.xml read with the XML reader and taken into the images both
// ways: whole, and as typed into the edit fields.
#include "core/antenna_format.h"
#include "core/dvbs_format.h"
#include "satellites/satellite_edits.h"
#include "satellites/satellites_xml.h"
#include "satellites_xml_testing.h"
#include "tests/fixtures/fixture.h"
#include "text/refusal_text.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringConverter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

using namespace kestrovan;
using namespace kestrovan::satellites;
namespace fx = kestrovan::fixture;
using kestrovan::satellites::test::entityOfAmpersands;
using kestrovan::satellites::test::largestElementsWithReferences;
using kestrovan::satellites::test::namespaces;
using kestrovan::satellites::test::numbered;
using kestrovan::satellites::test::repeated;

namespace {

XmlSatellites read(const std::string &body, const char *declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)")
{
    return readSatellitesXml(QByteArray(declaration) + "\n" + QByteArray::fromStdString(body));
}

// A list whose DOCTYPE declares what is given, its content on line 3.
QByteArray file(const std::string &declarations, const std::string &content)
{
    return QByteArray::fromStdString("<?xml version=\"1.0\"?>\n<!DOCTYPE satellites [" + declarations
                                     + "]>\n<satellites>" + content + "</satellites>\n");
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
    EXPECT_EQ(importNotes(xml), "");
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

// --- Files past any real list ------------------------------------------------

std::string attributes(int n)
{
    return numbered(n, " a", "=\"1\"");
}

// The encodings the XML reader takes, each declared as a file in it would
// declare it, or not at all where the byte order mark or the first '<'
// shows it.
struct Encoding {
    const char *what;
    QStringConverter::Encoding encoding;
    bool bom;
    const char *declared;
};
const Encoding kEncodings[] = {
    {"UTF-8", QStringConverter::Utf8, false, "UTF-8"},
    {"UTF-8 with a BOM", QStringConverter::Utf8, true, "UTF-8"},
    {"UTF-8, undeclared", QStringConverter::Utf8, false, nullptr},
    {"ISO-8859-1", QStringConverter::Latin1, false, "ISO-8859-1"},
    {"UTF-16 LE", QStringConverter::Utf16LE, false, "UTF-16LE"},
    {"UTF-16 LE with a BOM", QStringConverter::Utf16LE, true, "UTF-16"},
    {"UTF-16 LE, undeclared", QStringConverter::Utf16LE, false, nullptr},
    {"UTF-16 BE", QStringConverter::Utf16BE, false, "UTF-16BE"},
    {"UTF-16 BE with a BOM", QStringConverter::Utf16BE, true, "UTF-16"},
    {"UTF-16 BE, undeclared", QStringConverter::Utf16BE, false, nullptr},
    {"UTF-32 LE", QStringConverter::Utf32LE, false, "UTF-32LE"},
    {"UTF-32 BE with a BOM", QStringConverter::Utf32BE, true, "UTF-32"},
};

// The file of a body in an encoding: its first line the XML declaration,
// or a comment where it declares nothing.
QByteArray inEncoding(const std::string &body, const Encoding &e)
{
    const QString first = e.declared
                              ? QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(e.declared))
                              : QStringLiteral("<!-- no declaration -->");
    QStringEncoder encoder(e.encoding, e.bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(first + u'\n' + QString::fromUtf8(body));
}

// A file is read the same in every encoding the XML reader takes: a name
// decoded as the file declares it, an entity, a comment and CDATA.
TEST(SatellitesXml, EveryEncodingTheReaderTakesReadsTheSame)
{
    const std::string body = "<satellites>\n<!-- a comment -->\n"
                             "<sat name=\"Caf\xC3\xA9 &amp; T\xC3\xBCrksat\" position=\"420\"><![CDATA[<sat/>]]>"
                             "<transponder frequency=\"11000000\" symbol_rate=\"27500000\"/></sat>\n"
                             "<sat position=\"-50\" name=\"West\"/>\n</satellites>\n";
    for (const auto &e : kEncodings) {
        SCOPED_TRACE(e.what);
        const auto xml = readSatellitesXml(inEncoding(body, e));
        ASSERT_EQ(xml.error, "");
        ASSERT_EQ(xml.satellites.size(), 2u);
        EXPECT_EQ(xml.satellites[0].name, "Caf\xE9 & T\xFCrksat");
        EXPECT_EQ(xml.satellites[0].position, 420);
        ASSERT_EQ(xml.satellites[0].transponders.size(), 1u);
        EXPECT_EQ(xml.satellites[0].transponders[0].symbolRate, 27500000);
        EXPECT_EQ(xml.satellites[1].name, "West");
    }
}

// A file that names an encoding no decoder knows, or that holds bytes its
// encoding does not allow, is refused, saying so and where.
TEST(SatellitesXml, TextThatCannotBeDecodedIsRefusedSayingWhere)
{
    const auto undecodableAt = [](const char *encoding, const std::string &first, std::size_t at) {
        return QByteArray::fromStdString(fx::satellitesXmlUndecodableAt(encoding, first, at));
    };
    const auto utf32 = [](const std::string &before, char32_t unit, const std::string &after) -> QByteArray {
        QByteArray file = QStringEncoder(QStringConverter::Utf32LE).encode(QString::fromStdString(before));
        file.append(reinterpret_cast<const char *>(&unit), 4);
        const QByteArray rest = QStringEncoder(QStringConverter::Utf32LE).encode(QString::fromStdString(after));
        return file + rest;
    };
    const std::pair<QByteArray, std::string> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"x-none\"?>\n<satellites/>",
         "the encoding \"x-none\" it declares cannot be read (line 1, column 40)."},
        {"<?xml version=\"1.0\" encoding=\"8bit\"?>\n<satellites/>",
         "the encoding \"8bit\" it declares cannot be read (line 1, column 38)."},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-7\"?>\n<satellites>\n<sat name=\"\xC1\xFF\" position=\"1\"/>"
         "</satellites>",
         "it holds bytes that are no text in the encoding \"ISO-8859-7\" (line 3, column 13)."},
        {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\r\n<satellites>\r<sat name=\"Caf\xE9\" position=\"1\"/>"
         "</satellites>",
         "it holds bytes that are no text in the encoding \"US-ASCII\" (line 3, column 15)."},
        {"<?xml version=\"1.0\" encoding=\"cp949\"?>\n<satellites>\n<sat name=\"\xFF\" position=\"1\"/></satellites>",
         "it holds bytes that are no text in the encoding \"cp949\" (line 3, column 12)."},
        {utf32("<satellites>\n<sat name=\"", 0xD800, "\" position=\"1\"/></satellites>"),
         "it holds bytes that are no text in the encoding \"UTF-32LE\" (line 2, column 12)."},
        {utf32("<satellites>\n<sat name=\"", 0x110000, "\" position=\"1\"/></satellites>"),
         "it holds bytes that are no text in the encoding \"UTF-32LE\" (line 2, column 12)."},
        {"<?xml version=\"1.0\"?>\n<satellites>\n<sat name=\"\xFF\" position=\"1\"/></satellites>",
         "not well-formed (invalid token) (line 3, column 12)."},
        // The last byte of a part decoded, found in a time that grows with
        // the file: of the first part, of the second after two zero bytes,
        // and of one 4 MiB in.
        {undecodableAt("Shift_JIS", "", 64 * 1024),
         "it holds bytes that are no text in the encoding \"Shift_JIS\" (line 4, column 65451)."},
        {undecodableAt(nullptr, std::string(2, '\0'), 128 * 1024),
         "it holds bytes that are no text in the encoding \"UTF-8\" (line 3, column 131028)."},
        {undecodableAt("Shift_JIS", "", (4 << 20) + 64 * 1024),
         "it holds bytes that are no text in the encoding \"Shift_JIS\" (line 4, column 4259755)."},
    };
    for (const auto &[file, error] : cases) {
        SCOPED_TRACE(error);
        const auto xml = readSatellitesXml(file);
        EXPECT_EQ(xml.error, "satellites.xml could not be read: " + error);
        EXPECT_TRUE(xml.satellites.empty());
    }
}

// A list in any encoding Qt decodes is read as the file declares it, those
// Qt has no name of its own for too (Thai, Korean, Chinese and IBM code
// pages among them): a name in ASCII whole, a character the receiver's
// text lacks as '?'.
TEST(SatellitesXml, AListInAnyEncodingQtDecodesIsRead)
{
    struct Case {
        const char *encoding;
        const char16_t *name;
        std::string read;
    };
    const Case cases[] = {
        {"windows-874", u"Thaicom 6 (78.5E) \u0E44\u0E17\u0E22\u0E04\u0E21", "Thaicom 6 (78.5E) ?????"},
        {"TIS-620", u"Thaicom 6 (78.5E)", "Thaicom 6 (78.5E)"},
        {"ISO-8859-11", u"Thaicom 8 \u0E44\u0E17\u0E22", "Thaicom 8 ???"},
        {"cp949", u"Koreasat 5 \uBB34\uAD81\uD654", "Koreasat 5 ???"},
        {"cp950", u"ChinaSat 6A \u4E2D\u661F", "ChinaSat 6A ??"},
        {"EUC-TW", u"ChinaSat 9 \u4E2D\u661F", "ChinaSat 9 ??"},
        {"cp737", u"Hellas Sat 3 \u0395\u03BB\u03BB\u03AC\u03C2", "Hellas Sat 3 ?????"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoding);
        QStringEncoder encoder(c.encoding);
        ASSERT_TRUE(encoder.isValid());
        const QByteArray file = encoder.encode(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<satellites>\n<sat name=\"%2\" position=\"785\">"
                           "<transponder frequency=\"3450000\"/></sat>\n</satellites>\n")
                .arg(QLatin1String(c.encoding), QString::fromUtf16(c.name)));
        ASSERT_FALSE(encoder.hasError());
        const auto xml = readSatellitesXml(file);
        ASSERT_EQ(xml.error, "");
        ASSERT_EQ(xml.satellites.size(), 1u);
        EXPECT_EQ(xml.satellites[0].name, c.read);
        EXPECT_EQ(xml.satellites[0].position, 785);
        EXPECT_EQ(xml.satellites[0].transponders.size(), 1u);
    }
}

// Characters of the XML declaration reach the parser once: a file whose
// declared encoding reads the bytes of its declaration as more characters
// than its byte order mark or first bytes show (a UTF-8 file with a byte
// order mark declaring a single-byte encoding, a UTF-16 or UTF-32 one
// declaring one) is refused where its declaration ends, on line 1.
TEST(SatellitesXml, ADeclarationItsEncodingReadsOtherwiseIsRefusedOnLine1)
{
    struct Case {
        QStringConverter::Encoding written;
        bool bom;
        const char *declared;
        std::string error;
    };
    const std::string why = "satellites.xml could not be read: its XML declaration, written in ";
    const Case cases[] = {
        {QStringConverter::Utf8, true, "iso-8859-1",
         why + "UTF-8, names the encoding \"iso-8859-1\", which reads it otherwise (line 1, column 44)."},
        {QStringConverter::Utf8, true, "windows-1252",
         why + "UTF-8, names the encoding \"windows-1252\", which reads it otherwise (line 1, column 46)."},
        {QStringConverter::Utf16LE, true, "iso-8859-1",
         why + "UTF-16LE, names the encoding \"iso-8859-1\", which reads it otherwise (line 1, column 44)."},
        {QStringConverter::Utf16BE, false, "windows-1252",
         why + "UTF-16BE, names the encoding \"windows-1252\", which reads it otherwise (line 1, column 46)."},
        {QStringConverter::Utf32LE, false, "iso-8859-1",
         why + "UTF-32LE, names the encoding \"iso-8859-1\", which reads it otherwise (line 1, column 44)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<satellites>\n<!-- Europe -->"
                                            "\n\n\n<sat name=\"Hot Bird\" position=\"130\"/>\n</satellites>\n")
                                 .arg(QLatin1String(c.declared));
        const QByteArray file =
            QStringEncoder(c.written, c.bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default)
                .encode(text);
        const auto xml = readSatellitesXml(file);
        EXPECT_EQ(xml.error, c.error);
        EXPECT_TRUE(xml.satellites.empty());
    }
}

// An XML declaration names one encoding: a second refuses the file where
// it stands, however many follow.
TEST(SatellitesXml, ADeclarationNamesOneEncoding)
{
    const std::string refusal = "satellites.xml could not be read: its XML declaration names more than one encoding";
    const std::pair<std::string, std::string> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"ISO-8859-1\"?>", refusal + " (line 1, column 38)."},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"\n encoding=\"windows-1252\"?>",
         refusal + " (line 2, column 2)."},
        {"<?xml version=\"1.0\"" + repeated(320000, " encoding=\"COMPOUND_TEXT\"") + "?>",
         refusal + " (line 1, column 46)."},
        {"<?xml version=\"1.0\"" + repeated(450000, " encoding='UTF-8'") + "?>", refusal + " (line 1, column 38)."},
        {"<?xml version=\"1.0\" encoding=\"x-none\" encoding=\"UTF-8\"?>",
         "satellites.xml could not be read: the encoding \"x-none\" it declares cannot be read (line 1, column 57)."},
    };
    for (const auto &[declaration, error] : cases) {
        SCOPED_TRACE(declaration.substr(0, 80));
        const auto xml = readSatellitesXml(
            QByteArray::fromStdString(declaration + "\n<satellites><sat name=\"A\" position=\"1\"/></satellites>\n"));
        EXPECT_EQ(xml.error, error);
        EXPECT_TRUE(xml.satellites.empty());
    }
}

// A start tag of any number of attributes is read, in every encoding, and
// so is a value of any length.
TEST(SatellitesXml, ATagOfAnyNumberOfAttributesIsReadInEveryEncoding)
{
    const std::string sat = "<sat name=\"A\" position=\"1\"";
    const auto named = [&](const std::string &value) {
        return "<satellites>\n" + sat + " name2=\"" + value + "\"/>\n</satellites>";
    };
    const std::tuple<const char *, std::string, std::size_t> cases[] = {
        {"200,000 attributes on one satellite", "<satellites>\n" + sat + attributes(200000) + "/></satellites>", 1},
        {"2,300 attributes on each of three satellites",
         "<satellites>\n" + sat + attributes(2300) + "/>" + sat + attributes(2300) + "/>" + sat + attributes(2300)
             + "/></satellites>",
         3},
        {"a value of 10 KB", named(std::string(10 * 1024, 'x')), 1},
        {"a value of 10 KB holding '>'", named(">" + std::string(10 * 1024, 'x')), 1},
    };
    for (const auto &[what, body, satellites] : cases) {
        for (const auto &e : kEncodings) {
            SCOPED_TRACE(std::string(what) + ", " + e.what);
            const auto xml = readSatellitesXml(inEncoding(body, e));
            EXPECT_EQ(xml.error, "");
            ASSERT_EQ(xml.satellites.size(), satellites);
            EXPECT_EQ(xml.satellites.back().name, "A");
            EXPECT_EQ(xml.satellites.back().position, 1);
        }
    }

    // The XML reader decodes the whole file again by the encoding declared
    // and goes on at the character where the declaration ended: here that
    // is the byte where UTF-16 begins, after bytes that in single bytes
    // would open a comment.
    const QByteArray declaration = R"(<?xml version="1.0" encoding="UTF-16LE"?>)";
    const auto spliced = [&](const std::string &body) -> QByteArray {
        QByteArray filler = "<!--";
        filler += QByteArray(declaration.size() - filler.size(), ' ');
        const QByteArray utf16 = QStringEncoder(QStringConverter::Utf16LE).encode(QString::fromStdString(body));
        return declaration + filler + utf16;
    };
    for (const int n : {0, 200000}) {
        const auto one = readSatellitesXml(spliced("\n<satellites>\n" + sat + attributes(n) + "/></satellites>\n"));
        EXPECT_EQ(one.error, "");
        EXPECT_EQ(one.satellites.size(), 1u);
    }
}

// A comment, text, CDATA, a processing instruction or white space costs the
// reader time with its length only: of any length it is read, whatever it
// holds. So is a tag of a few hundred attributes.
TEST(SatellitesXml, CommentsTextAndCdataOfAnyLengthAreRead)
{
    const std::string sat = "<sat name=\"A\" position=\"1\"";
    const std::string one = sat + "/>";
    const std::string x80(80 * 1024, 'x');
    const auto list = [](const std::string &inside) { return "<satellites>\n" + inside + "\n</satellites>\n"; };
    const std::pair<const char *, std::string> cases[] = {
        {"29 satellites of 20 transponders commented out, 70 KB",
         list("<!--\n" + fx::satelliteElements(29, 20) + "-->\n" + one)},
        {"a comment holding '<sat' and then 9 KB", list("<!-- <sat " + std::string(9 * 1024, 'x') + " -->" + one)},
        {"a comment of 80 KB", list("<!--" + x80 + "-->" + one)},
        {"text of 80 KB", list(sat + ">" + x80 + "</sat>")},
        {"CDATA of 80 KB holding tags", list(sat + "><![CDATA[" + std::string(10 * 1024, '<') + x80 + "]]></sat>")},
        {"white space of 80 KB", list(std::string(80 * 1024, ' ') + one)},
        {"a processing instruction of 80 KB", list("<?note " + x80 + "?>" + one)},
        {"a name of 3 KB", list(sat + " name2=\"" + std::string(3 * 1024, 'x') + "\"/>")},
        {"300 attributes on one satellite", list(sat + attributes(300) + "/>")},
    };
    for (const auto &[what, body] : cases) {
        for (const auto &e : kEncodings) {
            SCOPED_TRACE(std::string(what) + ", " + e.what);
            const auto xml = readSatellitesXml(inEncoding(body, e));
            EXPECT_EQ(xml.error, "");
            ASSERT_EQ(xml.satellites.size(), 1u);
            EXPECT_EQ(xml.satellites[0].position, 1);
        }
    }
}

// What follows the list is read as the whole file shows it, whatever the
// length of what comes before: white space and comments pass, an element
// or text refuses the file.
TEST(SatellitesXml, WhatFollowsTheListIsReadAsTheWholeFileShowsIt)
{
    const std::string head = "<?xml version=\"1.0\"?>\n<satellites><sat name=\"A\" position=\"1\"/><!--";
    const std::string tail = "--></satellites>";
    const std::pair<const char *, bool> afterwards[] = {
        {"<extra/>", false}, {"\n<extra/>", false}, {"<!-- c --><extra/>", false}, {"text", false},
        {"\n<!-- end -->\n", true}, {"\n", true}, {"", true}};
    for (const auto encoding : {QStringConverter::Utf8, QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        for (std::size_t listEnd : {2047, 2048, 4094, 4095, 4096, 4097, 4098, 8192, 8193, 12288}) {
            const std::string list = head + std::string(listEnd - head.size() - tail.size(), 'x') + tail;
            for (const auto &[after, read] : afterwards) {
                SCOPED_TRACE(std::to_string(encoding) + " " + std::to_string(listEnd) + " " + after);
                const QByteArray file = QStringEncoder(encoding).encode(QString::fromStdString(list + after));
                const auto xml = readSatellitesXml(file);
                EXPECT_EQ(xml.error.empty(), read) << xml.error;
                EXPECT_EQ(xml.satellites.size(), read ? 1u : 0u);
            }
        }
    }
}

// Tags of hundreds of attributes each, declared ones too, are read; so are
// namespaces, declared by the elements or the DOCTYPE.
TEST(SatellitesXml, ManyTagsOfManyAttributesAndNamespacesAreRead)
{
    std::string tags = "<satellites>\n";
    for (int i = 0; i < 100; ++i)
        tags += "<sat name=\"A\" position=\"1\"" + attributes(400) + "/>\n";
    const auto many = readSatellitesXml(QByteArray::fromStdString(tags + "</satellites>"));
    EXPECT_EQ(many.error, "");
    EXPECT_EQ(many.satellites.size(), 100u);

    const auto defaults = readSatellitesXml(QByteArray::fromStdString(
        "<!DOCTYPE satellites [<!ATTLIST sat" + repeated(300, " a CDATA '1'") + ">]>\n<satellites>"
        + repeated(200, "<sat name=\"A\" position=\"1\"/>") + "</satellites>"));
    EXPECT_EQ(defaults.error, "");
    EXPECT_EQ(defaults.satellites.size(), 200u);

    const auto spaces = readSatellitesXml(QByteArray(
        "<satellites xmlns=\"urn:list\" xmlns:k=\"urn:k\">\n<k:sat k:note=\"x\" name=\"A\" position=\"1\" "
        "xmlns:t=\"urn:t\"><transponder t:id=\"1\" frequency=\"11000000\"/></k:sat>\n</satellites>"));
    EXPECT_EQ(spaces.error, "");
    ASSERT_EQ(spaces.satellites.size(), 1u);
    EXPECT_EQ(spaces.satellites[0].transponders.size(), 1u);
}

// A DOCTYPE may declare elements, attributes and entities, parameter
// entities among them, and the file is read with them: an entity stands
// for its text wherever it is referred to.
TEST(SatellitesXml, TheDoctypeIsReadWithItsDeclarations)
{
    const auto declared = readSatellitesXml(file(
        "<!ELEMENT satellites (sat*)><!ATTLIST sat name CDATA #REQUIRED flags CDATA \"0\" position CDATA \"7\">"
        "<!ENTITY astra \"Astra 1KR\"><!ENTITY plus ' &amp; &astra;'><!ENTITY % more '<!ENTITY hot \"Hot Bird\">'>"
        "%more;<!-- ]> --><?note ]> ?>",
        "<sat name=\"&astra;&plus;\" position=\"192\"/><sat name=\"&#60;&astra;>\"/><sat name=\"&hot;\" "
        "position=\"130\"/>"));
    ASSERT_EQ(declared.error, "");
    ASSERT_EQ(declared.satellites.size(), 3u);
    EXPECT_EQ(declared.satellites[0].name, "Astra 1KR & Astra 1KR");
    EXPECT_EQ(declared.satellites[1].name, "<Astra 1KR>");
    EXPECT_EQ(declared.satellites[1].position, 7);
    EXPECT_EQ(declared.satellites[2].name, "Hot Bird");

    // Entities that each refer to the next, as many as a DOCTYPE may
    // declare, the last to plain text.
    std::string chain;
    for (int i = 0; i < 1000; ++i)
        chain += "<!ENTITY e" + std::to_string(i) + " '"
               + (i + 1 < 1000 ? "&e" + std::to_string(i + 1) + ";" : std::string("x")) + "'>";
    const auto chained = readSatellitesXml(file(chain, "<sat name=\"&e0;\" position=\"1\">&e0;</sat>"));
    ASSERT_EQ(chained.error, "");
    ASSERT_EQ(chained.satellites.size(), 1u);
    EXPECT_EQ(chained.satellites[0].name, "x");
}

// Lists that use a few entities as constants are read as the same lists
// written out: a thousand transponders of four references each, and the
// largest list of one reference a transponder.
TEST(SatellitesXml, EntitiesUsedAsConstantsAreRead)
{
    const std::string constants = "<!ENTITY H \"0\"><!ENTITY V \"1\"><!ENTITY S2 \"1\"><!ENTITY P8 \"2\">"
                                  "<!ENTITY SR \"27500000\">";
    std::string thousand = "<sat name=\"A\" position=\"1\">";
    std::string written = thousand;
    for (int t = 0; t < 1000; ++t) {
        const std::string frequency = std::to_string(10700000 + 1000 * t);
        thousand += "<transponder frequency=\"" + frequency + "\" symbol_rate=\"&SR;\" polarization=\""
                  + (t % 2 ? "&V;" : "&H;") + "\" system=\"&S2;\" modulation=\"&P8;\"/>";
        written += "<transponder frequency=\"" + frequency + "\" symbol_rate=\"27500000\" polarization=\""
                 + (t % 2 ? "1" : "0") + "\" system=\"1\" modulation=\"2\"/>";
    }
    const auto few = readSatellitesXml(file(constants, thousand + "</sat>"));
    ASSERT_EQ(few.error, "");
    const auto plain = readSatellitesXml(file("", written + "</sat>"));
    ASSERT_EQ(few.satellites.size(), 1u);
    ASSERT_EQ(few.satellites[0].transponders.size(), 255u);
    EXPECT_EQ(few.satellites[0].leftOut, 745u);
    for (std::size_t t = 0; t < 255; ++t) {
        const auto &a = few.satellites[0].transponders[t];
        const auto &b = plain.satellites[0].transponders[t];
        EXPECT_EQ(std::tie(a.frequency, a.symbolRate, a.polarization, a.system, a.modulation),
                  std::tie(b.frequency, b.symbolRate, b.polarization, b.system, b.modulation));
    }

    const auto referred = readSatellitesXml(file(constants, largestElementsWithReferences()));
    ASSERT_EQ(referred.error, "");
    ASSERT_EQ(referred.satellites.size(), 254u);
    EXPECT_EQ(referred.satellites[253].transponders.size(), 255u);
    EXPECT_EQ(referred.satellites[253].transponders[1].polarization, 1);
    EXPECT_EQ(referred.satellites[253].transponders[2].polarization, 0);
}

// Elements nest no deeper than 64, the entities' elements counted where
// they are referred to: a file nested deeper is refused at the 65th,
// however much follows it, and one of open tags never closed too.
TEST(SatellitesXml, ElementsNestNoDeeperThan64)
{
    const std::string sat = "<sat name=\"A\" position=\"1\"/>";
    const auto nested = [&](int wrappers) {
        return QByteArray::fromStdString("<satellites>\n" + repeated(wrappers, "<a>") + sat + repeated(wrappers, "</a>")
                                         + "\n</satellites>");
    };
    const auto deepest = readSatellitesXml(nested(62));
    EXPECT_EQ(deepest.error, "");
    EXPECT_EQ(deepest.satellites.size(), 1u);
    const std::string refusal = "satellites.xml could not be read: its elements nest more than 64 deep, deeper than "
                                "any satellite list needs";
    EXPECT_EQ(readSatellitesXml(nested(63)).error, refusal + " (line 2, column 190).");
    EXPECT_EQ(readSatellitesXml(QByteArray::fromStdString("<satellites>\n" + repeated(1000000, "<a>"))).error,
              refusal + " (line 2, column 190).");
    EXPECT_EQ(readSatellitesXml(file("<!ENTITY deep '" + repeated(40, "<b>") + repeated(40, "</b>") + "'>",
                                     "<sat name=\"A\" position=\"1\">" + repeated(30, "<a>") + "&deep;"
                                         + repeated(30, "</a>") + "</sat>"))
                  .error.rfind(refusal, 0),
              0u);
}

// A DOCTYPE declares no more than 1000 entities, of either kind: the
// 1001st refuses the file where it is declared, however many follow.
TEST(SatellitesXml, TheDoctypeDeclaresNoMoreThan1000Entities)
{
    const auto declarations = [](int n, const char *kind) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += "<!ENTITY " + std::string(kind) + "e" + std::to_string(i) + " 'x'>\n";
        return out;
    };
    const std::string sat = "<sat name=\"A\" position=\"1\"/>";
    const auto thousand = readSatellitesXml(file(declarations(1000, ""), sat));
    EXPECT_EQ(thousand.error, "");
    EXPECT_EQ(thousand.satellites.size(), 1u);
    for (const char *kind : {"", "% "}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(readSatellitesXml(file(declarations(500000, kind), sat)).error,
                  "satellites.xml could not be read: its DOCTYPE declares more than 1000 entities, more than any "
                  "satellite list needs (line 1002, column "
                      + std::to_string(std::strlen(kind) + 16) + ").");
    }
}

// The defaults a DOCTYPE declares add no more than a million attributes to
// the tags, all together, and give the satellites and transponders no
// more than 32 MiB of values: a list given defaults for its transponders
// is read with them, and so is one whose defaults have long names or give
// long values the reader passes over; a few thousand defaults on each of
// many short tags, or a long position given to thousands of satellites,
// refuse the file at the tag where they pass the bound.
TEST(SatellitesXml, TheDoctypesDefaultsAddNoMoreThanAMillionAttributes)
{
    const auto defaulted = readSatellitesXml(file(
        "<!ATTLIST transponder system CDATA '1' modulation CDATA '2' pilot CDATA '0' is_id CDATA '-1'>",
        "<sat name=\"A\" position=\"1\">"
            + repeated(200, "<transponder frequency=\"11000000\"/><transponder frequency=\"12000000\" system=\"0\"/>")
            + "</sat>"));
    ASSERT_EQ(defaulted.error, "");
    ASSERT_EQ(defaulted.satellites.size(), 1u);
    ASSERT_EQ(defaulted.satellites[0].transponders.size(), 255u);
    EXPECT_EQ(defaulted.satellites[0].transponders[0].system, 1);
    EXPECT_EQ(defaulted.satellites[0].transponders[0].modulation, 2);
    EXPECT_EQ(defaulted.satellites[0].transponders[1].system, 0);

    const std::string plain = "<!ATTLIST x" + numbered(2000, " a", " CDATA '1'");
    const std::string prefixed = "<!ATTLIST x" + numbered(200, " q", ":a CDATA '1'");
    const std::string refusal = "satellites.xml could not be read: its DOCTYPE adds more than 1000000 attributes to "
                                "its tags, more than any satellite list needs";
    EXPECT_EQ(readSatellitesXml(file(plain + ">", repeated(500, "<x/>") + "<sat name=\"A\" position=\"1\"/>")).error, "");
    EXPECT_EQ(readSatellitesXml(file(plain + ">", repeated(100000, "<x/>"))).error,
              refusal + " (line 3, column 2013).");
    EXPECT_EQ(readSatellitesXml(file(prefixed + ">", "<a" + namespaces(30000) + ">" + repeated(100000, "<x/>") + "</a>"))
                  .error,
              refusal + " (line 3, column 747796).");

    // Values of a little less than 2 MiB a satellite: the 17th passes 32 MiB.
    const std::size_t most = (std::size_t(2) << 20) - 16;
    const std::string sat = "<sat name=\"A\" position=\"1\"/>", unnamed = "<sat name=\"A\"/>";
    const std::string tooMuch = "satellites.xml could not be read: its DOCTYPE gives its satellites and transponders "
                                "more than 32 MiB of values, more than any satellite list needs (line 3, column ";
    const std::string longName = "<!ATTLIST sat " + std::string(most, 'a') + " CDATA 'v'>";
    const std::string longValue = "<!ATTLIST sat position CDATA '" + std::string(most, '1') + "'>";
    const std::string passedOver = "<!ATTLIST sat note CDATA '" + std::string(most, '1') + "'>";
    EXPECT_EQ(readSatellitesXml(file(longName, repeated(5000, sat))).satelliteCount(), 5000u);
    EXPECT_EQ(readSatellitesXml(file(passedOver, repeated(5000, sat))).satelliteCount(), 5000u);
    EXPECT_EQ(readSatellitesXml(file(longValue, repeated(16, unnamed))).satelliteCount(), 16u);
    EXPECT_EQ(readSatellitesXml(file(longValue, repeated(5000, unnamed))).error,
              tooMuch + std::to_string(std::strlen("<satellites>") + 16 * unnamed.size() + 1) + ").");
}

// The attributes a DOCTYPE declares are bounded where the parser pays for
// them: no more than 50,000 declared, 1000 of a type other than CDATA, and
// those declared for an element gone over at each tag of it (again at each
// attribute it gives whose name is declared of another type and whose
// value the parser normalizes, as the tag's text shows, or whose tag an
// entity made; the look-up of the element counting as eight) and those
// declared before at each default or ID, no more than 8 million times all
// together, or once for each byte of a larger file. A file past a bound is
// refused where it passes it, however many tags or declarations follow:
// where the entity that made the tags, or the parameter entity that made
// the declarations, is referred to.
TEST(SatellitesXml, TheAttributesTheDoctypeDeclaresAreBoundedWhereTheyAreGoneOver)
{
    const std::string sat = "<sat name=\"A\" position=\"1\"/>";
    const std::string why = "satellites.xml could not be read: its DOCTYPE declares ";
    const std::string forTags = why + "more attributes for its tags than any satellite list needs (line ";
    const std::string implied = numbered(37000, " a", " CDATA #IMPLIED");
    const std::string typed = numbered(1000, " t", " NMTOKEN #IMPLIED");
    const std::string tagsEntity = "<!ENTITY t '" + repeated(1000, "<x/>") + "'>";
    const std::tuple<const char *, QByteArray, std::string> refused[] = {
        {"37,000 attributes declared for <x>, then 1,000 <x/>",
         file("<!ATTLIST x" + implied + ">", repeated(1000, "<x/>") + sat), forTags + "3, column 877)."},
        {"1,000 declared, 100,000 <x/> made by an entity",
         file("<!ATTLIST x" + numbered(1000, " a", " CDATA #IMPLIED") + ">" + tagsEntity, repeated(100, "&t;") + sat),
         forTags + "3, column 34)."},
        {"24,000 declared by a parameter entity, 10,000 <x/> made by an entity",
         file("<!ENTITY % d '<!ATTLIST x" + repeated(240, " a CDATA #IMPLIED") + ">'>" + repeated(100, "%d;") + tagsEntity,
              repeated(10, "&t;") + sat),
         forTags + "3, column 13)."},
        {"5,000 defaults declared for <sat>", file("<!ATTLIST sat" + numbered(5000, " a", " CDATA '1'") + ">", sat),
         forTags + "2, column 62939)."},
        {"1,000 attributes of another type on each of three tags, values the parser normalizes, among 38,000 declared",
         file("<!ATTLIST x" + implied + typed + ">", repeated(3, "<x" + numbered(1000, " t", "=\" \"") + "/>") + sat),
         forTags + "3, column 13)."},
        {"300 attributes of another type on each of three tags an entity made, among 38,000 declared",
         file("<!ATTLIST x" + implied + typed + "><!ENTITY t '<x" + numbered(300, " t", "=\"1\"") + "/>'>",
              repeated(3, "&t;") + sat),
         forTags + "3, column 13)."},
        {"an attribute of another type for <y>, given a value the parser normalizes on 300 <x> among 37,000 declared",
         file("<!ATTLIST y v NMTOKEN #IMPLIED><!ATTLIST x" + implied + ">", repeated(300, "<x v=\" 1\"/>") + sat),
         forTags + "3, column 1201)."},
        {"an attribute declared for <x> and for <y>, then 600,000 <x/><y/>",
         file("<!ATTLIST x a CDATA #IMPLIED><!ATTLIST y a CDATA #IMPLIED>", repeated(600000, "<x/><y/>") + sat),
         forTags + "3, column 3555565)."},
        {"60,000 attributes declared", file("<!ATTLIST x" + numbered(60000, " a", " CDATA #IMPLIED") + ">", sat),
         why + "more than 50000 attributes, more than any satellite list needs (line 2, column 1088938)."},
        {"2,000 declared as ID", file("<!ATTLIST sat" + numbered(2000, " a", " ID #IMPLIED") + ">", sat),
         why + "more than 1000 attributes of a type other than CDATA, more than any satellite list needs (line 2, "
               "column 16936)."},
    };
    for (const auto &[what, bytes, error] : refused) {
        SCOPED_TRACE(what);
        const auto xml = readSatellitesXml(bytes);
        EXPECT_EQ(xml.error, error);
        EXPECT_TRUE(xml.satellites.empty());
    }

    // Up to the bounds a list is read, beside any DOCTYPE: tags that give
    // a thousand attributes of another type, each value as the parser keeps
    // it, the largest list after 50,000 attributes declared for an element
    // no tag has, 1,000 of them of another type, and a list declaring
    // defaults for its transponders.
    const auto kept = readSatellitesXml(
        file("<!ATTLIST x" + implied + typed + ">", repeated(3, "<x" + numbered(1000, " t", "=\"1\"") + "/>") + sat));
    EXPECT_EQ(kept.error, "");
    EXPECT_EQ(kept.satelliteCount(), 1u);
    const auto largest = readSatellitesXml(
        file("<!ATTLIST unused" + numbered(49000, " a", " CDATA #IMPLIED") + typed + ">", fx::satelliteElements(254, 255)));
    EXPECT_EQ(largest.error, "");
    EXPECT_EQ(largest.satelliteCount(), 254u);
    const auto defaulted = readSatellitesXml(
        file("<!ATTLIST transponder system CDATA '1' modulation (1|2|4|5) '2' pilot CDATA '0' polarization (0|1|2|3) "
             "#REQUIRED>",
             fx::satelliteElements(254, 255)));
    EXPECT_EQ(defaulted.error, "");
    ASSERT_EQ(defaulted.satelliteCount(), 254u);
    EXPECT_EQ(defaulted.satellites[253].transponders.size(), 255u);
}

// A file names no more than 1000 elements, in its tags and the attribute
// lists of its DOCTYPE together, as the parser keeps every name it meets:
// up to that a list is read, however often each name comes; past it the
// file is refused where the 1001st name comes, however many follow, be
// they elements declared by the thousand, tags of a name each, both, or
// names alike in all but their last bytes.
TEST(SatellitesXml, AFileNamesNoMoreThan1000Elements)
{
    const std::string sat = "<sat name=\"A\" position=\"1\"/>";
    const std::string declared = numbered(3000, "<!ATTLIST e", " a CDATA #IMPLIED>");
    const std::string refusal = "satellites.xml could not be read: it names more than 1000 elements, more than any "
                                "satellite list needs (line ";
    const std::tuple<const char *, QByteArray, std::string> refused[] = {
        {"3,000 elements declared, 60,000 tags of two more made by an entity",
         file(declared + "<!ENTITY t '" + repeated(150, "<x/><y/>") + "'>", repeated(200, "&t;") + sat),
         refusal + "2, column 31937)."},
        {"2,000 elements declared, tags of each", file(declared.substr(0, declared.find("<!ATTLIST e2000 ")),
                                                        repeated(100, numbered(2000, "<e", "/>")) + sat),
         refusal + "2, column 31937)."},
        {"600 elements declared, tags of 600 more", file(numbered(600, "<!ATTLIST d", " a CDATA #IMPLIED>"),
                                                         numbered(600, "<e", "/>") + sat),
         refusal + "3, column 2696)."},
        {"4 MB of tags of a name each", file("", numbered(500000, "<e", "/>") + sat), refusal + "3, column 6896)."},
        {"names alike in their first eight bytes", file("", numbered(1001, "<satellite_", "/>") + sat),
         refusal + "3, column " + std::to_string(std::strlen("<satellites>") + numbered(999, "<satellite_", "/>").size() + 1)
             + ")."},
    };
    for (const auto &[what, bytes, error] : refused) {
        SCOPED_TRACE(what);
        const auto xml = readSatellitesXml(bytes);
        EXPECT_EQ(xml.error, error);
        EXPECT_EQ(xml.satelliteCount(), 0u);
    }

    // 1000 names, each of them over and over: 501 declared, 496 of tags,
    // and the list's own three.
    const auto thousand = readSatellitesXml(
        file(numbered(501, "<!ATTLIST d", " a CDATA #IMPLIED>"),
             repeated(20, numbered(496, "<e", "/>") + "<sat name=\"A\" position=\"1\"><transponder frequency=\"1\"/></sat>")));
    EXPECT_EQ(thousand.error, "");
    EXPECT_EQ(thousand.satelliteCount(), 20u);
}

// The parser keeps every name of an attribute it meets and holds a tag's
// attributes all at once: what it holds, the text it is given included, is
// bounded at 20 MiB, or twice the text where that is more, the text counted
// in the UTF-8 it is given whatever the file's encoding. A tag of 200,000
// attributes is read; a file is refused at the tag that takes the parser
// past the bound, be it one tag of more, names of their own spread over
// many tags, or a tag of fewer after a comment the parser holds whole; and
// so it is in UTF-32, four times the bytes.
TEST(SatellitesXml, WhatTheParserHoldsIsBounded)
{
    const std::string sat = "<sat name=\"A\" position=\"1\"";
    const std::string refusal = "satellites.xml could not be read: reading it takes more than 20 MiB of memory, more "
                                "than any satellite list needs (line ";
    const auto namesOfTheirOwn = [](int tags, int each) {
        std::string text;
        for (int t = 0; t < tags; ++t)
            text += "<x" + numbered(each, " a" + std::to_string(t) + "_", "=\"1\"") + "/>\n";
        return text;
    };
    const auto comment = [](int bytes) { return "<!--" + std::string(std::size_t(bytes), 'x') + "-->"; };
    const std::tuple<const char *, std::string, std::string> refused[] = {
        {"a tag of 670,000 attributes", sat + attributes(670000) + "/>", refusal + "3, column 1)."},
        {"a tag of 180,000 attributes after a comment of 4 MiB", comment(4 << 20) + sat + attributes(180000) + "/>",
         refusal + "3, column 4194312)."},
        {"670,000 names of attributes, 200 a tag", namesOfTheirOwn(3350, 200), refusal + "1313, column 1)."},
        {"a name of an attribute on each of 500,000 tags", namesOfTheirOwn(500000, 1), refusal + "262147, column 1)."},
    };
    const Encoding encodings[] = {{"UTF-8", QStringConverter::Utf8, false, "UTF-8"},
                                  {"UTF-32 LE", QStringConverter::Utf32LE, false, "UTF-32LE"}};
    for (const auto &[what, before, error] : refused) {
        for (const auto &e : encodings) {
            SCOPED_TRACE(std::string(what) + ", " + e.what);
            const auto xml = readSatellitesXml(inEncoding("<satellites>\n" + before + sat + "/>\n</satellites>", e));
            EXPECT_EQ(xml.error, error);
            EXPECT_EQ(xml.satelliteCount(), 0u);
        }
    }

    // 200,000 names over a thousand tags, a list after them; and a file of
    // 25 MB, whose bound is twice that, with a comment of 24 MB and a tag of
    // 200,000 attributes.
    const std::pair<const char *, std::string> readWhole[] = {
        {"200,000 names of attributes, 200 a tag", namesOfTheirOwn(1000, 200)},
        {"a comment of 24 MB, then a tag of 200,000 attributes", comment(24000000) + "<x" + attributes(200000) + "/>"},
    };
    for (const auto &[what, before] : readWhole) {
        SCOPED_TRACE(what);
        const auto xml = read("<satellites>\n" + before + sat + "><transponder frequency=\"11000000\"/></sat>\n</satellites>");
        EXPECT_EQ(xml.error, "");
        ASSERT_EQ(xml.satelliteCount(), 1u);
        EXPECT_EQ(xml.satellites.back().transponders.size(), 1u);
    }
}

// What the entities add is bounded twice: a reference adds no more than
// 4096 characters, the entities within it included, as the XML reader
// counts them (a DOCTYPE that declares an entity of more is refused at its
// end), and all of them together add no more than a fifth of the file
// again once the text passes 1 MiB.
TEST(SatellitesXml, WhatTheEntitiesAddIsBounded)
{
    const std::string sat = "<sat name=\"A\" position=\"1\"";
    const auto expansion = [](const char *entity) {
        return "satellites.xml could not be read: the entity \"" + std::string(entity)
             + "\" declared on line 2 expands to more than 4096 characters, more than any satellite list needs";
    };
    std::string laughs = "<!ENTITY a0 'laugh'>";
    for (int i = 1; i <= 40; ++i)
        laughs += "<!ENTITY a" + std::to_string(i) + " '" + repeated(10, "&a" + std::to_string(i - 1) + ";") + "'>";
    const std::pair<QByteArray, std::string> refused[] = {
        {file("<!ENTITY e '" + std::string(4100, 'x') + "'>", sat + " note=\"&e;\"/>"), expansion("e")},
        {file("<!ENTITY e '" + std::string(2050, 'x') + "'><!ENTITY f '&e;&e;'>", sat + ">&f;</sat>"), expansion("f")},
        {file(laughs, sat + ">&a40;</sat>"), expansion("a3")},
        {file("<!ENTITY % p '" + std::string(4100, 'x') + "'>", sat + "/>"), expansion("p")},
        {file("<!ENTITY e '" + std::string(4000, 'x') + "'>", sat + ">" + repeated(3000, "&e;") + "</sat>"),
         "satellites.xml could not be read: its entities add more text than any satellite list needs"},
        {file("<!ENTITY e '" + std::string(4000, 'x') + "'>", sat + " note=\"" + repeated(3000, "&e;") + "\"/>"),
         "satellites.xml could not be read: its entities add more text than any satellite list needs"},
    };
    for (const auto &[bytes, error] : refused) {
        SCOPED_TRACE(bytes.left(100).toStdString());
        const auto xml = readSatellitesXml(bytes);
        EXPECT_EQ(xml.error.rfind(error + " (line ", 0), 0u) << xml.error;
        EXPECT_TRUE(xml.satellites.empty());
    }

    // However short the tags they make, entities add no more than 1 MiB to
    // a small file: satellites made by the ten thousand, and those given
    // their position by a default, are refused at the reference that
    // passes it; so is a file past 1 MiB whose entities add a third to it.
    const std::string more = "satellites.xml could not be read: its entities add more text than any satellite list "
                             "needs (line 3, column ";
    const std::pair<QByteArray, std::string> made[] = {
        {file("<!ENTITY s '" + repeated(215, "<sat position=\"1\"/>") + "'>", repeated(300, "&s;")), more + "778)."},
        {file("<!ATTLIST sat position CDATA '1'><!ENTITY s '" + repeated(682, "<sat/>") + "'>", repeated(300, "&s;")),
         more + "778)."},
        {file("<!ENTITY e 'x'>", sat + ">" + repeated(400000, "&e;") + "</sat>"), more + "786394)."},
    };
    for (const auto &[bytes, error] : made) {
        const auto xml = readSatellitesXml(bytes);
        EXPECT_EQ(xml.error, error);
        EXPECT_EQ(xml.satelliteCount(), 0u);
    }

    // A hundred thousand references to an empty entity add nothing.
    const auto empty = readSatellitesXml(file("<!ENTITY e ''>", sat + ">" + repeated(100000, "&e;") + "</sat>"));
    EXPECT_EQ(empty.error, "");
    EXPECT_EQ(empty.satellites.size(), 1u);
    // Entities that add a sixth to a file past 1 MiB are read.
    const auto sixth = readSatellitesXml(file("<!ENTITY e 'x'>", sat + ">" + repeated(400000, "&e;abc") + "</sat>"));
    EXPECT_EQ(sixth.error, "");
    EXPECT_EQ(sixth.satellites.size(), 1u);
}

// An entity's text is weighed in one pass, however many '&' come before a
// ';' in it: one of 202,500 made through parameter entities, and one of 1.5
// million written out as character references, are refused at the end of
// the DOCTYPE as any entity past the limit is, at once rather than after
// minutes of looking for a name from each '&' to the ';'.
TEST(SatellitesXml, AnEntityOfAmpersandsIsWeighedInOnePass)
{
    const std::string sat = "<sat name=\"A\" position=\"1\"/>";
    const std::string refusal = "satellites.xml could not be read: the entity \"x\" declared on line ";
    const std::tuple<const char *, QByteArray, std::string> cases[] = {
        {"202,500 made through parameter entities", file(entityOfAmpersands(202500), sat),
         refusal + "7 expands to more than 4096 characters, more than any satellite list needs (line 8, column 2)."},
        {"1.5 million written out", file("<!ENTITY x \"" + repeated(1500000, "&#38;") + ";\">", sat),
         refusal + "2 expands to more than 4096 characters, more than any satellite list needs (line 2, column "
             + std::to_string(std::strlen("<!DOCTYPE satellites [<!ENTITY x \"") + 5 * 1500000 + 5) + ")."},
    };
    for (const auto &[what, bytes, error] : cases) {
        SCOPED_TRACE(what);
        const auto xml = readSatellitesXml(bytes);
        EXPECT_EQ(xml.error, error);
        EXPECT_EQ(xml.satelliteCount(), 0u);
    }
}

// The crafted shapes that once held the XML reader for seconds, each made
// small: the file is read or refused at once, as the bounds say.
TEST(SatellitesXml, CraftedShapesAreReadOrRefusedAtOnce)
{
    const std::string sat = "<sat name=\"A\" position=\"1\"/>";
    // Attributes declared by the thousand for an element of a long name,
    // and tags of that name.
    const std::string longName(2000, 'n');
    const auto a = readSatellitesXml(file("<!ATTLIST " + longName + numbered(2000, " d", " CDATA 'v'") + ">",
                                          repeated(100, "<" + longName + attributes(100) + "/>") + sat));
    EXPECT_EQ(a.error, "");
    EXPECT_EQ(a.satellites.size(), 1u);
    // One attribute list of 40,000 attributes.
    const auto b = readSatellitesXml(file("<!ATTLIST sat" + numbered(40000, " a", " CDATA #IMPLIED") + ">", sat));
    EXPECT_EQ(b.error, "");
    EXPECT_EQ(b.satellites.size(), 1u);
    // Long prefixes that differ at their end, looked up at every tag; and
    // prefixed default attributes among thousands of namespaces.
    std::string prefixes = "<satellites";
    std::string tags;
    for (int i = 0; i < 10; ++i)
        prefixes += " xmlns:" + std::string(999, 'p') + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    for (int i = 0; i < 1000; ++i)
        tags += "<" + std::string(999, 'p') + std::to_string(i % 10) + ":x " + std::string(999, 'p')
              + std::to_string(i * 3 % 10) + ":a=\"1\"/>";
    const auto c = readSatellitesXml(QByteArray::fromStdString(prefixes + ">" + tags + sat + "</satellites>"));
    EXPECT_EQ(c.error, "");
    EXPECT_EQ(c.satellites.size(), 1u);
    const auto c2 = readSatellitesXml(QByteArray::fromStdString(
        "<!DOCTYPE satellites [<!ATTLIST sat" + numbered(200, " q", ":a CDATA '1'") + ">]><satellites"
        + namespaces(30000) + ">" + repeated(100, sat) + "</satellites>"));
    EXPECT_EQ(c2.error, "");
    EXPECT_EQ(c2.satellites.size(), 100u);
}

// A namespace's name costs the reader nothing, whatever its length and
// however many elements and attributes are in it: a name of megabytes on
// a million elements, on an attribute of each of half a million tags, on
// the prefixed defaults of a DOCTYPE, declared by a default itself, or on
// a tag of a thousand prefixed attributes, is read at once.
TEST(SatellitesXml, NamespacesOfAnyNameCostNothingPerElementOrAttribute)
{
    const std::string mb(1000 * 1000, 'u');
    const std::string sat = "<sat name=\"A\" position=\"1\"/>";
    const std::string pSat = "<p:sat name=\"A\" position=\"1\"/>";
    const auto list = [](const std::string &doctype, const std::string &root, const std::string &inside) {
        return QByteArray::fromStdString("<?xml version=\"1.0\"?>\n" + doctype + "<satellites" + root + ">\n" + inside
                                         + "\n</satellites>\n");
    };
    const std::pair<const char *, QByteArray> cases[] = {
        {"a default namespace of 4 MB on a million elements",
         list("", " xmlns=\"" + repeated(4, mb) + "\"", repeated(1000000, "<x/>") + sat)},
        {"a prefix bound to 2 MB on an attribute of each of 500,000 tags",
         list("", " xmlns:p=\"" + repeated(2, mb) + "\"", repeated(500000, "<x p:a=\"1\"/>") + pSat)},
        {"ten prefixed defaults on each of 90,000 tags, the prefix bound to 4 MB",
         list("<!DOCTYPE satellites [<!ATTLIST x" + numbered(10, " p:a", " CDATA '1'") + ">]>\n",
              " xmlns:p=\"" + repeated(4, mb) + "\"", repeated(90000, "<x/>") + pSat)},
        {"a namespace of 4 MB declared by a default on each of 100,000 tags",
         list("<!DOCTYPE satellites [<!ATTLIST x xmlns:p CDATA '" + repeated(4, mb) + "' p:a CDATA '1'>]>\n", "",
              repeated(100000, "<x/>") + sat)},
        {"a tag declaring a namespace of 1 MB and a thousand prefixed attributes",
         list("", " xmlns:p=\"" + mb + "\"" + numbered(1000, " p:a", "=\"1\""), pSat)},
    };
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        const auto xml = readSatellitesXml(bytes);
        EXPECT_EQ(xml.error, "");
        ASSERT_EQ(xml.satellites.size(), 1u);
        EXPECT_EQ(xml.satellites[0].name, "A");
        EXPECT_EQ(xml.satellites[0].position, 1);
    }
}

// A file beyond the limits is never taken half-way: more than 255
// satellites refuse the whole import, a satellite keeps its first 255
// transponders and the import goes on with the rest of the file. The
// satellites after the 255th are counted, not kept, however many.
TEST(SatellitesXml, BeyondTheLimitsRefusesWholeOrCutsASatelliteAndGoesOn)
{
    const auto satellites = [](int n) {
        std::string text = "<satellites>";
        for (int i = 0; i < n; ++i)
            text += "<sat name=\"S" + std::to_string(i) + "\" position=\"" + std::to_string(i) + "\"/>";
        return text + "</satellites>";
    };
    for (int n : {255, 256, 257, 100000}) {
        SCOPED_TRACE(n);
        const auto xml = read(satellites(n));
        EXPECT_TRUE(xml.error.empty());
        ASSERT_EQ(xml.satellites.size(), std::min<std::size_t>(std::size_t(n), 255));
        EXPECT_EQ(xml.satellites.back().name, "S254");
        EXPECT_EQ(xml.satelliteCount(), std::size_t(n));
        fx::Set loaded;
        loaded.satellites.resize(2);
        ByteImage dvbs = fx::buildDvbs(loaded), ant = fx::buildAntenna(loaded);
        const auto fields = importThroughFields({dvbs, ant}, xml, nullptr);
        EXPECT_EQ(fields.refusal, "The import adds " + std::to_string(n) + " satellites to the 2 loaded, which would make "
                                      + std::to_string(n + 2) + ", and DVBS.dat holds no more than 255. Nothing was changed.");
        const auto result = importSatellitesXml({dvbs, ant}, xml);
        if (n <= 255) {
            EXPECT_FALSE(result.refused());
            EXPECT_EQ(dvbs.u16(0), n);
            EXPECT_EQ(ant.u16(28), n);
        } else {
            EXPECT_EQ(result.refusal, "The import holds " + std::to_string(n)
                                          + " satellites, and DVBS.dat holds no more than 255. Nothing was changed.");
            EXPECT_EQ(refusalTitle(result), QStringLiteral("Kestrovan"));
            EXPECT_EQ(dvbs, fx::buildDvbs(loaded));
            EXPECT_EQ(ant, fx::buildAntenna(loaded));
        }
    }

    std::string dense = "<satellites><sat name=\"Full\" position=\"1\">";
    for (int i = 0; i < 256; ++i)
        dense += "<transponder frequency=\"" + std::to_string(10000000 + i) + "\"/>";
    dense += "</sat><sat name=\"Fuller\" position=\"2\">";
    for (int i = 0; i < 270; ++i)
        dense += "<transponder frequency=\"" + std::to_string(11000000 + i) + "\"/>";
    dense += "</sat><sat name=\"After\" position=\"3\"><transponder frequency=\"12000000\"/></sat></satellites>";
    const auto tps = read(dense);
    ASSERT_EQ(tps.satellites.size(), 3u);
    EXPECT_EQ(tps.satellites[0].transponders.size(), 255u);
    EXPECT_EQ(tps.satellites[0].transponders.back().frequency, 10000254);
    EXPECT_EQ(tps.satellites[1].transponders.size(), 255u);
    EXPECT_EQ(tps.satellites[2].transponders.size(), 1u);
    EXPECT_EQ(importNotes(tps), "A satellite holds no more than 255 transponders: only the first 255 of these were "
                                "imported.\r\n\r\nFull : 1 transponder left out\r\nFuller : 15 transponders left out");
}

// What is no satellite is skipped and counted in the import's message; a
// file left with none is refused and changes nothing.
TEST(SatellitesXml, ElementsThatAreNoSatelliteAreSkippedAndCounted)
{
    struct Case {
        const char *what;
        std::string body;
        std::vector<std::string> names; // the satellites taken
        std::string notes; // the import's message, or its refusal when none is taken
    };
    const std::string tp = R"(<transponder frequency="11000000"/>)";
    const Case cases[] = {
        {"a satellite without a position", "<satellites><sat name=\"A\" position=\"10\"/><sat name=\"NoPos\">" + tp
                                               + "</sat><sat name=\"B\" position=\"0\">" + tp + "</sat></satellites>",
         {"A", "B"}, "1 satellite element was skipped: an element without a position is no satellite."},
        {"an empty position", "<satellites><sat name=\"A\" position=\"\"/><sat name=\"B\" position=\" \"/>"
                              "<sat name=\"C\" position=\"-50\"/></satellites>",
         {"C"}, "2 satellite elements were skipped: an element without a position is no satellite."},
        {"a position of blanks beyond ASCII",
         "<satellites><sat name=\"A\" position=\"\xC2\xA0\xE3\x80\x80\xE2\x80\xA8\"/>"
         "<sat name=\"B\" position=\"\xF0\x9F\x98\x80\"/><sat name=\"C\" position=\"\xC2\xA0"
         "5\"/></satellites>",
         {"B", "C"}, "1 satellite element was skipped: an element without a position is no satellite."},
        {"another root", "<transponders><sat name=\"A\" position=\"10\">" + tp
                             + "</sat><sat name=\"B\" position=\"20\"/></transponders>",
         {}, "The file holds no satellite. Nothing was changed.\r\n\r\n2 satellite elements were skipped: the file's "
             "root element is <transponders>, not <satellites>."},
        {"a list inside another root", "<root><satellites><sat name=\"A\" position=\"10\"/></satellites></root>", {},
         "The file holds no satellite. Nothing was changed.\r\n\r\n1 satellite element was skipped: the file's root "
         "element is <root>, not <satellites>."},
        {"none left", "<satellites><sat name=\"A\"/></satellites>", {},
         "The file holds no satellite. Nothing was changed.\r\n\r\n1 satellite element was skipped: an element "
         "without a position is no satellite."},
        {"no element at all", "<satellites/>", {}, "The file holds no satellite. Nothing was changed."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto xml = read(c.body);
        ASSERT_TRUE(xml.error.empty()) << xml.error;
        std::vector<std::string> names;
        for (const auto &s : xml.satellites)
            names.push_back(s.name);
        EXPECT_EQ(names, c.names);
        fx::Set loaded;
        loaded.satellites.resize(1);
        ByteImage dvbs = fx::buildDvbs(loaded), ant = fx::buildAntenna(loaded);
        const auto result = importSatellitesXml({dvbs, ant}, xml);
        if (c.names.empty()) {
            EXPECT_EQ(result.refusal, c.notes);
            EXPECT_EQ(dvbs, fx::buildDvbs(loaded));
            EXPECT_EQ(ant, fx::buildAntenna(loaded));
            // The same through the edit fields.
            const auto fields = importThroughFields({dvbs, ant}, xml, nullptr);
            EXPECT_EQ(fields.refusal, c.notes);
            EXPECT_EQ(dvbs, fx::buildDvbs(loaded));
        } else {
            EXPECT_FALSE(result.refused());
            EXPECT_EQ(dvbs.u16(0), c.names.size());
            EXPECT_EQ(importNotes(xml), c.notes);
        }
    }
}

// A frequency is taken as its field takes a typed one, with the fraction
// dropped, and a symbol rate rounded; what follows the leading number is
// not read.
TEST(SatellitesXml, NumbersAreReadAsTypedOnesAre)
{
    const auto xml = read(R"(<satellites><sat name="A" position="1e3">
      <transponder frequency="11778.9" symbol_rate="27500.5" fec_inner="2.5"/>
      <transponder frequency="1e7" symbol_rate="27501.5" polarization=" 1"/>
      <transponder frequency="-0.5" symbol_rate="abc"/>
    </sat></satellites>)");
    ASSERT_EQ(xml.satellites.size(), 1u);
    EXPECT_EQ(xml.satellites[0].position, 1);
    const auto &t = xml.satellites[0].transponders;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].frequency, 11778);
    EXPECT_EQ(t[0].symbolRate, 27500);
    EXPECT_EQ(t[0].fec, 2);
    EXPECT_EQ(t[1].frequency, 1);
    EXPECT_EQ(t[1].symbolRate, 27502);
    EXPECT_EQ(t[1].polarization, 1);
    EXPECT_EQ(t[2].frequency, -1);
    EXPECT_EQ(t[2].symbolRate, 0);
    EXPECT_EQ(mapTransponder(t[2]).frequency, 0u);
}

// 52 satellites, one of them with 270 transponders: every satellite is
// imported, that one with its first 255, and one message names it.
TEST(SatellitesXml, ASatelliteOf270TranspondersAmong52IsCutAndTheRestImported)
{
    std::string text = "<satellites>";
    for (int s = 0; s < 52; ++s) {
        text += "<sat name=\"Sat " + std::to_string(s) + "\" position=\"" + std::to_string(10 * s - 200) + "\">";
        const int n = s == 19 ? 270 : 3;
        for (int t = 0; t < n; ++t)
            text += "<transponder frequency=\"" + std::to_string(10700000 + 1000 * t)
                  + "\" symbol_rate=\"27500000\" polarization=\"1\" fec_inner=\"3\" system=\"0\" modulation=\"1\"/>";
        text += "</sat>";
    }
    text += "</satellites>";
    const auto xml = read(text);
    ByteImage dvbs, ant;
    const auto result = importSatellitesXml({dvbs, ant}, xml);
    ASSERT_FALSE(result.refused()) << result.refusal;
    const auto tables = dvbs::parse(dvbs);
    EXPECT_TRUE(tables.problem.empty());
    ASSERT_EQ(tables.satellites.size(), 52u);
    EXPECT_EQ(antenna::parse(ant).records.size(), 52u);
    for (std::size_t s = 0; s < 52; ++s)
        EXPECT_EQ(tables.satellites[s].transponders.size(), s == 19 ? 255u : 3u) << s;
    EXPECT_EQ(tables.satellites[51].name, "Sat 51");
    EXPECT_EQ(importNotes(xml), "A satellite holds no more than 255 transponders: only the first 255 of these were "
                                "imported.\r\n\r\nSat 19 : 15 transponders left out");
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
    EXPECT_FALSE(result.refused());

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

TEST(ImportThroughFields, NeedsALoadedSatelliteAndIsRefusedWholeBeyond255)
{
    const auto one = read(R"(<satellites><sat name="A" position="1"/></satellites>)");
    fx::Set none;
    ByteImage dvbs = fx::buildDvbs(none), ant = fx::buildAntenna(none);
    FieldImportReport report;
    EXPECT_TRUE(importThroughFields({dvbs, ant}, one, &report).change.empty());
    EXPECT_EQ(report.satellites, 0);
    EXPECT_EQ(dvbs, fx::buildDvbs(none));

    // The loaded satellites and the file's together: 255 are taken, 256
    // refuse the whole file.
    std::string three = "<satellites>";
    for (int i = 0; i < 3; ++i)
        three += "<sat name=\"N" + std::to_string(i) + "\" position=\"1\"><transponder frequency=\"11000000\"/></sat>";
    three += "</satellites>";
    for (int loaded : {252, 253}) {
        SCOPED_TRACE(loaded);
        fx::Set full;
        full.satellites.resize(static_cast<std::size_t>(loaded));
        dvbs = fx::buildDvbs(full);
        ant = fx::buildAntenna(full);
        const auto result = importThroughFields({dvbs, ant}, read(three), &report);
        if (loaded == 252) {
            EXPECT_FALSE(result.refused());
            EXPECT_EQ(report.satellites, 3);
            EXPECT_EQ(dvbs.u16(0), 255);
            EXPECT_EQ(ant.u16(28), 255);
        } else {
            EXPECT_EQ(result.refusal, "The import adds 3 satellites to the 253 loaded, which would make 256, and "
                                      "DVBS.dat holds no more than 255. Nothing was changed.");
            EXPECT_EQ(dvbs, fx::buildDvbs(full));
            EXPECT_EQ(ant, fx::buildAntenna(full));
        }
    }
}

// A record the editors refuse refuses the whole file: nothing before it
// stays added.
TEST(ImportThroughFields, ARecordTheEditorsRefuseRefusesTheWholeFile)
{
    const auto xml = read(R"(<satellites>
  <sat name="Good" position="10"><transponder frequency="11000000" symbol_rate="27500000" fec_inner="3"/></sat>
  <sat name="Bad" position="20"><transponder frequency="3000000000" symbol_rate="27500000" fec_inner="3"/></sat>
</satellites>)");
    auto images = oneSatellite();
    const auto before = images;
    const auto result = importThroughFields({images.dvbs, images.ant}, xml, nullptr);
    EXPECT_EQ(result.refusal, "satellites.xml was not imported: the satellite Bad was refused.\r\n\r\nThe number in "
                              "\"Freq :\" does not fit its field: it must lie between 0 and 2147483647. Nothing was "
                              "changed.");
    EXPECT_TRUE(result.change.empty());
    EXPECT_EQ(images.dvbs, before.dvbs);
    EXPECT_EQ(images.ant, before.ant);
}

// The links are computed once, after the last record, and come out as
// after each single "Add Sat" and "Add TP".
TEST(ImportThroughFields, WritesTheBytesOfOneAddAfterAnother)
{
    std::string text = "<satellites>";
    for (int s = 0; s < 4; ++s) {
        text += "<sat name=\"S" + std::to_string(s) + "\" position=\"" + std::to_string(100 * s - 150) + "\">";
        for (int t = 0; t < s + 1; ++t)
            text += "<transponder frequency=\"" + std::to_string(11000000 + 1000 * t)
                  + "\" symbol_rate=\"27500000\" polarization=\"" + std::to_string(t % 4) + "\" fec_inner=\""
                  + std::to_string(t % 10) + "\" system=\"1\" modulation=\"2\"/>";
        text += "</sat>";
    }
    text += "</satellites>";
    const auto xml = read(text);
    auto images = oneSatellite();
    auto expected = images;
    ASSERT_FALSE(importThroughFields({images.dvbs, images.ant}, xml, nullptr).change.empty());
    // The same adds through the buttons' edits, one by one.
    for (const auto &xs : xml.satellites) {
        SatelliteEdit sat;
        sat.name = xs.name;
        const auto shown = dvbs::formatPosition(xs.position);
        sat.position = shown.degrees;
        sat.west = shown.west;
        sat.lnbFreq = "1";
        sat.power = 1;
        const auto added = addSatellite({expected.dvbs, expected.ant}, sat);
        ASSERT_FALSE(added.change.empty());
        for (const auto &xt : xs.transponders) {
            const auto m = mapTransponder(xt);
            TransponderEdit tp;
            tp.frequency = std::to_string(xt.frequency);
            tp.symbolRate = std::to_string(xt.symbolRate);
            tp.fec = static_cast<int>(xt.fec);
            tp.pol = m.pol;
            tp.system = 1;
            tp.modulation = 1;
            tp.satellitePosition = sat.position;
            tp.west = sat.west;
            ASSERT_FALSE(addTransponder({expected.dvbs, expected.ant}, added.change.satellite, tp).change.empty());
        }
    }
    EXPECT_EQ(images.dvbs, expected.dvbs);
    EXPECT_EQ(images.ant, expected.ant);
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
            const int pol = values[QStringLiteral("polarization")], fec = values[QStringLiteral("fec_inner")];
            const int sys = values[QStringLiteral("system")], mod = values[QStringLiteral("modulation")];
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
    EXPECT_EQ(importNotes(xml), "");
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
    const auto result = importThroughFields({images.dvbs, images.ant}, xml, &report);
    ASSERT_FALSE(result.change.empty());
    EXPECT_FALSE(result.refused()) << result.refusal;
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

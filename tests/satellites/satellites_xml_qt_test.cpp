// Every file reads as a plain QXmlStreamReader read of the whole file gives
// it: the same satellites, transponders, values and names, the same skipped
// elements and root, and a refusal where that read refuses; unless a bound
// of the reader's own refuses it, or that read is at fault.
#include "satellites_xml_testing.h"
#include "satellites/satellites_xml.h"
#include "tests/fixtures/fixture.h"
#include "text/name_text.h"

#include <QFile>
#include <QStringConverter>

#include <utility>

#include <gtest/gtest.h>

using namespace kestrovan;
using namespace kestrovan::satellites;
using kestrovan::satellites::test::differences;
using kestrovan::satellites::test::largestElementsWithReferences;
using kestrovan::satellites::test::numbered;
using kestrovan::satellites::test::readWithQt;
using kestrovan::satellites::test::repeated;
using kestrovan::satellites::test::transponderAttributeList;

namespace {

QByteArray list(const std::string &inside, const std::string &doctype = {})
{
    return QByteArray::fromStdString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype + "<satellites>\n"
                                     + inside + "\n</satellites>\n");
}

QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

QByteArray encoded(QStringConverter::Encoding encoding, const std::string &text, bool bom = false)
{
    return QStringEncoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default)
        .encode(QString::fromStdString(text));
}

const std::string kSat = "<sat name=\"A\" position=\"1\"/>";
const std::string kTp = "<transponder frequency=\"11000000\" symbol_rate=\"27500000\" polarization=\"1\"/>";

struct Case {
    const char *what;
    QByteArray file;
};

void expectSameAsQt(const Case &c)
{
    SCOPED_TRACE(c.what);
    const auto read = readSatellitesXml(c.file);
    const auto yardstick = readWithQt(c.file);
    EXPECT_EQ(differences(read, yardstick), "") << read.error;
}

TEST(SatellitesXmlAsQtReadsIt, FilesThatAreRead)
{
    const Case cases[] = {
        {"a plain list", list("<sat name=\"Astra\" flags=\"1\" position=\"192\">" + kTp + "</sat>")},
        {"attributes in any order, others passed over",
         list("<sat flags=\"0\" position=\"-50\" x=\"y\" name=\"W\"><transponder pilot=\"1\" modulation=\"2\" "
              "system=\"1\" fec_inner=\"3\" polarization=\"0\" symbol_rate=\"22000000\" frequency=\"10714000\" "
              "is_id=\"3\"/></sat>")},
        {"references in names", list("<sat name=\"A &amp; B &lt;&#233;&#x20AC;&#x1F600;&gt;&quot;&apos;\" position=\"1\"/>")},
        {"tabs and line breaks in values",
         list("<sat name=\"a\tb\nc&#9;d&#10;e\r\nf\" position=\"\t12\"><transponder frequency=\"\n11000000\" "
              "symbol_rate=\"&#9;27500\"/></sat>")},
        {"positions of white space only",
         list("<sat name=\"A\" position=\" \t \"/><sat name=\"B\" position=\"&#160;\"/><sat name=\"C\" "
              "position=\"&#x3000;\"/><sat name=\"D\" position=\"\"/><sat name=\"E\" position=\"x\"/>")},
        {"numbers as typed ones are read",
         list("<sat name=\"A\" position=\"+1e3\"><transponder frequency=\"99999999999999999999\" symbol_rate=\"-5.5\" "
              "polarization=\"0x10\" fec_inner=\"1.5\" system=\" 1\" modulation=\".5\" pilot=\"2,5\"/>"
              "<transponder frequency=\"11778.999\" symbol_rate=\"27500.5\" fec_inner=\"27501.5\"/></sat>")},
        {"default attributes of the DOCTYPE",
         list("<sat/><sat name=\"X\"/><sat position=\"3\"/>",
              "<!DOCTYPE satellites [<!ATTLIST sat position CDATA \"5\" name CDATA \"Default\">]>\n")},
        {"a position declared as a name token",
         list("<sat name=\"  a  b  \" position=\"  12  \"/>",
              "<!DOCTYPE satellites [<!ATTLIST sat position NMTOKEN #IMPLIED>]>\n")},
        {"namespaces", bytes("<satellites xmlns=\"urn:s\" xmlns:k=\"urn:k\"><k:sat position=\"1\" name=\"A\"/>"
                             "<sat k:position=\"2\" name=\"B\"/><sat position=\"3\" k:name=\"C\" name=\"D\">"
                             "<k:transponder frequency=\"1\" k:frequency=\"2\"/></sat></satellites>")},
        {"a root in a namespace", bytes("<k:satellites xmlns:k=\"urn:k\">" + kSat + "</k:satellites>")},
        {"namespaces of long names",
         bytes("<satellites xmlns=\"" + std::string(100000, 's') + "\" xmlns:k=\"" + std::string(100000, 'k') + "\">"
               + repeated(1000, "<x k:a=\"1\"/>") + "<k:sat k:position=\"2\" position=\"1\" name=\"A\"/></satellites>")},
        {"namespaces declared by default attributes",
         list("<sat p:position=\"7\" name=\"A\"/>", "<!DOCTYPE satellites [<!ATTLIST sat xmlns:p CDATA \"urn:p\">]>\n")},
        {"entities as constants",
         list("<sat name=\"&n; &n;\" position=\"&p;\"><transponder frequency=\"&f;000\" polarization=\"&H;\"/></sat>",
              "<!DOCTYPE satellites [<!ENTITY n \"Hot Bird\"><!ENTITY p \"130\"><!ENTITY f \"11200\">"
              "<!ENTITY H \"0\">]>\n")},
        {"an entity holding elements",
         list("&two;", "<!DOCTYPE satellites [<!ENTITY two '<sat name=\"A\" position=\"1\"/><sat name=\"B\" "
                       "position=\"2\">" + kTp + "</sat>'>]>\n")},
        {"entities within entities and character references in them",
         list("<sat name=\"&outer;\" position=\"1\">&outer;</sat>",
              "<!DOCTYPE satellites [<!ENTITY inner \"in&#38;amp;ner&#62;\"><!ENTITY outer \"[&inner;|&amp;]\">]>\n")},
        {"parameter entities declaring entities",
         list("<sat name=\"&e;\" position=\"1\"/>",
              "<!DOCTYPE satellites [<!ENTITY % decl '<!ENTITY e \"by a parameter entity\">'>%decl;]>\n")},
        {"an external subset and an undeclared entity in text",
         list("<sat name=\"A\" position=\"1\">&undeclared;</sat>", "<!DOCTYPE satellites SYSTEM \"satellites.dtd\">\n")},
        {"an external parameter entity, and declarations after it",
         list("<sat name=\"A\" position=\"1\"/>", "<!DOCTYPE satellites [<!ENTITY % ext SYSTEM \"x.dtd\">%ext;"
                                                  "<!ATTLIST sat name CDATA \"Unread\">]>\n")},
        {"standalone", bytes("<?xml version='1.0' encoding='UTF-8' standalone='yes'?><!DOCTYPE satellites "
                             "[<!ENTITY e 'E'>]><satellites><sat name='&e;' position='1'/></satellites>")},
        {"comments, instructions and CDATA everywhere",
         bytes("<!-- a --><?pi x?>\n<satellites><!----><sat name=\"A\" position=\"1\"><![CDATA[<sat name=\"B\" "
               "position=\"2\"/>]]]]><?pi?><!-- <transponder/> -->" + kTp + "</sat></satellites><!-- b --><?pi y?>\n")},
        {"another root", bytes("<lamedb>" + kSat + "</lamedb>")},
        {"a list inside another root", bytes("<root><satellites>" + kSat + "</satellites></root>")},
        {"satellites and transponders nested oddly",
         list("<sat name=\"A\" position=\"1\"><sat name=\"B\" position=\"2\">" + kTp + "</sat>" + kTp + "</sat>"
              + kTp + "<x>" + kSat + "</x><sat name=\"C\" position=\"3\"><x>" + kTp + "</x></sat>")},
        {"a satellite of 256 transponders and one without a position",
         list("<sat name=\"Full\" position=\"1\">" + repeated(256, kTp) + "</sat><sat name=\"None\">" + kTp + "</sat>")},
        {"long and foreign names",
         list("<sat name=\"" + std::string(300, 'n') + "\" position=\"1\"/><sat name=\"T\xC3\xBCrksat \xE2\x82\xAC "
              "\xE2\x98\x83 \xF0\x9F\x98\x80 " + repeated(30, "\xD0\x96") + "\" position=\"2\"/>"
              "<sat name=\"" + repeated(100, "\xF0\x9F\x98\x80") + "\" position=\"3\"/>")},
        {"a UTF-8 byte order mark", bytes("\xEF\xBB\xBF<satellites>" + kSat + "</satellites>")},
        {"UTF-16 with a byte order mark",
         encoded(QStringConverter::Utf16LE, "<?xml version=\"1.0\" encoding=\"UTF-16\"?><satellites>" + kSat
                                                + "</satellites>", true)},
        {"UTF-16 BE without one", encoded(QStringConverter::Utf16BE, "<satellites>" + kSat + "</satellites>")},
        {"UTF-32", encoded(QStringConverter::Utf32LE, "<satellites>" + kSat + "</satellites>")},
        {"Latin-1 by another name",
         bytes("<?xml version=\"1.0\" encoding=\"latin1\"?><satellites><sat name=\"Caf\xE9\" position=\"1\"/></satellites>")},
        {"windows-1252", bytes("<?xml version=\"1.0\" encoding=\"windows-1252\"?><satellites><sat name=\"\x80 \x81 "
                               "\x9F\" position=\"1\"/></satellites>")},
        {"an entity just within the expansion limit",
         list("<sat name=\"&e;\" position=\"1\">&e;</sat>",
              "<!DOCTYPE satellites [<!ENTITY e '" + std::string(4099, 'x') + "'>]>\n")},
        {"entities within entities just within the expansion limit",
         list("<sat name=\"&f;\" position=\"1\"/>", "<!DOCTYPE satellites [<!ENTITY e '" + std::string(2045, 'x')
                                                     + "'><!ENTITY f '&e;&e;'>]>\n")},
    };
    for (const auto &c : cases) {
        expectSameAsQt(c);
        EXPECT_EQ(readSatellitesXml(c.file).error, "") << c.what;
    }
}

TEST(SatellitesXmlAsQtReadsIt, FilesThatAreRefused)
{
    const Case cases[] = {
        {"an empty file", bytes("")},
        {"only a comment", bytes("<!-- nothing -->")},
        {"text after the list", bytes("<satellites>" + kSat + "</satellites>text")},
        {"a second root", bytes("<satellites>" + kSat + "</satellites><satellites/>")},
        {"an unclosed list", bytes("<satellites>" + kSat)},
        {"mismatched tags", bytes("<satellites><sat name=\"A\" position=\"1\"></satellites></sat>")},
        {"a repeated attribute", list("<sat name=\"A\" position=\"1\" position=\"2\"/>")},
        {"an undeclared entity", list("<sat name=\"A &bogus;\" position=\"1\"/>")},
        {"an undeclared entity in text", list("<sat name=\"A\" position=\"1\">&bogus;</sat>")},
        {"an entity that refers to itself",
         list("<sat name=\"&a;\" position=\"1\"/>", "<!DOCTYPE satellites [<!ENTITY a '&b;'><!ENTITY b '&a;'>]>\n")},
        {"a reference to an unparsed entity",
         list("<sat name=\"A\" position=\"1\">&u;</sat>",
              "<!DOCTYPE satellites [<!NOTATION n SYSTEM 'n'><!ENTITY u SYSTEM 'u.bin' NDATA n>]>\n")},
        {"an external entity in an attribute",
         list("<sat name=\"&x;\" position=\"1\"/>", "<!DOCTYPE satellites [<!ENTITY x SYSTEM 'x.txt'>]>\n")},
        {"standalone with an undeclared entity",
         bytes("<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE satellites SYSTEM \"s.dtd\"><satellites>"
               "<sat name=\"&e;\" position=\"1\"/></satellites>")},
        {"']]>' in text", list("<sat name=\"A\" position=\"1\">]]></sat>")},
        {"'--' in a comment", list("<!-- a -- b -->" + kSat)},
        {"a '<' in a value", list("<sat name=\"a<b\" position=\"1\"/>")},
        {"an unquoted value", list("<sat name=A position=\"1\"/>")},
        {"an XML declaration after the start", bytes(" <?xml version=\"1.0\"?><satellites/>")},
        {"XML 1.1", bytes("<?xml version=\"1.1\"?><satellites>" + kSat + "</satellites>")},
        {"an encoding no decoder knows", bytes("<?xml version=\"1.0\" encoding=\"x-none\"?><satellites/>")},
        {"an encoding that is no name", bytes("<?xml version=\"1.0\" encoding=\"8bit\"?><satellites/>")},
        {"bytes that are no UTF-8", list("<sat name=\"\xFF\" position=\"1\"/>")},
        {"a NUL", bytes(std::string("<satellites>\0</satellites>", 26))},
        {"a reference to a NUL", list("<sat name=\"&#0;\" position=\"1\"/>")},
        {"an element name no name", list("<1sat name=\"A\" position=\"1\"/>")},
        {"an entity past the expansion limit in a name",
         list("<sat name=\"&e;\" position=\"1\"/>", "<!DOCTYPE satellites [<!ENTITY e '" + std::string(4100, 'x')
                                                     + "'>]>\n")},
        {"entities within entities past the expansion limit",
         list("<sat name=\"A\" position=\"1\">&f;</sat>", "<!DOCTYPE satellites [<!ENTITY e '" + std::string(2050, 'x')
                                                           + "'><!ENTITY f '&e;&e;'>]>\n")},
        {"a second byte order mark", bytes("\xEF\xBB\xBF\xEF\xBB\xBF<satellites/>")},
        {"a UTF-8 byte order mark and ISO-8859-1 declared",
         bytes("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<satellites>\n" + kSat + "\n</satellites>\n")},
        {"a UTF-8 byte order mark and windows-1252 declared",
         bytes("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<satellites>\n" + kSat + "\n</satellites>\n")},
        {"UTF-16 declaring ISO-8859-1",
         encoded(QStringConverter::Utf16LE, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><satellites>" + kSat
                                                + "</satellites>", true)},
    };
    for (const auto &c : cases) {
        expectSameAsQt(c);
        const auto read = readSatellitesXml(c.file);
        EXPECT_EQ(read.error.rfind("satellites.xml could not be read: ", 0), 0u) << c.what << ": " << read.error;
    }
}

// A list may be written in UTF-8 or UTF-16, in ISO-8859-1 by any of its
// names, or in another encoding it declares that Qt decodes, single-byte or
// not: its names are read as the plain read decodes them, a character
// without a byte of the receiver's text as '?'.
TEST(SatellitesXmlAsQtReadsIt, EveryEncodingAListMayBeWrittenIn)
{
    struct Written {
        const char *encoding; // the encoder's
        const char *declared; // in the XML declaration, if any
        bool bom;
        const char16_t *name;
    };
    const Written cases[] = {
        {"UTF-8", "UTF-8", false, u"T\u00FCrksat \u20AC \u2603 \U0001F600"},
        {"UTF-8", nullptr, true, u"T\u00FCrksat \u20AC"},
        {"UTF-16LE", "UTF-16", true, u"T\u00FCrksat \u20AC \u2603 \U0001F600"},
        {"UTF-16BE", "UTF-16", true, u"T\u00FCrksat \u20AC"},
        {"UTF-16LE", nullptr, true, u"T\u00FCrksat \u20AC"},
        {"ISO-8859-1", "ISO-8859-1", false, u"Caf\u00E9 \u00D8\u00FF"},
        {"ISO-8859-1", "iso-8859-1", false, u"Caf\u00E9"},
        {"ISO-8859-1", "latin1", false, u"Caf\u00E9"},
        {"ISO-8859-1", "ISO_8859-1", false, u"Caf\u00E9"},
        {"ISO-8859-1", "ISO8859-1", false, u"Caf\u00E9"},
        {"ISO-8859-1", "l1", false, u"Caf\u00E9"},
        {"ISO-8859-1", "IBM819", false, u"Caf\u00E9"},
        {"ISO-8859-1", "CP819", false, u"Caf\u00E9"},
        {"ISO-8859-1", "iso-ir-100", false, u"Caf\u00E9"},
        {"ISO-8859-1", "csISOLatin1", false, u"Caf\u00E9"},
        {"windows-1252", "windows-1252", false, u"Caf\u00E9 \u20AC \u201EQuote\u201C \u0152"},
        {"windows-1252", "cp1252", false, u"Caf\u00E9 \u20AC"},
        {"ISO-8859-2", "ISO-8859-2", false, u"\u0141\u00F3d\u017A \u015Al\u0105sk"},
        {"ISO-8859-7", "ISO-8859-7", false, u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1"},
        {"ISO-8859-9", "ISO-8859-9", false, u"T\u00FCrksat \u0130\u011F\u015F"},
        {"ISO-8859-15", "ISO-8859-15", false, u"\u20AC \u0152 \u0160 \u017D"},
        {"windows-1250", "windows-1250", false, u"\u010Ce\u0161tina \u0141\u00F3d\u017A"},
        {"windows-1251", "windows-1251", false, u"\u0420\u043E\u0441\u0441\u0438\u044F"},
        {"KOI8-R", "KOI8-R", false, u"\u0420\u043E\u0441\u0441\u0438\u044F"},
        // Encodings Qt decodes without a name of its own for them.
        {"windows-874", "windows-874", false, u"Thaicom 6 (78.5E) \u0E44\u0E17\u0E22\u0E04\u0E21"},
        {"TIS-620", "TIS-620", false, u"Thaicom 6 (78.5E)"},
        {"ISO-8859-11", "ISO-8859-11", false, u"Thaicom 8 \u0E44\u0E17\u0E22"},
        {"cp949", "cp949", false, u"Koreasat 5 \uBB34\uAD81\uD654"},
        {"cp950", "cp950", false, u"ChinaSat 6A \u4E2D\u661F"},
        {"EUC-TW", "EUC-TW", false, u"ChinaSat 9 \u4E2D\u661F"},
        {"cp737", "cp737", false, u"Hellas Sat 3 \u0395\u03BB\u03BB\u03AC\u03C2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " declared as " + (c.declared ? c.declared : "nothing"));
        const QString name = QString::fromUtf16(c.name);
        const QString text = (c.declared ? QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n")
                                               .arg(QString::fromLatin1(c.declared))
                                         : QString())
                           + QStringLiteral("<satellites>\n<sat name=\"%1\" position=\"1\"><transponder "
                                            "frequency=\"11000000\"/></sat>\n</satellites>\n")
                                 .arg(name);
        QStringEncoder encoder(c.encoding, c.bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        ASSERT_TRUE(encoder.isValid());
        const QByteArray file = encoder.encode(text);
        ASSERT_FALSE(encoder.hasError());
        const auto read = readSatellitesXml(file);
        ASSERT_EQ(read.error, "");
        ASSERT_EQ(read.satellites.size(), 1u);
        EXPECT_EQ(read.satellites[0].name, nameBytes(name));
        EXPECT_EQ(read.satellites[0].transponders.size(), 1u);
        EXPECT_EQ(differences(read, readWithQt(file)), "");
    }
}

// The real list and the largest a receiver could take read as the plain
// read reads them.
TEST(SatellitesXmlAsQtReadsIt, TheRealListAndTheLargestMadeUpOne)
{
    const QByteArray largest = QByteArray::fromStdString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<satellites>\n"
                                                         + fixture::satelliteElements(254, 255) + "</satellites>\n");
    const auto read = readSatellitesXml(largest);
    EXPECT_EQ(read.satellites.size(), 254u);
    EXPECT_EQ(differences(read, readWithQt(largest)), "");

    QFile real(QStringLiteral(KESTROVAN_TESTDATA "/satellites-xml/satellites.xml"));
    if (!real.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no " KESTROVAN_TESTDATA "/satellites-xml/satellites.xml here";
    const QByteArray file = real.readAll();
    const auto realRead = readSatellitesXml(file);
    EXPECT_EQ(realRead.satellites.size(), 212u);
    EXPECT_EQ(differences(realRead, readWithQt(file)), "");
}

// The largest list whose DOCTYPE declares the attributes of its
// transponders and satellites, some or all of them of another type than
// CDATA, a few with defaults, is read whole as the plain read reads it;
// and so is the one whose polarisations are references, which the parser
// normalizes.
TEST(SatellitesXmlAsQtReadsIt, TheLargestListWithAnAttributeListOfItsTransponders)
{
    const std::string constants = "<!ENTITY H \"0\"><!ENTITY V \"1\">\n";
    const Case cases[] = {
        {"nine of them enumerations",
         list(fixture::satelliteElements(254, 255), "<!DOCTYPE satellites [\n" + transponderAttributeList(false) + "]>\n")},
        {"every one of another type",
         list(fixture::satelliteElements(254, 255), "<!DOCTYPE satellites [\n" + transponderAttributeList(true) + "]>\n")},
        {"every one of another type, the polarisations references",
         list(largestElementsWithReferences(),
              "<!DOCTYPE satellites [\n" + constants + transponderAttributeList(true) + "]>\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = readSatellitesXml(c.file);
        EXPECT_EQ(read.error, "");
        ASSERT_EQ(read.satelliteCount(), 254u);
        EXPECT_EQ(read.satellites[253].transponders.size(), 255u);
        EXPECT_EQ(read.satellites[253].transponders[1].polarization, 1);
        EXPECT_EQ(read.satellites[253].transponders[1].pilot, 2); // a default
        EXPECT_EQ(differences(read, readWithQt(c.file)), "");
    }
}

// A list in a single-byte or Japanese encoding whose letters beyond ASCII
// take three bytes each in the UTF-8 the parser is given: a comment of 7
// million of them, 7 MB in the file and 21 MB given to the parser, before
// the satellites, is read whole as the plain read reads it.
TEST(SatellitesXmlAsQtReadsIt, ALongCommentOfLettersBeyondAscii)
{
    const std::pair<const char *, char> cases[] = {
        {"windows-1252", '\x97'}, // an em dash
        {"TIS-620", '\xA1'},      // a Thai letter
        {"Shift_JIS", '\xB1'},    // a half-width katakana
    };
    for (const auto &[encoding, letter] : cases) {
        SCOPED_TRACE(encoding);
        const QByteArray file = bytes("<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>\n<!--"
                                      + std::string(7000000, letter) + "-->\n<satellites><sat name=\"A\" "
                                      + "position=\"1\">" + kTp + "</sat><sat name=\"B\" position=\"2\"/><sat "
                                      + "name=\"C\" position=\"3\"/></satellites>\n");
        const auto read = readSatellitesXml(file);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.satelliteCount(), 3u);
        EXPECT_EQ(differences(read, readWithQt(file)), "");
    }
}

// One attribute value of megabytes, which the parser holds whole while it
// reads it, is read whole as the plain read reads it: a name of em dashes
// in windows-1252 and one of 'e' with an acute accent in ISO-8859-1, each
// twice or three times as long in UTF-8, and a position of millions of
// spaces before its number.
TEST(SatellitesXmlAsQtReadsIt, OneLongAttributeValue)
{
    const auto declared = [](const char *encoding, const std::string &sat) {
        return bytes("<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>\n<satellites>\n" + sat
                     + "\n<sat name=\"B\" position=\"2\"/>\n</satellites>\n");
    };
    const Case cases[] = {
        {"a name of 2,800,000 em dashes in windows-1252",
         declared("windows-1252", "<sat name=\"" + std::string(2800000, '\x97') + "\" position=\"1\">" + kTp + "</sat>")},
        {"a name of 4,200,000 e-acute in ISO-8859-1",
         declared("ISO-8859-1", "<sat name=\"" + std::string(4200000, '\xE9') + "\" position=\"1\">" + kTp + "</sat>")},
        {"a position of 8,400,000 spaces and then 192",
         declared("UTF-8", "<sat name=\"A\" position=\"" + std::string(8400000, ' ') + "192\">" + kTp + "</sat>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = readSatellitesXml(c.file);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.satelliteCount(), 2u);
        EXPECT_EQ(differences(read, readWithQt(c.file)), "");
    }
}

// Where the two part: a bound of the reader's own refuses the file, or the
// plain read is at fault. Each file is read or refused as the comment says,
// and the plain read does otherwise.
TEST(SatellitesXmlAsQtReadsIt, WhereABoundRefusesOrThePlainReadIsAtFault)
{
    struct Difference {
        const char *what;
        QByteArray file;
        std::string error; // the reader's refusal, or empty where it reads the file
        std::string name;  // then the first satellite's name
    };
    const std::string nested = repeated(70, "<a>") + kSat + repeated(70, "</a>");
    const std::string entities = numbered(1001, "<!ENTITY e", " 'x'>\n");
    QByteArray surrogate = encoded(QStringConverter::Utf16LE, "<satellites><sat name=\"?\" position=\"1\"/></satellites>", true);
    surrogate.replace(QByteArray("?\0", 2), QByteArray("\x00\xD8", 2));
    const Difference cases[] = {
        // Bounds: elements nested deeper than any list, and more names of
        // elements, entities declared, declared attributes gone over, or
        // text added by entities than any list needs.
        {"elements nested 71 deep", list(nested),
         "satellites.xml could not be read: its elements nest more than 64 deep, deeper than any satellite list needs "
         "(line 3, column 190).", ""},
        {"1001 names of elements", list(numbered(1000, "<e", "/>") + kSat),
         "satellites.xml could not be read: it names more than 1000 elements, more than any satellite list needs "
         "(line 3, column 6884).", ""},
        {"1001 entities declared", list(kSat, "<!DOCTYPE satellites [\n" + entities + "]>\n"),
         "satellites.xml could not be read: its DOCTYPE declares more than 1000 entities, more than any satellite list "
         "needs (line 1003, column 16).", ""},
        {"a million attributes added by defaults",
         list(repeated(100001, "<x/>"), "<!DOCTYPE satellites [<!ATTLIST x" + numbered(10, " a", " CDATA '1'") + ">]>\n"),
         "satellites.xml could not be read: its DOCTYPE adds more than 1000000 attributes to its tags, more than any "
         "satellite list needs (line 4, column 400001).",
         ""},
        {"attributes declared gone over more than 8 million times",
         list(repeated(2000, "<x/>"), "<!DOCTYPE satellites [<!ATTLIST x" + numbered(5000, " a", " CDATA #IMPLIED") + ">]>\n"),
         "satellites.xml could not be read: its DOCTYPE declares more attributes for its tags than any satellite list "
         "needs (line 4, column 6397).",
         ""},
        {"entities adding a third to 1 MiB",
         list("<sat name=\"A\" position=\"1\">" + repeated(400000, "&e;") + "</sat>",
              "<!DOCTYPE satellites [<!ENTITY e 'x'>]>\n"),
         "satellites.xml could not be read: its entities add more text than any satellite list needs (line 4, column "
         "786370).",
         ""},
        // The plain read refuses a reference to an entity that expands past
        // its limit; the reader refuses the DOCTYPE that declares one.
        {"an unused entity past the expansion limit",
         list(kSat, "<!DOCTYPE satellites [<!ENTITY e '" + std::string(4100, 'x') + "'>]>\n"),
         "satellites.xml could not be read: the entity \"e\" declared on line 2 expands to more than 4096 characters, "
         "more than any satellite list needs (line 2, column 4138).", ""},
        // The plain read takes a character reference that an entity's text
        // holds in an attribute value for a reference to an entity named
        // "#60", where XML reads the character.
        {"a character reference in an entity's text",
         list("<sat name=\"&lt2;\" position=\"1\"/>", "<!DOCTYPE satellites [<!ENTITY lt2 '&#38;#60;'>]>\n"), "", "<"},
        // An entity that the external subset, which neither reads, would
        // declare: the plain read keeps the reference's own text in the
        // value, as if it were text; the reader reads the value without it.
        {"an undeclared entity in a value under an external subset",
         list("<sat name=\"A &e; B\" position=\"&p;1\"/>", "<!DOCTYPE satellites SYSTEM \"satellites.dtd\">\n"), "",
         "A  B"},
        // The plain read takes a NUL, or a character no name may hold, for
        // part of an attribute's name, and passes over a file cut within
        // its last character.
        {"a NUL in the name of an attribute", list(std::string("<sat name=\"A\" position=\"1\" x\0y=\"2\"/>", 36)),
         "satellites.xml could not be read: not well-formed (invalid token) (line 3, column 29).", ""},
        {"a '`' in the name of an attribute", list("<sat name=\"A\" position=\"1\" x`y=\"2\"/>"),
         "satellites.xml could not be read: not well-formed (invalid token) (line 3, column 29).", ""},
        {"a file cut within its last character", list(kSat) + "\xC3",
         "satellites.xml could not be read: partial character (line 5, column 1).", ""},
        // A reference to a parameter entity that the DOCTYPE does not
        // declare is no fault of XML where the DOCTYPE refers to parameter
        // entities (a reader that reads no external entity may skip it, and
        // the declarations after it); the plain read refuses the file.
        {"an undeclared parameter entity",
         list(kSat, "<!DOCTYPE satellites [%undeclared;<!ATTLIST sat name CDATA \"Unread\">]>\n"), "", "A"},
        // The plain read takes bytes that its decoder could not decode, or
        // a surrogate of no pair, for text.
        {"bytes that are no text in the declared encoding",
         bytes("<?xml version=\"1.0\" encoding=\"ISO-8859-7\"?>\n<satellites>\n<sat name=\"A\xFF\" position=\"1\"/>"
               "</satellites>"),
         "satellites.xml could not be read: it holds bytes that are no text in the encoding \"ISO-8859-7\" (line 3, "
         "column 13).", ""},
        // The plain read takes the last of the encodings a declaration
        // names, where XML allows it one.
        {"two encodings declared",
         bytes("<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"ISO-8859-1\"?><satellites>" + kSat + "</satellites>"),
         "satellites.xml could not be read: its XML declaration names more than one encoding (line 1, column 38).", ""},
        {"a surrogate of no pair in UTF-16", surrogate,
         "satellites.xml could not be read: it holds bytes that are no text in the encoding \"UTF-16LE\" (line 1, "
         "column 24).",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = readSatellitesXml(c.file);
        EXPECT_EQ(read.error, c.error);
        if (c.error.empty()) {
            ASSERT_EQ(read.satellites.size(), 1u);
            EXPECT_EQ(read.satellites[0].name, c.name);
        }
        EXPECT_NE(differences(read, readWithQt(c.file)), "");
    }
}

// Names are read as written, without namespaces: an element by its name
// after any prefix, an attribute by its whole name, and no prefix looked
// up, so that a namespace's name costs nothing however long it is. A file
// that breaks only the rules of namespaces is read; the plain read refuses
// it.
TEST(SatellitesXmlAsQtReadsIt, WhereOnlyTheRulesOfNamespacesAreBroken)
{
    const Case cases[] = {
        {"an undeclared prefix", list("<p:sat name=\"A\" position=\"1\"/>")},
        {"an undeclared prefix of an attribute", list("<sat p:name=\"B\" name=\"A\" position=\"1\"/>")},
        {"a prefix undeclared", list("<sat xmlns:p=\"\" name=\"A\" position=\"1\"/>")},
        {"a repeated attribute by namespace",
         list("<sat xmlns:p=\"urn:x\" xmlns:q=\"urn:x\" p:a=\"1\" q:a=\"2\" name=\"A\" position=\"1\"/>")},
        {"the prefix xml bound to another namespace", list("<sat xmlns:xml=\"urn:x\" name=\"A\" position=\"1\"/>")},
        {"the prefix xmlns declared", list("<sat xmlns:xmlns=\"urn:x\" name=\"A\" position=\"1\"/>")},
        {"an attribute's name of two colons", list("<sat a:b:c=\"1\" name=\"A\" position=\"1\"/>")},
        {"an element's name of two colons, and one that starts with a colon", list("<a:b:c/><:d/>" + kSat)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = readSatellitesXml(c.file);
        EXPECT_EQ(read.error, "");
        ASSERT_EQ(read.satellites.size(), 1u);
        EXPECT_EQ(read.satellites[0].name, "A");
        EXPECT_EQ(read.satellites[0].position, 1);
        EXPECT_NE(readWithQt(c.file).error, "");
    }
}

} // namespace

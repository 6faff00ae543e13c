// The satellite page's edits on the largest files, each beside the bare read
// of the same DVBS.dat in the same run: adding and deleting a transponder
// with the link pass and the refresh of the satellite and transponder lists,
// in the window with the whole maximal set open and on the page alone with
// a DVBS.dat of 255 satellites of 255 transponders each. And the two imports
// of the real satellites.xml into both images, whole and through the edit
// fields ("Import OLD"), beside an XML reader merely reading the same file;
// the reader on the largest list beside that XML reader, on a file of one
// endless tag, a UTF-16 file of long tags, the largest list commented out,
// the refusal of endlessly nested tags and of a DOCTYPE of half a million
// entities, and every crafted shape through the reader and both imports
// with the memory it takes, namespaces of long names on many elements and
// attributes, an XML declaration naming an encoding 320,000 times,
// attributes declared by the ten thousand for tags a file repeats or
// entities make, satellites made by entities, an undecodable byte, 7.7 MB
// of the shortest tags, an entity of 200,000 '&' made through parameter
// entities, elements declared by the thousand under names that share one
// bucket of a table whose seed anyone can compute, the largest list with an
// attribute list of its transponders, tags of a few names in turn and tags
// of a name each, and attributes of names of their own, in one tag or in
// many, as many as the parser may hold and more, among them; and lists
// the parser holds megabytes of whole, a comment of letters beyond ASCII
// in single-byte and Japanese encodings and a value of millions of
// characters.
// And the reading of a KingOfSat page of bare CRs beside a page of
// transponder lines.
#include "core/settings_set.h"
#include "link/file_set.h"
#include "satellites/kingofsat.h"
#include "satellites/satellite_edits.h"
#include "satellites/satellites_xml.h"
#include "bench/maximal_set.h"
#include "tests/fixtures/fixture.h"
#include "tests/satellites/satellites_xml_testing.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/satellites/satellite_page.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

using namespace kestrovan;
using satellites::test::entityOfAmpersands;
using satellites::test::namespaces;
using satellites::test::numbered;
using satellites::test::repeated;
using satellites::test::transponderAttributeList;

namespace {

using bench::maximalFolder;

// 255 satellites of 255 transponders: more than a receiver holds.
fixture::Set dense()
{
    fixture::Set set;
    set.satellites.resize(255);
    for (std::size_t s = 0; s < set.satellites.size(); ++s) {
        auto &sat = set.satellites[s];
        sat.name = "Satellite " + std::to_string(s);
        sat.transponders.resize(255);
        for (std::size_t t = 0; t < sat.transponders.size(); ++t)
            sat.transponders[t].frequency = 10700000 + 1000 * static_cast<std::int32_t>(t);
    }
    return set;
}

void BM_BareReadDvbs(benchmark::State &state)
{
    const QString path = QDir(maximalFolder()).filePath(QStringLiteral("DVBS.dat"));
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll().size());
    }
}
BENCHMARK(BM_BareReadDvbs)->Unit(benchmark::kMicrosecond);

// A prompter that answers nothing: the edits ask nothing.
class SilentPrompter : public Prompter {
public:
    void message(QWidget *, Icon, const QString &, const QString &) override {}
    bool confirm(QWidget *, const QString &, const QString &) override { return false; }
    int choose(QWidget *, Icon, const QString &, const QString &, const QStringList &) override { return -1; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<QColor> color(QWidget *, const QColor &) override { return std::nullopt; }
};

satellites::TransponderEdit transponder()
{
    satellites::TransponderEdit t;
    t.frequency = "11727000";
    t.symbolRate = "27500000";
    t.satellitePosition = "19.2";
    return t;
}

// The edit alone on the images: the insert or cut and the link pass.
void BM_EditOnly(benchmark::State &state)
{
    const auto set = dense();
    ByteImage dvbs = fixture::buildDvbs(set);
    ByteImage ant = fixture::buildAntenna(set);
    const auto edit = transponder();
    for (auto _ : state) {
        satellites::addTransponder({dvbs, ant}, 128, edit);
        satellites::deleteTransponder({dvbs, ant}, 128, 0);
    }
    state.SetLabel("add + delete, 255 x 255");
    state.counters["DVBS_KiB"] = static_cast<double>(dvbs.size()) / 1024;
}
BENCHMARK(BM_EditOnly)->Unit(benchmark::kMillisecond);

// One add or one delete through the page's button, with the document's
// copy, the parse of both files and the refresh of every list that listens.
void pageEdit(benchmark::State &state, SatellitePage &page, bool add)
{
    page.selectSatellite(128);
    for (auto _ : state) {
        if (add) {
            page.addTransponder();
            state.PauseTiming();
            page.deleteTransponder();
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            page.addTransponder();
            state.ResumeTiming();
            page.deleteTransponder();
        }
    }
}

void BM_PageEditInWindowMaximal(benchmark::State &state)
{
    static MainWindow *window = [] {
        auto *w = new MainWindow(std::make_unique<SilentPrompter>());
        w->show();
        w->loadFolder(maximalFolder(), maximalFolder());
        QApplication::processEvents();
        return w;
    }();
    auto &page = *window->satellitePage();
    page.findChild<QLineEdit *>(ids::tpFrequency)->setText(QStringLiteral("11727000"));
    pageEdit(state, page, state.range(0) == 1);
    state.SetLabel(state.range(0) == 1 ? "Add TP" : "Del TP");
}
BENCHMARK(BM_PageEditInWindowMaximal)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PageEditDense(benchmark::State &state)
{
    static Document document;
    static SilentPrompter prompter;
    static SatellitePage *page = [] {
        const auto set = dense();
        document.replaceSatelliteFiles(fixture::buildDvbs(set), fixture::buildAntenna(set));
        auto *p = new SatellitePage(document, prompter);
        p->show();
        return p;
    }();
    page->findChild<QLineEdit *>(ids::tpFrequency)->setText(QStringLiteral("11727000"));
    pageEdit(state, *page, state.range(0) == 1);
    state.SetLabel(state.range(0) == 1 ? "Add TP, 255 x 255" : "Del TP, 255 x 255");
}
BENCHMARK(BM_PageEditDense)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

const QString kSatellitesXml = QStringLiteral(KESTROVAN_TESTDATA "/satellites-xml/satellites.xml");

QByteArray readXml()
{
    QFile f(kSatellitesXml);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The largest list a receiver could take: 254 satellites of 255
// transponders each, shaped as the real file (about 7.7 MB).
const QByteArray &maximalXml()
{
    static const QByteArray file = QByteArray::fromStdString(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<satellites>\n" + fixture::satelliteElements(254, 255)
        + "</satellites>\n");
    return file;
}

// The real file (0) or the maximal one (1) read and every token of it
// visited, nothing kept.
void BM_XmlReaderOnly(benchmark::State &state)
{
    const bool maximal = state.range(0) == 1;
    if (!maximal && !QFile::exists(kSatellitesXml)) {
        state.SkipWithError("no satellites.xml in the test data");
        return;
    }
    for (auto _ : state) {
        QXmlStreamReader reader(maximal ? maximalXml() : readXml());
        std::size_t tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetLabel(maximal ? "254 x 255, made up" : "the real file");
}
BENCHMARK(BM_XmlReaderOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A file read into satellites by the import's reader, again and again.
void readOnly(benchmark::State &state, const QByteArray &file)
{
    std::size_t satellites = 0;
    bool refused = false;
    for (auto _ : state) {
        const auto xml = satellites::readSatellitesXml(file);
        satellites = xml.satelliteCount();
        refused = !xml.error.empty();
        benchmark::DoNotOptimize(xml.error.size());
    }
    state.counters["satellites"] = static_cast<double>(satellites);
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
}

// The maximal file read into satellites by the import's reader, beside the
// bare XML reader above.
void BM_XmlReadMaximal(benchmark::State &state)
{
    readOnly(state, maximalXml());
}
BENCHMARK(BM_XmlReadMaximal)->Unit(benchmark::kMillisecond);

// A satellites.xml whose one satellite tag carries 200,000 attributes
// (2.3 MB), read as any tag.
const QByteArray &manyAttributesXml()
{
    static const QByteArray file = QByteArray::fromStdString(fixture::satellitesXmlOfManyAttributes(200000));
    return file;
}

void BM_XmlManyAttributes(benchmark::State &state)
{
    readOnly(state, manyAttributesXml());
}
BENCHMARK(BM_XmlManyAttributes)->Unit(benchmark::kMillisecond);

// A satellites.xml in UTF-16 BE of 200 satellite tags of 2,300 attributes
// each (8.8 MB), read whole.
const QByteArray &utf16LongTagsXml()
{
    static const QByteArray file = [] {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>\n<satellites>\n";
        const std::string attributes = numbered(2300, " a", "=\"1\"");
        for (int s = 0; s < 200; ++s)
            text += "<sat name=\"S" + std::to_string(s) + "\" position=\"" + std::to_string(s) + "\"" + attributes
                  + "/>\n";
        text += "</satellites>\n";
        return QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(QString::fromStdString(text)));
    }();
    return file;
}

void BM_XmlUtf16LongTags(benchmark::State &state)
{
    readOnly(state, utf16LongTagsXml());
}
BENCHMARK(BM_XmlUtf16LongTags)->Unit(benchmark::kMillisecond);

// The maximal list commented out in one comment of 7.7 MB, beside one
// satellite, which is read.
const QByteArray &commentedOutXml()
{
    static const QByteArray file = QByteArray::fromStdString(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<satellites>\n<!--\n" + fixture::satelliteElements(254, 255)
        + "-->\n<sat name=\"One\" position=\"1\"/>\n</satellites>\n");
    return file;
}

void BM_XmlCommentedOut(benchmark::State &state)
{
    readOnly(state, commentedOutXml());
}
BENCHMARK(BM_XmlCommentedOut)->Unit(benchmark::kMillisecond);

const std::string kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// 2.55 million nested open tags never closed (7.7 MB), refused at the
// 65th.
const QByteArray &nestedOpenTagsXml()
{
    static const QByteArray file =
        QByteArray::fromStdString(kXmlDeclaration + "<satellites>\n" + repeated(2550000, "<a>"));
    return file;
}

// A DOCTYPE of 510,000 entity declarations that nothing uses (7.7 MB),
// refused at the 1001st.
const QByteArray &manyEntitiesXml()
{
    static const QByteArray file = QByteArray::fromStdString(
        kXmlDeclaration + "<!DOCTYPE satellites [\n" + numbered(510000, "<!ENTITY e", " ''>\n")
        + "]>\n<satellites><sat name=\"A\" position=\"1\"/></satellites>\n");
    return file;
}

void BM_XmlNestedOpenTags(benchmark::State &state)
{
    readOnly(state, nestedOpenTagsXml());
}
BENCHMARK(BM_XmlNestedOpenTags)->Unit(benchmark::kMillisecond);

void BM_XmlManyEntities(benchmark::State &state)
{
    readOnly(state, manyEntitiesXml());
}
BENCHMARK(BM_XmlManyEntities)->Unit(benchmark::kMillisecond);

// A list of one satellite after elements of namespaces, its root element
// given attributes of its own.
QByteArray namespacedXml(const std::string &doctype, const std::string &rootAttributes, const std::string &elements)
{
    return QByteArray::fromStdString(kXmlDeclaration + doctype + "<satellites" + rootAttributes + ">\n" + elements
                                     + "\n<sat name=\"A\" position=\"1\"/>\n</satellites>\n");
}

// Element names that std::hash sends to one bucket of a std::unordered_map
// holding the first `declared` of them, a table of elements with a seed
// anyone can compute: the first `declared` and `more` besides.
std::vector<std::string> namesOfOneBucket(int declared, int more)
{
    std::unordered_map<std::string, int> table;
    for (int i = 0; i < declared; ++i)
        table.emplace(std::to_string(i), i);
    const std::size_t buckets = table.bucket_count();
    std::vector<std::string> names;
    std::size_t bucket = 0;
    for (long long i = 0; names.size() < std::size_t(declared + more); ++i) {
        std::string name = "e" + std::to_string(i);
        const std::size_t at = std::hash<std::string_view>()(name) % buckets;
        if (names.empty())
            bucket = at;
        if (at == bucket)
            names.push_back(std::move(name));
    }
    return names;
}

// A list of one satellite after `declared` elements declared with an
// attribute each, their names sharing one bucket of such a table, and the
// declarations and tags that `rest` makes of those names (the declared ones
// and two more).
QByteArray oneBucketXml(int declared,
                        const std::function<std::pair<std::string, std::string>(const std::vector<std::string> &)> &rest)
{
    const auto names = namesOfOneBucket(declared, 2);
    std::string doctype = "<!DOCTYPE satellites [\n";
    for (int i = 0; i < declared; ++i)
        doctype += "<!ATTLIST " + names[std::size_t(i)] + " a CDATA #IMPLIED>\n";
    const auto [declarations, tags] = rest(names);
    return namespacedXml(doctype + declarations + "]>\n", "", tags);
}

// Tags of each name in turn, to make up about that many bytes.
std::string tagsInTurn(const std::vector<std::string> &names, std::size_t count, std::size_t bytes)
{
    std::string tags;
    for (std::size_t i = 0; tags.size() < bytes; ++i)
        tags += "<" + names[i % count] + "/>";
    return tags;
}

// The largest list with an attribute list of its transponders' attributes,
// some or all of another type than CDATA.
QByteArray largestTypedXml(bool everyOneTyped)
{
    return QByteArray::fromStdString(kXmlDeclaration + "<!DOCTYPE satellites [\n" + transponderAttributeList(everyOneTyped)
                                     + "]>\n<satellites>\n" + fixture::satelliteElements(254, 255) + "</satellites>\n");
}

// Tags, each of a name of its own, making up about that many bytes.
std::string distinctTags(int bytes)
{
    std::string tags;
    for (int i = 0; int(tags.size()) < bytes; ++i)
        tags += "<e" + std::to_string(i) + "/>";
    return tags;
}

// A list in a single-byte or Japanese encoding of a comment of 7 million
// letters beyond ASCII (7 MB, 21 MB in UTF-8), then three satellites.
QByteArray longComment(const char *encoding, char letter)
{
    return QByteArray::fromStdString("<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>\n<!--"
                                     + std::string(7000000, letter) + "-->\n<satellites>"
                                     + repeated(3, "<sat name=\"A\" position=\"1\"/>") + "</satellites>\n");
}

// A list whose first satellite is given these attributes, one of them of
// megabytes, and a second one.
QByteArray oneLongValue(const char *encoding, const std::string &attributes)
{
    return QByteArray::fromStdString("<?xml version=\"1.0\" encoding=\"" + std::string(encoding)
                                     + "\"?>\n<satellites>\n<sat " + attributes
                                     + "/>\n<sat name=\"B\" position=\"2\"/>\n</satellites>\n");
}

// The crafted shapes, each at the size it was found at, and the largest
// list in other encodings and ways of writing.
const std::vector<std::pair<const char *, std::function<QByteArray()>>> kShapes = {
    {"the largest list", [] { return maximalXml(); }},
    {"A: 2,000 declared attributes of a long name, 1,000 tags of 100",
     [] {
         const std::string name(2000, 'n');
         return QByteArray::fromStdString(
             kXmlDeclaration + "<!DOCTYPE satellites [<!ATTLIST " + name + numbered(2000, " d", " CDATA #IMPLIED")
             + ">]>\n<satellites>\n" + repeated(1000, "<" + name + numbered(100, " a", "=\"1\"") + "/>\n")
             + "</satellites>\n");
     }},
    {"B: one attribute list of 40,000",
     [] {
         return QByteArray::fromStdString(kXmlDeclaration + "<!DOCTYPE satellites [<!ATTLIST sat"
                                          + numbered(40000, " a", " CDATA #IMPLIED")
                                          + ">]>\n<satellites><sat name=\"A\" position=\"1\"/></satellites>\n");
     }},
    {"C: prefixes of 1,000 characters looked up at every tag",
     [] {
         std::string text = kXmlDeclaration + "<satellites";
         const std::string prefix(999, 'p');
         for (int i = 0; i < 10; ++i)
             text += " xmlns:" + prefix + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
         text += ">\n";
         for (int i = 0; i < 3700; ++i)
             text += "<" + prefix + std::to_string(i % 10) + ":x " + prefix + std::to_string(i * 3 % 10) + ":a=\"1\"/>\n";
         return QByteArray::fromStdString(text + "</satellites>\n");
     }},
    {"C: 200 prefixed defaults among 30,000 namespaces, 200,000 tags",
     [] {
         return QByteArray::fromStdString(
             kXmlDeclaration + "<!DOCTYPE satellites [<!ATTLIST sat" + numbered(200, " q", ":a CDATA '1'")
             + ">]>\n<satellites" + namespaces(30000) + ">\n"
             + repeated(200000, "<sat name=\"A\" position=\"1\"/>\n") + "</satellites>\n");
     }},
    {"D: 1,000 transponders of 4 references",
     [] {
         std::string text = kXmlDeclaration
                          + "<!DOCTYPE satellites [<!ENTITY H \"0\"><!ENTITY V \"1\"><!ENTITY S2 \"1\"><!ENTITY P8 "
                            "\"2\">]>\n<satellites><sat name=\"A\" position=\"1\">\n";
         for (int t = 0; t < 1000; ++t)
             text += "<transponder frequency=\"" + std::to_string(10700000 + t) + "\" symbol_rate=\"27500000\" "
                     "polarization=\"&H;\" fec_inner=\"3\" system=\"&S2;\" modulation=\"&P8;\" pilot=\"&V;\"/>\n";
         return QByteArray::fromStdString(text + "</sat></satellites>\n");
     }},
    {"D: the largest list, a reference a transponder",
     [] {
         return QByteArray::fromStdString(kXmlDeclaration
                                          + "<!DOCTYPE satellites [<!ENTITY H \"0\"><!ENTITY V \"1\">]>\n<satellites>\n"
                                          + satellites::test::largestElementsWithReferences() + "</satellites>\n");
     }},
    {"E: 510,000 entities", [] { return manyEntitiesXml(); }},
    {"F: 2.55 million open tags", [] { return nestedOpenTagsXml(); }},
    {"2,000 defaults on each of 1,000,000 tags",
     [] {
         return QByteArray::fromStdString(kXmlDeclaration + "<!DOCTYPE satellites [<!ATTLIST x"
                                          + numbered(2000, " a", " CDATA '1'") + ">]>\n<satellites>\n"
                                          + repeated(1000000, "<x/>") + "</satellites>\n");
     }},
    {"a tag of 200,000 attributes", [] { return manyAttributesXml(); }},
    {"a tag of 670,000 attributes",
     [] {
         return QByteArray::fromStdString(kXmlDeclaration + "<satellites>\n<sat name=\"A\" position=\"1\""
                                          + numbered(670000, " a", "=\"1\"") + "/>\n</satellites>\n");
     }},
    {"a tag of 210,000 attributes, about the most the parser may hold",
     [] {
         return QByteArray::fromStdString(kXmlDeclaration + "<satellites>\n<sat name=\"A\" position=\"1\""
                                          + numbered(210000, " a", "=\"1\"") + "/>\n</satellites>\n");
     }},
    {"a comment of 4 MiB, then a tag of 300,000 attributes",
     [] {
         return QByteArray::fromStdString(kXmlDeclaration + "<satellites>\n<!--" + std::string(4 << 20, 'x')
                                          + "--><sat name=\"A\" position=\"1\"" + numbered(300000, " a", "=\"1\"")
                                          + "/>\n</satellites>\n");
     }},
    {"an attribute of a name of its own on each of 450,000 tags",
     [] {
         return QByteArray::fromStdString(kXmlDeclaration + "<satellites>\n" + numbered(450000, "<x a", "=\"1\"/>\n")
                                          + "</satellites>\n");
     }},
    {"670,000 names of attributes, 200 a tag",
     [] {
         std::string text = kXmlDeclaration + "<satellites>\n";
         for (int t = 0; t < 3350; ++t) {
             text += "<x";
             for (int i = 0; i < 200; ++i)
                 text += " a" + std::to_string(t * 200 + i) + "=\"1\"";
             text += "/>\n";
         }
         return QByteArray::fromStdString(text + "</satellites>\n");
     }},
    {"UTF-16: 200 tags of 2,300 attributes", [] { return utf16LongTagsXml(); }},
    {"the largest list commented out", [] { return commentedOutXml(); }},
    {"2.5 million references to an empty entity",
     [] {
         return QByteArray::fromStdString(kXmlDeclaration + "<!DOCTYPE satellites [<!ENTITY e ''>]>\n<satellites><sat "
                                          "name=\"A\" position=\"1\">" + repeated(2500000, "&e;")
                                          + "</sat></satellites>\n");
     }},
    {"2.5 million references in one value",
     [] {
         return QByteArray::fromStdString(kXmlDeclaration + "<!DOCTYPE satellites [<!ENTITY e 'x'>]>\n<satellites><sat "
                                          "name=\"" + repeated(2500000, "&e;")
                                          + "\" position=\"1\"/></satellites>\n");
     }},
    {"the largest list in windows-1252",
     [] {
         return QByteArray(maximalXml()).replace("encoding=\"UTF-8\"", "encoding=\"windows-1252\"");
     }},
    {"the largest list in UTF-16",
     [] {
         const QString text = QString::fromUtf8(maximalXml()).replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"));
         return QByteArray(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(text));
     }},
    {"the largest list in UTF-32",
     [] {
         const QString text = QString::fromUtf8(maximalXml()).replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-32LE"));
         return QByteArray(QStringEncoder(QStringConverter::Utf32LE).encode(text));
     }},
    {"a default namespace of 1 MB on 200,000 elements",
     [] { return namespacedXml("", " xmlns=\"" + std::string(1000000, 'u') + "\"", repeated(200000, "<x/>")); }},
    {"a prefix bound to 100 KB on an attribute of each of 20,000 tags",
     [] { return namespacedXml("", " xmlns:p=\"" + std::string(100000, 'u') + "\"", repeated(20000, "<x p:a=\"1\"/>")); }},
    {"ten prefixed defaults on each of 2,000 tags, the prefix bound to 100 KB",
     [] {
         return namespacedXml("<!DOCTYPE satellites [<!ATTLIST x" + numbered(10, " p:a", " CDATA '1'") + ">]>\n",
                              " xmlns:p=\"" + std::string(100000, 'u') + "\"", repeated(2000, "<x/>"));
     }},
    {"a prefix bound to 500 KB on an attribute of each of 40,000 tags",
     [] { return namespacedXml("", " xmlns:p=\"" + std::string(500000, 'u') + "\"", repeated(40000, "<x p:a=\"1\"/>")); }},
    {"a tag declaring a namespace of 1 MB and 2,000 prefixed attributes",
     [] {
         return namespacedXml("", " xmlns:p=\"" + std::string(1000000, 'u') + "\"" + numbered(2000, " p:a", "=\"1\""), "");
     }},
    {"a namespace of 100 KB declared by a default on each of 2,000 tags",
     [] {
         return namespacedXml("<!DOCTYPE satellites [<!ATTLIST x xmlns:p CDATA '" + std::string(100000, 'u')
                                  + "' p:a CDATA '1'>]>\n",
                              "", repeated(2000, "<x/>"));
     }},
    {"an XML declaration naming COMPOUND_TEXT 320,000 times",
     [] {
         return QByteArray::fromStdString("<?xml version=\"1.0\"" + repeated(320000, " encoding=\"COMPOUND_TEXT\"")
                                          + "?>\n<satellites><sat name=\"A\" position=\"1\"/></satellites>\n");
     }},    {"37,000 attributes declared for <x>, then 158,000 <x/>",
     [] {
         return namespacedXml("<!DOCTYPE satellites [<!ATTLIST x" + numbered(37000, " a", " CDATA #IMPLIED") + ">]>\n",
                              "", repeated(158000, "<x/>"));
     }},
    {"1,000 attributes declared for <x>, 1.5 million <x/> made by an entity",
     [] {
         return namespacedXml("<!DOCTYPE satellites [<!ATTLIST x" + numbered(1000, " a", " CDATA #IMPLIED")
                                  + "><!ENTITY t '" + repeated(1000, "<x/>") + "'>]>\n",
                              "", repeated(1500, "&t;"));
     }},
    {"24,000 attributes declared by a parameter entity, 2 million <x/> made by an entity",
     [] {
         return namespacedXml("<!DOCTYPE satellites [<!ENTITY % d '<!ATTLIST x" + repeated(240, " a CDATA #IMPLIED")
                                  + ">'>" + repeated(100, "%d;") + "<!ENTITY t '" + repeated(1000, "<x/>") + "'>]>\n",
                              "", repeated(2100, "&t;"));
     }},
    {"74,905 attributes of <sat> declared with defaults",
     [] { return namespacedXml("<!DOCTYPE satellites [<!ATTLIST sat" + numbered(74905, " a", " CDATA '1'") + ">]>\n", "", ""); }},
    {"74,905 attributes of <sat> declared as ID",
     [] { return namespacedXml("<!DOCTYPE satellites [<!ATTLIST sat" + numbered(74905, " a", " ID #IMPLIED") + ">]>\n", "", ""); }},
    {"430,000 satellites made by entities",
     [] {
         return namespacedXml("<!DOCTYPE satellites [<!ENTITY s '" + repeated(215, "<sat position=\"1\"/>") + "'>]>\n", "",
                              repeated(2000, "&s;"));
     }},
    {"1.4 million satellites made by entities, each given a defaulted position",
     [] {
         return namespacedXml("<!DOCTYPE satellites [<!ATTLIST sat position CDATA '1'><!ENTITY s '" + repeated(682, "<sat/>")
                                  + "'>]>\n",
                              "", repeated(2050, "&s;"));
     }},
    {"7.7 MB of <x/>", [] { return namespacedXml("", "", repeated(1910000, "<x/>")); }},
    {"7.7 MB of <x/>, entities adding a sixth, 3 attributes declared for <x>",
     [] {
         return namespacedXml("<!DOCTYPE satellites [<!ATTLIST x" + numbered(3, " a", " CDATA #IMPLIED") + "><!ENTITY t '"
                                  + repeated(1000, "<x/>") + "'>]>\n",
                              "", repeated(319, repeated(6000, "<x/>") + "&t;"));
     }},
    {"7.7 MB of <x/><y/>, entities adding a sixth, an attribute declared for <sat>",
     [] {
         return namespacedXml("<!DOCTYPE satellites [<!ATTLIST sat a CDATA #IMPLIED><!ENTITY t '" + repeated(500, "<x/><y/>")
                                  + "'>]>\n",
                              "", repeated(319, repeated(3000, "<x/><y/>") + "&t;"));
     }},
    {"an undecodable Shift_JIS byte at 64 KiB",
     [] { return QByteArray::fromStdString(fixture::satellitesXmlUndecodableAt("Shift_JIS", "", 64 * 1024)); }},
    {"two zero bytes first, an undecodable byte at 128 KiB",
     [] {
         return QByteArray::fromStdString(fixture::satellitesXmlUndecodableAt(nullptr, std::string(2, '\0'), 128 * 1024));
     }},
    {"an entity of 202,500 '&' and one ';', made through parameter entities",
     [] {
         return namespacedXml("<!DOCTYPE satellites [\n" + entityOfAmpersands(202500) + "]>\n", "", "");
     }},
    {"3,000 elements declared, names of one bucket, tags of two more made by an entity",
     [] {
         return oneBucketXml(3000, [](const std::vector<std::string> &names) {
             const std::string two = "<" + names[3000] + "/><" + names[3001] + "/>";
             return std::pair("<!ENTITY t '" + repeated(150, two) + "'>\n", repeated(250, "&t;"));
         });
     }},
    {"2,000 elements declared, names of one bucket, tags of each",
     [] {
         return oneBucketXml(2000, [](const std::vector<std::string> &names) {
             return std::pair(std::string(), tagsInTurn(names, 2000, 1200000));
         });
     }},
    {"10,000 elements declared, names of one bucket, tags of each",
     [] {
         return oneBucketXml(10000, [](const std::vector<std::string> &names) {
             return std::pair(std::string(), tagsInTurn(names, 10000, 1200000));
         });
     }},
    {"996 elements declared, names of one bucket, 7.7 MB of tags of two more",
     [] {
         return oneBucketXml(996, [](const std::vector<std::string> &names) {
             return std::pair(std::string(), tagsInTurn({names[996], names[997]}, 2, 7600000));
         });
     }},
    {"the largest list, an attribute list of its transponders, nine as enumerations",
     [] { return largestTypedXml(false); }},
    {"the largest list, an attribute list of its transponders, every one of another type than CDATA",
     [] { return largestTypedXml(true); }},
    {"7.7 MB of <x/><y/>", [] { return namespacedXml("", "", repeated(955000, "<x/><y/>")); }},
    {"a comment of 7 million em dashes in windows-1252, then three satellites",
     [] { return longComment("windows-1252", '\x97'); }},
    {"a comment of 7 million Thai letters in TIS-620, then three satellites",
     [] { return longComment("TIS-620", '\xA1'); }},
    {"a comment of 7 million half-width katakana in Shift_JIS, then three satellites",
     [] { return longComment("Shift_JIS", '\xB1'); }},
    {"a name of 2,800,000 em dashes in windows-1252",
     [] { return oneLongValue("windows-1252", "name=\"" + std::string(2800000, '\x97') + "\" position=\"1\""); }},
    {"a name of 4,200,000 e-acute in ISO-8859-1",
     [] { return oneLongValue("ISO-8859-1", "name=\"" + std::string(4200000, '\xE9') + "\" position=\"1\""); }},
    {"a position of 8,400,000 spaces and then 192",
     [] { return oneLongValue("UTF-8", "name=\"A\" position=\"" + std::string(8400000, ' ') + "192\""); }},
    {"7.7 MB of <a/><b/><c/> in <r>",
     [] { return QByteArray::fromStdString(kXmlDeclaration + "<r>" + repeated(638000, "<a/><b/><c/>") + "</r>\n"); }},
    {"7.7 MB of <a/><b/><c/> in <r>, entities adding a fifth",
     [] {
         return QByteArray::fromStdString(kXmlDeclaration + "<!DOCTYPE r [<!ENTITY t '" + repeated(340, "<a/><b/><c/>")
                                          + "'>]>\n<r>" + repeated(375, repeated(1700, "<a/><b/><c/>") + "&t;")
                                          + "</r>\n");
     }},
    {"7.7 MB of tags of 997 names in turn",
     [] { return namespacedXml("", "", repeated(1110, numbered(997, "<e", "/>"))); }},
    {"4 MB of tags of names of their own", [] { return namespacedXml("", "", distinctTags(4000000)); }},
    {"7.7 MB of tags of names of their own", [] { return namespacedXml("", "", distinctTags(7600000)); }},
};

// The resident memory of the process now and at its highest since the
// last reset, in KiB, as /proc/self/status tells them.
std::pair<double, double> residentKiB()
{
    std::ifstream status("/proc/self/status");
    double now = 0;
    double highest = 0;
    for (std::string key; status >> key;) {
        if (key == "VmRSS:")
            status >> now;
        else if (key == "VmHWM:")
            status >> highest;
    }
    return {now, highest};
}

// The highest resident memory starts again from what is resident now, once
// the allocator gave back what it holds free.
void resetHighestResident()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A shape read and taken by both imports, "Import from satellites.xml" into
// empty images and "Import OLD" after one loaded satellite, as the import
// runner takes a file; "peak_MiB" is the most memory the three took beyond
// what the process held before, the file included in neither.
void BM_XmlShapeThroughBothImports(benchmark::State &state)
{
    const auto &[what, make] = kShapes[std::size_t(state.range(0))];
    const QByteArray file = make();
    fixture::Set one;
    one.satellites.resize(1);
    const ByteImage loadedDvbs = fixture::buildDvbs(one);
    const ByteImage loadedAnt = fixture::buildAntenna(one);
    double peak = 0;
    std::size_t satellites = 0;
    bool refused = false;
    for (auto _ : state) {
        state.PauseTiming();
        resetHighestResident();
        const double before = residentKiB().first;
        state.ResumeTiming();
        const auto xml = satellites::readSatellitesXml(file);
        ByteImage dvbs, ant;
        satellites::importSatellitesXml({dvbs, ant}, xml);
        ByteImage oldDvbs = loadedDvbs, oldAnt = loadedAnt;
        satellites::importThroughFields({oldDvbs, oldAnt}, xml, nullptr);
        state.PauseTiming();
        peak = std::max(peak, (residentKiB().second - before) / 1024);
        satellites = xml.satelliteCount();
        refused = !xml.error.empty();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
    state.counters["satellites"] = static_cast<double>(satellites);
    state.counters["refused"] = refused ? 1 : 0;
    state.SetLabel(what);
}
BENCHMARK(BM_XmlShapeThroughBothImports)->DenseRange(0, int(kShapes.size()) - 1)->Unit(benchmark::kMillisecond);

// The file read into satellites and on into both images, as they load.
void BM_XmlImport(benchmark::State &state)
{
    if (!QFile::exists(kSatellitesXml)) {
        state.SkipWithError("no satellites.xml in the test data");
        return;
    }
    std::size_t satellites = 0;
    for (auto _ : state) {
        const auto xml = satellites::readSatellitesXml(readXml());
        ByteImage dvbs, ant;
        satellites::importSatellites({dvbs, ant}, satellites::directImport(xml));
        satellites = xml.satelliteCount();
        benchmark::DoNotOptimize(dvbs.size());
    }
    state.counters["satellites"] = static_cast<double>(satellites);
}
BENCHMARK(BM_XmlImport)->Unit(benchmark::kMillisecond);

// "Import OLD": the file read and every satellite and transponder added
// after the one loaded satellite as the edit fields add them.
void BM_ImportOld(benchmark::State &state)
{
    if (!QFile::exists(kSatellitesXml)) {
        state.SkipWithError("no satellites.xml in the test data");
        return;
    }
    fixture::Set one;
    one.satellites.resize(1);
    const ByteImage dvbs = fixture::buildDvbs(one);
    const ByteImage ant = fixture::buildAntenna(one);
    int transponders = 0;
    for (auto _ : state) {
        const auto xml = satellites::readSatellitesXml(readXml());
        ByteImage d = dvbs, a = ant;
        satellites::FieldImportReport report;
        satellites::importThroughFields({d, a}, xml, &report);
        transponders = report.transponders;
        benchmark::DoNotOptimize(d.size());
    }
    state.counters["transponders"] = transponders;
}
BENCHMARK(BM_ImportOld)->Unit(benchmark::kMillisecond);

// A KingOfSat page of 4 MB: one of transponder lines, and one of a short
// header and then bare CRs alone.
void BM_ReadKingOfSatPage(benchmark::State &state)
{
    const bool returns = state.range(0) == 1;
    const qsizetype size = 4 * 1024 * 1024;
    QString page = QStringLiteral("[SATTYPE]\r\n1=0192\r\n2=Astra 1KR/1L/1M/1N\r\n\r\n[DVB]\r\n0=999999\r\n");
    if (returns)
        page += QString(size - page.size(), QLatin1Char('\r'));
    for (int i = 1; page.size() < size; ++i)
        page += QStringLiteral("%1=%2,%3,22000,%4\r\n")
                    .arg(i)
                    .arg(10700 + i % 2000)
                    .arg(i % 2 ? u'H' : u'V')
                    .arg(i % 3 ? QStringLiteral("56,DVB-S") : QStringLiteral("23,DVB-S2,8PSK"));
    std::size_t transponders = 0;
    for (auto _ : state) {
        const auto parsed = satellites::parseKingOfSatPage(page);
        transponders = parsed.page ? parsed.page->transponders.size() : 0;
        benchmark::DoNotOptimize(parsed.failure.size());
    }
    state.counters["transponders"] = static_cast<double>(transponders);
    state.SetLabel(returns ? "4 MB: a header and bare CRs" : "4 MB of transponder lines");
}
BENCHMARK(BM_ReadKingOfSatPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kestrovan::bench::runWindowBenchmarks(argc, argv);
}

// The satellite page's edits on the largest files, each beside the bare read
// of the same DVBS.dat in the same run: adding and deleting a transponder
// with the link pass and the refresh of the satellite and transponder lists,
// in the window with the whole maximal set open and on the page alone with
// a DVBS.dat of 255 satellites of 255 transponders each. And the two imports
// of the real satellites.xml into both images, whole and through the edit
// fields ("Import OLD"), beside an XML reader merely reading the same file
// and beside the refusal of a file of one endless tag, of a UTF-16 file of
// long tags, and the reading of the largest list commented out. And the
// reading of a KingOfSat page of bare CRs beside a page of transponder
// lines.
#include "core/settings_set.h"
#include "link/file_set.h"
#include "satellites/kingofsat.h"
#include "satellites/satellite_edits.h"
#include "satellites/satellites_xml.h"
#include "bench/maximal_set.h"
#include "tests/fixtures/fixture.h"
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

using namespace kestrovan;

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

// The maximal file read into satellites by the import's reader, in its
// pieces.
void BM_XmlReadMaximal(benchmark::State &state)
{
    std::size_t satellites = 0;
    for (auto _ : state) {
        const auto xml = satellites::readSatellitesXml(maximalXml());
        satellites = xml.satellites.size();
        benchmark::DoNotOptimize(xml.error.size());
    }
    state.counters["satellites"] = static_cast<double>(satellites);
}
BENCHMARK(BM_XmlReadMaximal)->Unit(benchmark::kMillisecond);

// A satellites.xml whose one satellite tag carries 200,000 attributes
// (2.3 MB), which the reader refuses at the tag's fifth KB.
void BM_XmlManyAttributes(benchmark::State &state)
{
    const auto file = QByteArray::fromStdString(fixture::satellitesXmlOfManyAttributes(200000));
    bool refused = false;
    for (auto _ : state) {
        const auto xml = satellites::readSatellitesXml(file);
        refused = !xml.error.empty();
        benchmark::DoNotOptimize(xml.satellites.size());
    }
    state.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK(BM_XmlManyAttributes)->Unit(benchmark::kMillisecond);

// A satellites.xml in UTF-16 BE of 200 satellite tags of 2,300 attributes
// each (8.8 MB), which the reader decodes and refuses at the first tag.
void BM_XmlUtf16LongTags(benchmark::State &state)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>\n<satellites>\n";
    std::string attributes;
    for (int i = 0; i < 2300; ++i)
        attributes += " a" + std::to_string(i) + "=\"1\"";
    for (int s = 0; s < 200; ++s)
        text += "<sat name=\"S" + std::to_string(s) + "\" position=\"" + std::to_string(s) + "\"" + attributes + "/>\n";
    text += "</satellites>\n";
    const QByteArray file = QStringEncoder(QStringConverter::Utf16BE).encode(QString::fromStdString(text));
    bool refused = false;
    for (auto _ : state) {
        const auto xml = satellites::readSatellitesXml(file);
        refused = !xml.error.empty();
        benchmark::DoNotOptimize(xml.satellites.size());
    }
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_XmlUtf16LongTags)->Unit(benchmark::kMillisecond);

// The maximal list commented out in one comment of 7.7 MB, beside one
// satellite, which is read.
void BM_XmlCommentedOut(benchmark::State &state)
{
    const auto file = QByteArray::fromStdString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<satellites>\n<!--\n"
                                                + fixture::satelliteElements(254, 255)
                                                + "-->\n<sat name=\"One\" position=\"1\"/>\n</satellites>\n");
    std::size_t satellites = 0;
    for (auto _ : state) {
        const auto xml = satellites::readSatellitesXml(file);
        satellites = xml.satellites.size();
        benchmark::DoNotOptimize(xml.error.size());
    }
    state.counters["satellites"] = static_cast<double>(satellites);
}
BENCHMARK(BM_XmlCommentedOut)->Unit(benchmark::kMillisecond);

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
        satellites = xml.satellites.size();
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

/*
 * Drives the three satellite imports and applies each result through Document::editSatellites via
 * apply, which reports refusals. importXml reads the file, parses it on a QThread, and hands the
 * parsed result to xmlRead on the runner's own thread. download passes the chosen pages to
 * KingOfSatDownload, whose finished signal reaches downloaded. updateTransponders fetches one page
 * with PageRequest, and its reply ends in transpondersArrived. running_ blocks a second import:
 * each import that works in the background sets it before starting and clears it when done, and a
 * change that replaces the whole set cancels the fetches.
 */
#include "import_runner.h"

#include "link/program_folder.h"
#include "satellites/import_images.h"
#include "satellites/kingofsat.h"
#include "satellites/kingofsat_download.h"
#include "satellites/satellites_xml.h"
#include "text/name_text.h"
#include "text/refusal_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

namespace kestrovan::satellites {

namespace {

QString programFile(const char *name) { return QDir(programFolder()).filePath(QString::fromLatin1(name)); }

QString emptyFileText(const QString &path)
{
    // CR LF separators keep the message text in the same form as the program's other messages; the
    // path is shown with the platform's separators.
    return QStringLiteral("Error occured: Empty file !!!\r\n\r\n") + QDir::toNativeSeparators(path);
}

// A whole file for an import, or why there is none.
std::optional<QByteArray> readImportFile(const QString &path, QString *title, QString *text)
{
    QFile file(path);
    // A missing file and a file that opens with size zero are both reported as empty, titled
    // "Failure". If the file exists but will not open, the second test falls through, and the open
    // is retried below so its error string can be reported.
    if (!file.exists() || (file.open(QIODevice::ReadOnly) && file.size() == 0)) {
        *title = QStringLiteral("Failure");
        *text = emptyFileText(path);
        return std::nullopt;
    }
    // The file may already be open from the size check, so it is opened again only if it is not.
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
        *title = QStringLiteral("Kestrovan");
        *text = file.errorString() + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(path);
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

ImportRunner::ImportRunner(Document &document, QObject *parent)
    : QObject(parent), document_(document), download_(new KingOfSatDownload({}, this)),
      tpRequest_(new PageRequest({}, this))
{
    connect(download_, &KingOfSatDownload::pageStarted, this, &ImportRunner::status);
    connect(download_, &KingOfSatDownload::finished, this, &ImportRunner::downloaded);
    connect(tpRequest_, &PageRequest::finished, this, &ImportRunner::transpondersArrived);
    // The subscription is kept in a member, so stopFor runs on every document change for as long
    // as the runner keeps it.
    subscription_ = document_.subscribe([this](const Change &change) { stopFor(change); });
}

ImportRunner::~ImportRunner()
{
    // A file still being read is waited for; its result goes nowhere.
    if (xmlReader_) {
        // Disconnecting before waiting stops the finished handler from running: that handler uses
        // this and clears xmlReader_.
        xmlReader_->disconnect(this);
        xmlReader_->wait();
        delete xmlReader_;
    }
    // Both fetches are stopped here, before the QObject base destroys them as children.
    download_->cancel();
    tpRequest_->abort();
}

void ImportRunner::setPageLimits(const PageLimits &limits)
{
    download_->setLimits(limits);
    tpRequest_->setLimits(limits);
}

void ImportRunner::setRunning(bool running)
{
    running_ = running;
    emit runningChanged(running);
}

void ImportRunner::stopFor(const Change &change)
{
    // Only a change that replaces the whole set stops anything; edits within a set let a running
    // fetch go on.
    if (change.parts != Change::WholeSet)
        return;
    // Only the page fetches are stopped. An XML read already on its thread finishes and is applied
    // to the new set.
    if (download_->running() || tpRequest_->running()) {
        download_->cancel();
        tpRequest_->abort();
        setRunning(false);
    }
}

void ImportRunner::tell(ImportMessage::Icon icon, const QString &title, const QString &text)
{
    emit message({icon, title, text});
}

void ImportRunner::fail(const QString &title, const QString &text)
{
    tell(title == QLatin1String("Failure") ? ImportMessage::Icon::Exclamation : ImportMessage::Icon::None, title, text);
}

EditResult ImportRunner::apply(RecordMoves moves, const std::function<EditResult(SatelliteImages)> &edit)
{
    // Callers test result.change.empty() to see whether the images were changed, after a refusal
    // or an edit that did nothing.
    const auto result = document_.editSatellites(moves, edit);
    if (result.refused())
        tell(ImportMessage::Icon::Exclamation, refusalTitle(result), refusalText(result));
    return result;
}

int ImportRunner::lastSatellite() const
{
    const auto *set = document_.set();
    // The index of the last satellite: with 3 satellites this is 2. It is -1 when there is no set
    // or the set has no DVBS image.
    return set && set->hasDvbs ? static_cast<int>(set->satellites.satellites.size()) - 1 : -1;
}

QString ImportRunner::satelliteName(int s) const
{
    const auto *set = document_.set();
    // An index outside the current list gives an empty name rather than failing.
    if (!set || !set->hasDvbs || s < 0 || static_cast<std::size_t>(s) >= set->satellites.satellites.size())
        return {};
    return nameText(set->satellites.satellites[static_cast<std::size_t>(s)].name);
}

void ImportRunner::importXml(const QString &path)
{
    // A request that arrives while another import runs is dropped without a message.
    if (running_)
        return;
    QString title, text;
    const auto file = readImportFile(path, &title, &text);
    if (!file) {
        fail(title, text);
        return;
    }
    setRunning(true);
    // The result is shared by the thread's lambda and the finished handler, so it outlives both.
    // The file bytes are copied into the thread.
    auto result = std::make_shared<XmlSatellites>();
    xmlReader_ = QThread::create([bytes = *file, result] { *result = readSatellitesXml(bytes); });
    // The handler's context is this, which lives on the runner's thread, so the worker thread's
    // finished signal is queued there. It runs after the parse has returned, so it reads a
    // complete result.
    connect(xmlReader_, &QThread::finished, this, [this, result] {
        // deleteLater is used because the thread object is still delivering this signal. Clearing
        // the pointer keeps the destructor from waiting on it.
        xmlReader_->deleteLater();
        xmlReader_ = nullptr;
        xmlRead(*result);
    });
    xmlReader_->start();
}

void ImportRunner::xmlRead(const XmlSatellites &xml)
{
    // Running is cleared first, so the failure path below also ends the import.
    setRunning(false);
    if (!xml.error.empty()) {
        fail(QStringLiteral("Failure"), nameText(xml.error));
        return;
    }
    // RecordMoves::None: both images are replaced whole by the file's satellites.
    const auto result = apply(RecordMoves::None, [&](SatelliteImages im) { return importSatellitesXml(im, xml); });
    if (result.change.empty())
        return;
    emit applied(lastSatellite());
    // The notes on left-out satellites and transponders are shown only after the images have been
    // replaced.
    if (const auto notes = importNotes(xml); !notes.empty())
        tell(ImportMessage::Icon::Exclamation, QStringLiteral("Kestrovan"), nameText(notes));
}

void ImportRunner::importXmlThroughFields()
{
    if (running_)
        return;
    QString title, text;
    const auto file = readImportFile(programFile("satellites.xml"), &title, &text);
    if (!file) {
        fail(title, text);
        return;
    }
    // This import reads and parses on the caller's thread and never sets running.
    const auto xml = readSatellitesXml(*file);
    if (!xml.error.empty()) {
        fail(QStringLiteral("Failure"), nameText(xml.error));
        return;
    }
    FieldImportReport report;
    // The report counts transponders whose codes fit none of the list choices; the notes below use
    // that count.
    const auto result =
        apply(RecordMoves::Satellites, [&](SatelliteImages im) { return importThroughFields(im, xml, &report); });
    if (result.change.empty())
        return;
    // As after the last "Add TP": its satellite with its last transponder.
    emit applied(result.change.satellite);
    QStringList notes;
    if (const auto leftOut = importNotes(xml); !leftOut.empty())
        notes << nameText(leftOut);
    if (report.skipped > 0)
        notes << QStringLiteral("%1 transponders were not imported: their FEC, system or modulation is none of "
                                "the choices of the lists.")
                     .arg(report.skipped);
    if (!notes.isEmpty())
        tell(ImportMessage::Icon::Exclamation, QStringLiteral("Kestrovan"), notes.join(QStringLiteral("\r\n\r\n")));
}

std::optional<KingOfSatRows> ImportRunner::kingOfSatRows()
{
    const QString satList = programFile(kSatListFile);
    if (!QFileInfo(satList).isFile()) {
        fail(QStringLiteral("Failure"), emptyFileText(satList));
        return std::nullopt;
    }
    KingOfSatRows rows;
    // lines and rows share indices, and download later relies on that.
    rows.lines = readIniLines(satList);
    for (const auto &line : rows.lines)
        rows.rows << rowText(line);
    const QString selection = programFile(kSelectionFile);
    QString error;
    // A missing Sel.ini is created empty. If it cannot be written, the chooser is not offered.
    if (!QFileInfo::exists(selection) && !writeSelection(selection, {}, &error)) {
        fail(QStringLiteral("Kestrovan"), error + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(selection));
        return std::nullopt;
    }
    // Rows in Sel.ini that no longer exist in SATList.ini are dropped here.
    rows.chosen = readSelection(selection, static_cast<int>(rows.rows.size()));
    return rows;
}

void ImportRunner::download(const KingOfSatRows &rows, const std::vector<int> &chosen)
{
    const QString selection = programFile(kSelectionFile);
    QString error;
    // A failed write of Sel.ini is reported, but the download still goes ahead.
    if (!writeSelection(selection, chosen, &error))
        fail(QStringLiteral("Kestrovan"), error + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(selection));
    if (chosen.empty())
        return;
    std::vector<ChosenPage> pages;
    // Every chosen index must lie within rows.rows and rows.lines; it is used unchecked.
    for (int row : chosen)
        pages.push_back({rows.rows[row], rows.lines[row]});
    setRunning(true);
    download_->start(std::move(pages));
}

void ImportRunner::downloaded(const DownloadResult &result)
{
    setRunning(false);
    // A refusal from the download ends the import with no edit and no notes.
    if (!result.refusal.isEmpty()) {
        tell(ImportMessage::Icon::Exclamation, QStringLiteral("Kestrovan"), result.refusal);
        return;
    }
    // The images are replaced only when a page arrived.
    if (!result.satellites.empty()) {
        const auto edit =
            apply(RecordMoves::None, [&](SatelliteImages im) { return importSatellites(im, result.satellites); });
        if (!edit.change.empty())
            emit applied(lastSatellite());
    }
    QStringList notes = result.notes;
    // The failures come before the other notes. "Nothing was changed." is added only when no
    // satellite arrived; if two of five pages failed, the other three are still applied.
    if (!result.failures.isEmpty())
        notes.prepend(QStringLiteral("These satellites could not be downloaded from KingOfSat:\r\n\r\n")
                      + result.failures.join(QStringLiteral("\r\n"))
                      + (result.satellites.empty() ? QStringLiteral("\r\n\r\nNothing was changed.") : QString()));
    if (!notes.isEmpty())
        tell(ImportMessage::Icon::Exclamation, QStringLiteral("Kestrovan"), notes.join(QStringLiteral("\r\n\r\n")));
}

void ImportRunner::updateTransponders(int s, const QString &label)
{
    if (running_ || s < 0)
        return;
    // The satellite's page is the line whose position is the one shown.
    const QStringList lines = readIniLines(programFile(kSatListFile));
    // The first SATList.ini line whose row text equals the shown label supplies the page address.
    const int line = lineOfPosition(lines, label);
    if (line < 0) {
        tell(ImportMessage::Icon::Critical, QStringLiteral("Kestrovan"),
             QStringLiteral("Sorry, selected Satellite is not in KingOfSat Database !!!"));
        return;
    }
    // The satellite and its name are kept because the reply comes later; the name taken now labels
    // the messages even if the edit fails.
    tpSatellite_ = s;
    tpName_ = satelliteName(s);
    setRunning(true);
    emit status(QStringLiteral("DL : ") + label);
    tpRequest_->fetch(lines[line]);
}

void ImportRunner::transpondersArrived(const PageReply &reply)
{
    setRunning(false);
    const int s = tpSatellite_;
    // The request's failure text stands unless a page arrived, in which case the parser's reason
    // replaces it.
    std::string failure = reply.failure.toStdString();
    std::optional<KingOfSatPage> page;
    if (reply.arrived) {
        auto parsed = parseKingOfSatPage(reply.text);
        page = std::move(parsed.page);
        failure = parsed.failure;
    }
    if (!page) {
        tell(ImportMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
             QStringLiteral("Satellite : ") + tpName_
                 + QStringLiteral(" - its transponders could not be downloaded from KingOfSat: ")
                 + QString::fromStdString(failure) + QStringLiteral(". Nothing was changed."));
        return;
    }
    // The transponders of satellite s alone are replaced; RecordMoves::Transponders goes with that
    // edit.
    const auto result = apply(RecordMoves::Transponders,
                              [&](SatelliteImages im) { return replaceTransponders(im, s, page->transponders); });
    if (result.change.empty())
        return;
    tell(ImportMessage::Icon::None, QStringLiteral("Kestrovan"),
         QStringLiteral("Satellite : ") + satelliteName(s) + QStringLiteral(" - update successful."));
    emit applied(s);
    // Transponders past the 255th are reported under the name captured when the fetch started.
    if (page->leftOut > 0)
        tell(ImportMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
             nameText(leftOutText({{nameBytes(tpName_), page->leftOut}})));
}

} // namespace kestrovan::satellites

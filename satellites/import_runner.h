// The satellite imports, away from the window: satellites.xml read on a
// worker thread, the KingOfSat pages fetched one after another, and the
// transponders of one satellite from its page. Each applies what arrived
// through the document, whole or not at all, and tells how it went by
// signals; it shows nothing itself.
#pragma once

#include "core/document.h"
#include "satellites/page_request.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QThread;

namespace kestrovan::satellites {

class KingOfSatDownload;
struct DownloadResult;
struct XmlSatellites;

// What an import has to tell the user.
struct ImportMessage {
    enum class Icon { None, Exclamation, Critical };
    Icon icon = Icon::Exclamation;
    QString title;
    QString text;
};

// What the KingOfSat chooser offers: the lines of SATList.ini, the row text
// of each, and the rows chosen last time (Sel.ini).
struct KingOfSatRows {
    QStringList lines;
    QStringList rows;
    std::vector<int> chosen;
};

class ImportRunner : public QObject {
    Q_OBJECT
public:
    explicit ImportRunner(Document &document, QObject *parent = nullptr);
    ~ImportRunner() override;

    // Whether an import is reading or fetching.
    bool running() const { return running_; }
    // The time and size limits of every page request.
    void setPageLimits(const PageLimits &limits);

    // "Import from satellites.xml": the file is read on a worker thread; its
    // satellites replace both files.
    void importXml(const QString &path);
    // "Import OLD": satellites.xml in the program folder, read at once and
    // added as "Add Sat" and "Add TP" would add it.
    void importXmlThroughFields();
    // The rows for the KingOfSat chooser from SATList.ini in the program
    // folder (Sel.ini is started when missing); nothing, with its message,
    // when SATList.ini is missing or Sel.ini cannot be written.
    std::optional<KingOfSatRows> kingOfSatRows();
    // "Download" in the chooser: Sel.ini keeps the chosen rows, and their
    // pages are fetched; the satellites that arrive replace both files.
    void download(const KingOfSatRows &rows, const std::vector<int> &chosen);
    // "Update TPs from KingOfSat": satellite s, at the position `label`
    // reads ("19.2E"), takes the transponders of its page.
    void updateTransponders(int s, const QString &label);

signals:
    // An import started or ended (its status is closed then).
    void runningChanged(bool running);
    // What a running import fetches ("DL : 19.2E").
    void status(const QString &text);
    // A failure, a refusal or a note, each when it comes.
    void message(const kestrovan::satellites::ImportMessage &message);
    // The satellites changed: the satellite to choose (-1: none).
    void applied(int satellite);

private:
    void setRunning(bool running);
    // A new set stops what was fetched for the one before.
    void stopFor(const Change &change);
    void xmlRead(const XmlSatellites &xml);
    void downloaded(const DownloadResult &result);
    void transpondersArrived(const PageReply &reply);
    // Runs an import through the document; a refusal is told.
    EditResult apply(RecordMoves moves, const std::function<EditResult(SatelliteImages)> &edit);
    void tell(ImportMessage::Icon icon, const QString &title, const QString &text);
    // "Failure" carries the exclamation mark, the program's own texts none.
    void fail(const QString &title, const QString &text);
    int lastSatellite() const;
    QString satelliteName(int s) const;

    Document &document_;
    Document::Subscription subscription_;
    bool running_ = false;
    QThread *xmlReader_ = nullptr;
    KingOfSatDownload *download_;
    PageRequest *tpRequest_;
    int tpSatellite_ = -1;
    QString tpName_;
};

} // namespace kestrovan::satellites

Q_DECLARE_METATYPE(kestrovan::satellites::ImportMessage)

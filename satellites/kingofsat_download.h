// The import of chosen satellites from KingOfSat: their pages fetched one
// after another, in SATList.ini order, each read into a satellite; the
// pages that fail are named with the reason.
#pragma once

#include "import_images.h"
#include "page_request.h"

#include <QObject>
#include <QStringList>

#include <vector>

namespace kestrovan::satellites {

struct ChosenPage {
    QString label; // the row text, e.g. "19.2E"
    QString address; // the SATList.ini line
};

struct DownloadResult {
    std::vector<ImportSatellite> satellites; // of the pages that arrived
    QStringList failures; // "19.2E : HTTP 404 Not Found"
    QStringList notes; // what was left out at a limit
    QString refusal; // why nothing was asked for; the set stays as it was
};

class KingOfSatDownload : public QObject {
    Q_OBJECT
public:
    explicit KingOfSatDownload(PageLimits limits = {}, QObject *parent = nullptr);

    // More than 255 pages are refused whole at once, `finished` with the
    // refusal.
    void start(std::vector<ChosenPage> pages);
    // Stops without `finished`.
    void cancel();
    bool running() const { return running_; }
    void setLimits(const PageLimits &limits) { request_->setLimits(limits); }

signals:
    // "DL : " and the row text, as each page is asked for.
    void pageStarted(const QString &status);
    void finished(const kestrovan::satellites::DownloadResult &result);

private:
    void next();
    void arrived(const PageReply &reply);

    PageRequest *request_;
    std::vector<ChosenPage> pages_;
    std::size_t at_ = 0;
    DownloadResult result_;
    std::vector<LeftOut> cut_;
    bool running_ = false;
};

} // namespace kestrovan::satellites

// The request of one KingOfSat page: a GET of the address as SATList.ini
// gives it (http and https only) with the headers "Pragma: no-cache" and
// "Cache-control: no-cache" in that order, a time limit for the whole page
// and a cap on its size. The reply is decoded as its charset says
// (single-byte text when it names none).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace kestrovan::satellites {

struct PageLimits {
    int timeLimitMs = 20000;
    qint64 maxBytes = 4 * 1024 * 1024;
};

struct PageReply {
    bool arrived = false;
    QString text; // the page, when it arrived
    QString failure; // why it did not
};

class PageRequest : public QObject {
    Q_OBJECT
public:
    explicit PageRequest(PageLimits limits = {}, QObject *parent = nullptr);
    ~PageRequest() override;

    // Starts fetching; `finished` follows once, also for an address that
    // cannot be requested. A request still running is dropped first.
    void fetch(const QString &address);
    // Drops the running request without a `finished`.
    void abort();
    bool running() const { return !reply_.isNull(); }
    void setLimits(const PageLimits &limits) { limits_ = limits; }

signals:
    void finished(const kestrovan::satellites::PageReply &reply);

private:
    void done(PageReply reply);
    void replyFinished();

    PageLimits limits_;
    QNetworkAccessManager *network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    QString failure_; // set when the request was stopped on purpose
};

} // namespace kestrovan::satellites

/*
 * Runs one network GET at a time with a deadline and a byte cap, and reports each attempt once
 * through finished with either the page text or a reason. fetch checks the address, then starts
 * the reply, the timer and a progress watch. The timer or the size watch sets failure_ and aborts
 * the reply, so replyFinished reports that reason rather than the generic abort error. abort
 * disconnects the reply first, so no report follows it.
 */
#include "page_request.h"

#include "text/name_text.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace kestrovan::satellites {

PageRequest::PageRequest(PageLimits limits, QObject *parent)
    : QObject(parent), limits_(limits)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // Example: the default 20000 ms gives "no answer within 20 seconds". The timer runs from
        // fetch until the reply finishes, so it limits the whole page and not just the first byte.
        failure_ = QStringLiteral("no answer within %1 seconds").arg(limits_.timeLimitMs / 1000.0);
        if (reply_)
            reply_->abort();
    });
}

PageRequest::~PageRequest()
{
    abort();
}

void PageRequest::abort()
{
    deadline_.stop();
    if (auto *r = reply_.data()) {
        // reply_ is cleared and the reply disconnected before abort, because aborting can emit the
        // reply's finished, which would otherwise reach replyFinished and be reported.
        reply_.clear();
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void PageRequest::done(PageReply reply)
{
    // Reported from the event loop, so that a caller may start the next
    // request from its handler.
    QMetaObject::invokeMethod(
        this, [this, reply] { emit finished(reply); }, Qt::QueuedConnection);
}

void PageRequest::fetch(const QString &address)
{
    abort();
    // Clears a stop reason left from the previous request, since replyFinished gives failure_
    // priority.
    failure_.clear();
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        done({false, {}, QStringLiteral("the address is not an http or https address")});
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-control", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The network comes up with the first request, not with the page.
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    reply_ = network_->get(request);
    deadline_.start(limits_.timeLimitMs);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // total is -1 while the size is unknown, so only a known oversize total or the bytes
        // actually received trip the cap.
        if (received > limits_.maxBytes || total > limits_.maxBytes) {
            failure_ = QStringLiteral("the page is larger than %1 bytes").arg(limits_.maxBytes);
            if (reply_)
                reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &PageRequest::replyFinished);
}

void PageRequest::replyFinished()
{
    deadline_.stop();
    QNetworkReply *reply = reply_.data();
    reply_.clear();
    // Null when the reply was already dropped by abort.
    if (!reply)
        return;
    reply->deleteLater();
    PageReply result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The checks run in priority order: a deliberate stop, then an HTTP error status, then a
    // network error, then the body itself.
    if (!failure_.isEmpty()) {
        result.failure = failure_;
    } else if (status >= 400) {
        // Example: 404 with reason "Not Found" gives "HTTP 404 Not Found"; trimmed drops the
        // trailing space when the reply has no reason phrase.
        result.failure = QStringLiteral("HTTP %1 %2")
                             .arg(status)
                             .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                             .trimmed();
    } else if (reply->error() != QNetworkReply::NoError) {
        result.failure = reply->errorString();
    } else {
        const QByteArray body = reply->readAll();
        // Catches an oversize body that the progress watch did not see.
        if (body.size() > limits_.maxBytes) {
            result.failure = QStringLiteral("the page is larger than %1 bytes").arg(limits_.maxBytes);
        } else if (body.trimmed().isEmpty()) {
            result.failure = QStringLiteral("the page is empty");
        } else {
            const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
            result.arrived = true;
            // Only a content type that contains "charset=utf-8" is read as UTF-8; anything else
            // goes through nameText.
            result.text = type.contains(QLatin1String("charset=utf-8"))
                              ? QString::fromUtf8(body)
                              : nameText(body);
        }
    }
    // Emitted directly, unlike done, since this already runs from the event loop.
    emit finished(result);
}

} // namespace kestrovan::satellites

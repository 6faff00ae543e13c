#include "ftp_session.h"

#include "core/names.h"
#include "ftp_log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kestrovan {

namespace {

void ensureCurlReady()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlCleanup {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
using Curl = std::unique_ptr<CURL, CurlCleanup>;

// Credentials travel as the receiver's single-byte text.
std::string singleByte(const QString &text) { return encodeName(text.toStdU16String()); }

// A host name or an IPv4 or IPv6 address; anything else never reaches a URL.
bool usableHost(const QString &host)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._-]+$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    return name.match(host).hasMatch() || (host.contains(QLatin1Char(':')) && ipv6.match(host).hasMatch());
}

QString urlBase(const QString &host, quint16 port)
{
    const QString shown = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("ftp://") + shown + QLatin1Char(':') + QString::number(port);
}

// The URL path of a receiver path. An absolute path starts with an encoded
// slash so that the server is asked for it from its root, not from the
// login directory; the directory part is entered with one CWD.
QString urlPath(const QString &remotePath)
{
    const bool absolute = remotePath.startsWith(QLatin1Char('/'));
    const QStringList parts = remotePath.mid(absolute ? 1 : 0).split(QLatin1Char('/'));
    QStringList encoded;
    for (const QString &part : parts)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(part));
    return (absolute ? QStringLiteral("/%2F") : QStringLiteral("/")) + encoded.join(QLatin1Char('/'));
}

struct Transfer {
    const std::atomic<bool> *cancel = nullptr;
    QIODevice *file = nullptr;
    bool localError = false;
};

size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const auto bytes = static_cast<qint64>(size * count);
    if (t->file->write(data, bytes) != bytes) {
        t->localError = true;
        return 0;
    }
    return size * count;
}

size_t onRead(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qint64 got = t->file->read(buffer, static_cast<qint64>(size * count));
    if (got < 0) {
        t->localError = true;
        return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(got);
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *t = static_cast<Transfer *>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}

long seconds(int ms) { return std::max(1L, static_cast<long>((ms + 999) / 1000)); }

void setCommonOptions(CURL *curl, const FtpJob &job, Transfer *transfer, const std::string &user,
                      const std::string &password)
{
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(job.limits.connectMs));
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(job.limits.connectMs));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds(job.limits.stallMs));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds(job.limits.stallMs));
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    if (!job.settings.passive)
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer);
}

CURLcode perform(CURL *curl, const QString &url)
{
    const QByteArray bytes = url.toLatin1();
    curl_easy_setopt(curl, CURLOPT_URL, bytes.constData());
    return curl_easy_perform(curl);
}

long lastReply(CURL *curl)
{
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

// Why a transfer after the login did not complete.
QString failureReason(CURLcode rc, long reply, FtpDirection direction, bool localError)
{
    if (localError || rc == CURLE_WRITE_ERROR || rc == CURLE_READ_ERROR)
        return ftptext::kLocalFileError;
    if (direction == FtpDirection::Download && rc == CURLE_REMOTE_FILE_NOT_FOUND)
        return ftptext::kFileNotFound;
    if (direction == FtpDirection::Upload && (reply == 452 || reply == 552))
        return ftptext::kDiskFull;
    switch (rc) {
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_ACCESS_DENIED:
        return direction == FtpDirection::Upload ? ftptext::kUploadRefused : ftptext::kOtherError;
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return ftptext::kInterrupted;
    default:
        return ftptext::kOtherError;
    }
}

LinkMessage loginMessage(const QString &text) { return {LinkMessage::Icon::None, QStringLiteral("Error"), text}; }

} // namespace

FtpResult runFtpSession(const FtpJob &job, const FtpHooks &hooks)
{
    ensureCurlReady();
    FtpResult result;
    result.fileName = job.fileName;
    result.localPath = QDir(job.localFolder).filePath(job.fileName);

    if (auto problem = ftpSettingsProblem(job.settings)) {
        result.message = std::move(problem);
        return result;
    }
    const quint16 port = *portNumber(job.settings.ftpPort);

    const FtpLog log(job.logFolder);
    auto phase = [&hooks](FtpPhase p) {
        if (hooks.phase)
            hooks.phase(p);
    };
    auto cancelled = [&hooks] { return hooks.cancel && hooks.cancel->load(); };
    auto noSession = [&](const QString &text) {
        if (!cancelled()) {
            result.message = loginMessage(text);
            log.write(ftplog::unable(text));
        }
        return result;
    };

    phase(FtpPhase::Connecting);
    Transfer transfer;
    transfer.cancel = hooks.cancel;
    const Curl curl(curl_easy_init());
    if (!curl || !usableHost(job.settings.host))
        return noSession(ftptext::kNoConnection);
    const std::string user = singleByte(job.settings.user);
    const std::string password = singleByte(job.settings.password);
    setCommonOptions(curl.get(), job, &transfer, user, password);
    const QString base = urlBase(job.settings.host, port);

    // Log in: nothing but the login and the server's current directory.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    CURLcode rc = perform(curl.get(), base + QLatin1Char('/'));
    if (rc == CURLE_LOGIN_DENIED)
        return noSession(ftptext::kLoginRefused);
    if (rc != CURLE_OK)
        return noSession(ftptext::kNoConnection);
    log.write(ftplog::kSessionStart);

    auto closeSession = [&](FtpOutcome outcome, const QString &reason) {
        result.outcome = outcome;
        if (!reason.isEmpty() && !cancelled()) {
            const QString text = ftplog::unable(reason).mid(4); // without " -> "
            result.message = LinkMessage{LinkMessage::Icon::None, QStringLiteral("Kestrovan"), text};
            log.write(ftplog::unable(reason));
        }
        log.write(ftplog::kSessionClose);
        return result;
    };

    // Into the remote directory; a server without it gets the file at "/".
    QString dir = job.remoteDir;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    rc = perform(curl.get(), base + urlPath(dir + QLatin1Char('/')));
    if (rc == CURLE_OK)
        result.remotePath = (dir == QLatin1String("/") ? QString() : dir) + QLatin1Char('/') + job.fileName;
    else if (rc == CURLE_REMOTE_ACCESS_DENIED)
        result.remotePath = QLatin1Char('/') + job.fileName;
    else
        return closeSession(FtpOutcome::Failed, failureReason(rc, lastReply(curl.get()), job.direction, false));
    phase(FtpPhase::LoggedIn);
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 0L);

    if (job.direction == FtpDirection::Download) {
        if (hooks.status)
            hooks.status(ftptext::kDownloading);
        // Into a file beside the working copy, renamed over it only when whole.
        QSaveFile file(result.localPath);
        if (!file.open(QIODevice::WriteOnly))
            return closeSession(FtpOutcome::Failed, ftptext::kLocalFileError);
        transfer.file = &file;
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
        rc = perform(curl.get(), base + urlPath(result.remotePath));
        if (rc != CURLE_OK) {
            file.cancelWriting();
            const QString reason = failureReason(rc, lastReply(curl.get()), job.direction, transfer.localError);
            return closeSession(reason == ftptext::kFileNotFound ? FtpOutcome::FileMissing : FtpOutcome::Failed,
                                reason);
        }
        if (!file.commit())
            return closeSession(FtpOutcome::Failed, ftptext::kLocalFileError);
        log.write(ftplog::downloaded(result.remotePath, result.localPath));
    } else {
        if (hooks.status)
            hooks.status(ftptext::kUploading);
        QFile file(result.localPath);
        if (!file.open(QIODevice::ReadOnly))
            return closeSession(FtpOutcome::Failed, ftptext::kLocalFileError);
        transfer.file = &file;
        curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(curl.get(), CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
        rc = perform(curl.get(), base + urlPath(result.remotePath));
        if (rc != CURLE_OK)
            return closeSession(FtpOutcome::Failed,
                                failureReason(rc, lastReply(curl.get()), job.direction, transfer.localError));
        log.write(ftplog::uploaded(result.localPath, result.remotePath));
    }
    return closeSession(FtpOutcome::Done, {});
}

} // namespace kestrovan

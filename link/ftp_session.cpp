#include "ftp_session.h"

#include "text/name_text.h"
#include "ftp_log.h"
#include "program_folder.h"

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

struct SlistCleanup {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistCleanup>;

// Credentials travel as the receiver's single-byte text, and never with a
// character that could end the command line they are sent on.
std::string singleByte(const QString &text) { return nameBytes(withoutControls(text)); }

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
    QFileDevice *file = nullptr;
    qint64 bytes = 0;    // moved so far
    qint64 maxBytes = 0; // a download beyond this is refused
    bool localError = false;
    qint64 unwritten = 0; // of the write that failed
    bool tooLarge = false;
};

size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const auto bytes = static_cast<qint64>(size * count);
    if (t->bytes + bytes > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    if (t->file->write(data, bytes) != bytes) {
        t->localError = true;
        t->unwritten = bytes;
        return 0;
    }
    t->bytes += bytes;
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
    t->bytes += got;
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
    // A trickle counts as a stall: slower than any LAN over the whole window.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(std::max(1, job.limits.minBytesPerSecond)));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds(job.limits.stallMs));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.limits.maxFileBytes));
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

// The size the server told for the last file asked about, or -1.
qint64 toldSize(CURL *curl)
{
    curl_off_t size = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return static_cast<qint64>(size);
}

// Why a local file could not be opened or written, `unwritten` bytes short.
QString localFailure(const QFileDevice &file, const QString &folder, qint64 unwritten = 0)
{
    switch (writeProblem(file, folder, unwritten)) {
    case WriteProblem::DiskFull:
        return ftptext::kLocalDiskFull;
    case WriteProblem::ReadOnly:
        return ftptext::kLocalReadOnly;
    case WriteProblem::Other:
        break;
    }
    return ftptext::kLocalFileError;
}

// Why a transfer after the login did not complete.
QString failureReason(CURLcode rc, long reply, FtpDirection direction, const Transfer &transfer,
                      const QString &localFolder)
{
    if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        return ftptext::kTooLarge;
    if (transfer.localError || rc == CURLE_WRITE_ERROR || rc == CURLE_READ_ERROR)
        return transfer.file ? localFailure(*transfer.file, localFolder, transfer.unwritten)
                             : ftptext::kLocalFileError;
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

// One session's work after the login, with its log.
class Session {
public:
    Session(const FtpJob &job, const FtpHooks &hooks, CURL *curl, Transfer &transfer, const FtpLog &log,
            FtpResult &result, const QString &base)
        : job_(job), hooks_(hooks), curl_(curl), transfer_(transfer), log_(log), result_(result), base_(base)
    {
    }

    FtpResult run(const QString &dir);

private:
    bool cancelled() const { return hooks_.cancel && hooks_.cancel->load(); }
    FtpResult close(FtpOutcome outcome, const QString &reason);
    // The file went across whole: its log line, and whether its size could
    // be checked.
    FtpResult moved(const QString &logLine, bool sizeChecked);
    FtpResult download();
    FtpResult upload();
    FtpResult rename();
    FtpResult remove();
    // Asks the server for the file's size: -1 when it cannot tell, -2 when
    // the file is not there.
    qint64 remoteSize(const QString &remotePath);
    // Sends the commands after the login; the last reply, or 0 without one.
    long command(const QStringList &lines, CURLcode *rc);
    QString inDir(const QString &name) const { return dirPrefix_ + name; }

    const FtpJob &job_;
    const FtpHooks &hooks_;
    CURL *curl_;
    Transfer &transfer_;
    const FtpLog &log_;
    FtpResult &result_;
    QString base_;
    QString dirPrefix_; // the remote directory with its slash, or "/"
};

FtpResult Session::close(FtpOutcome outcome, const QString &reason)
{
    result_.outcome = outcome;
    if (!reason.isEmpty() && !cancelled()) {
        const QString text = ftplog::unable(reason).mid(4); // without " -> "
        result_.message = LinkMessage{LinkMessage::Icon::None, QStringLiteral("Kestrovan"), text};
        log_.write(ftplog::unable(reason));
    }
    log_.write(ftplog::kSessionClose);
    return result_;
}

FtpResult Session::run(const QString &dirText)
{
    // Into the remote directory; a server without it gets the file at "/".
    QString dir = dirText;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    const CURLcode rc = perform(curl_, base_ + urlPath(dir + QLatin1Char('/')));
    if (rc == CURLE_OK)
        dirPrefix_ = (dir == QLatin1String("/") ? QString() : dir) + QLatin1Char('/');
    else if (rc == CURLE_REMOTE_ACCESS_DENIED)
        dirPrefix_ = QStringLiteral("/");
    else
        return close(FtpOutcome::Failed, failureReason(rc, lastReply(curl_), job_.task.direction, transfer_,
                                                       job_.localFolder));
    result_.remotePath = inDir(job_.task.nameOnReceiver());
    if (hooks_.phase)
        hooks_.phase(FtpPhase::LoggedIn);

    switch (job_.task.direction) {
    case FtpDirection::Download:
        return download();
    case FtpDirection::Upload:
        return upload();
    case FtpDirection::Rename:
        return rename();
    case FtpDirection::Delete:
        return remove();
    }
    return close(FtpOutcome::Failed, ftptext::kOtherError);
}

qint64 Session::remoteSize(const QString &remotePath)
{
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 0L);
    const CURLcode rc = perform(curl_, base_ + urlPath(remotePath));
    if (rc == CURLE_REMOTE_FILE_NOT_FOUND)
        return -2;
    return rc == CURLE_OK ? toldSize(curl_) : -1;
}

long Session::command(const QStringList &lines, CURLcode *rc)
{
    curl_slist *list = nullptr;
    for (const QString &line : lines)
        list = curl_slist_append(list, withoutControls(line).toLatin1().constData());
    const Slist owned(list);
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, list);
    *rc = perform(curl_, base_ + urlPath(dirPrefix_));
    curl_easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
    return lastReply(curl_);
}

FtpResult Session::download()
{
    if (hooks_.status)
        hooks_.status(ftptext::kDownloading);
    // Into a file beside the working copy, renamed over it only when whole.
    QSaveFile file(result_.localPath);
    if (!file.open(QIODevice::WriteOnly))
        return close(FtpOutcome::Failed, localFailure(file, job_.localFolder));
    transfer_.file = &file;
    transfer_.maxBytes = job_.limits.maxFileBytes;
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &transfer_);
    const CURLcode rc = perform(curl_, base_ + urlPath(result_.remotePath));
    const qint64 size = toldSize(curl_);
    if (rc != CURLE_OK) {
        // The reason first: dropping the file forgets why it failed.
        const QString reason = failureReason(rc, lastReply(curl_), FtpDirection::Download, transfer_,
                                             job_.localFolder);
        file.cancelWriting();
        return close(reason == ftptext::kFileNotFound ? FtpOutcome::FileMissing : FtpOutcome::Failed, reason);
    }
    // The server told the size before sending: what arrived must be all of it.
    if (size >= 0 && size != transfer_.bytes) {
        file.cancelWriting();
        return close(FtpOutcome::Failed, ftptext::kIncomplete);
    }
    if (!file.flush() || !file.commit()) {
        const QString reason = failureReason(CURLE_WRITE_ERROR, 0, FtpDirection::Download, transfer_,
                                             job_.localFolder);
        file.cancelWriting();
        return close(FtpOutcome::Failed, reason);
    }
    return moved(ftplog::downloaded(result_.remotePath, result_.localPath), size >= 0);
}

FtpResult Session::upload()
{
    if (hooks_.status)
        hooks_.status(ftptext::kUploading);
    QFile file(result_.localPath);
    if (!file.open(QIODevice::ReadOnly))
        return close(FtpOutcome::Failed, ftptext::kLocalFileError);
    transfer_.file = &file;
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(curl_, CURLOPT_READDATA, &transfer_);
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    const CURLcode rc = perform(curl_, base_ + urlPath(result_.remotePath));
    if (rc != CURLE_OK)
        return close(FtpOutcome::Failed,
                     failureReason(rc, lastReply(curl_), FtpDirection::Upload, transfer_, job_.localFolder));
    // A server may answer 226 for a file it did not keep whole: ask it.
    const qint64 size = remoteSize(result_.remotePath);
    if (size == -2 || (size >= 0 && size != file.size()))
        return close(FtpOutcome::Failed, ftptext::kIncomplete);
    return moved(ftplog::uploaded(result_.localPath, result_.remotePath), size >= 0);
}

FtpResult Session::moved(const QString &logLine, bool sizeChecked)
{
    result_.sizeChecked = sizeChecked;
    log_.write(logLine);
    if (!sizeChecked)
        log_.write(ftplog::sizeNotChecked(result_.remotePath));
    return close(FtpOutcome::Done, {});
}

FtpResult Session::rename()
{
    for (const auto &[from, to] : job_.task.renames) {
        if (cancelled())
            return close(FtpOutcome::Failed, {});
        CURLcode rc = CURLE_OK;
        const long reply = command({QStringLiteral("RNFR ") + inDir(from), QStringLiteral("RNTO ") + inDir(to)}, &rc);
        if (rc == CURLE_QUOTE_ERROR && reply >= 500)
            return close(FtpOutcome::Refused, ftptext::kRenameRefused);
        if (rc != CURLE_OK)
            return close(FtpOutcome::Failed,
                         failureReason(rc, reply, FtpDirection::Rename, transfer_, job_.localFolder));
        log_.write(ftplog::renamed(inDir(from), inDir(to)));
        ++result_.renamed;
    }
    return close(FtpOutcome::Done, {});
}

FtpResult Session::remove()
{
    for (const QString &name : job_.task.deletes) {
        CURLcode rc = CURLE_OK;
        const long reply = command({QStringLiteral("DELE ") + inDir(name)}, &rc);
        if (rc == CURLE_OK)
            log_.write(ftplog::deleted(inDir(name)));
        else if (!(rc == CURLE_QUOTE_ERROR && reply == 550)) // 550: not there
            return close(FtpOutcome::Failed,
                         failureReason(rc, reply, FtpDirection::Delete, transfer_, job_.localFolder));
    }
    return close(FtpOutcome::Done, {});
}

} // namespace

FtpResult runFtpSession(const FtpJob &job, const FtpHooks &hooks)
{
    ensureCurlReady();
    const ConnectionSettings settings = cleanSettings(job.settings);
    FtpResult result;
    result.fileName = job.task.fileName;
    result.localPath = QDir(job.localFolder).filePath(job.task.fileName);

    if (auto problem = ftpSettingsProblem(settings)) {
        result.message = std::move(problem);
        return result;
    }
    const quint16 port = *portNumber(settings.ftpPort);

    const FtpLog log(job.logFolder);
    auto cancelled = [&hooks] { return hooks.cancel && hooks.cancel->load(); };
    auto noSession = [&](const QString &text) {
        if (!cancelled()) {
            result.message = loginMessage(text);
            log.write(ftplog::unable(text));
        }
        return result;
    };

    if (hooks.phase)
        hooks.phase(FtpPhase::Connecting);
    Transfer transfer;
    transfer.cancel = hooks.cancel;
    const Curl curl(curl_easy_init());
    if (!curl || !usableHost(settings.host))
        return noSession(ftptext::kNoConnection);
    const std::string user = singleByte(settings.user);
    const std::string password = singleByte(settings.password);
    setCommonOptions(curl.get(), job, &transfer, user, password);
    const QString base = urlBase(settings.host, port);

    // Log in: nothing but the login and the server's current directory.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    const CURLcode rc = perform(curl.get(), base + QLatin1Char('/'));
    if (rc == CURLE_LOGIN_DENIED)
        return noSession(ftptext::kLoginRefused);
    if (rc != CURLE_OK)
        return noSession(ftptext::kNoConnection);
    log.write(ftplog::kSessionStart);

    Session session(job, hooks, curl.get(), transfer, log, result, base);
    return session.run(job.task.remoteDir);
}

} // namespace kestrovan

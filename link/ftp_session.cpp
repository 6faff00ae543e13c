#include "ftp_session.h"

#include "text/name_text.h"
#include "ftp_listing.h"
#include "ftp_log.h"
#include "program_folder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <curl/curl.h>

#include <cctype>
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

struct MultiCleanup {
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
using Multi = std::unique_ptr<CURLM, MultiCleanup>;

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
    // Drives each perform of the session, and keeps its connection between them.
    CURLM *multi = nullptr;
    const std::atomic<bool> *cancel = nullptr;
    QFileDevice *file = nullptr;
    qint64 bytes = 0;    // moved so far
    qint64 maxBytes = 0; // a download beyond this is refused
    bool localError = false;
    qint64 unwritten = 0; // of the write that failed
    bool tooLarge = false;
    QByteArray listing;   // what a directory listing brought
    QList<int> replies;   // the codes of the server's final replies, in order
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

// A listing is kept in memory, up to a size no receiver's folder comes near.
constexpr qsizetype kMaxListing = 1024 * 1024;

size_t onListing(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const auto bytes = static_cast<qsizetype>(size * count);
    if (t->listing.size() + bytes > kMaxListing)
        return 0;
    t->listing.append(data, bytes);
    t->bytes += bytes;
    return size * count;
}

// What a command without a transfer brings (the size told as text, for
// one) is nobody's to see.
size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

// Each line of the server's replies; the final line of a reply is its
// three-digit code and a blank.
size_t onReply(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (bytes >= 4 && std::isdigit(static_cast<unsigned char>(data[0]))
        && std::isdigit(static_cast<unsigned char>(data[1])) && std::isdigit(static_cast<unsigned char>(data[2]))
        && data[3] == ' ')
        t->replies << (data[0] - '0') * 100 + (data[1] - '0') * 10 + (data[2] - '0');
    return bytes;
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
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onReply);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
}

// How a perform is made; each sets every option that another one changes.
enum class Kind { Command, Listing, Download, Upload };

void prepare(CURL *curl, Kind kind, Transfer *transfer, const char *listCommand = nullptr)
{
    curl_easy_setopt(curl, CURLOPT_NOBODY, kind == Kind::Command ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, kind == Kind::Upload ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, kind == Kind::Listing ? listCommand : nullptr);
    // The size is asked for beforehand, by SIZE or from a listing: a server
    // that refuses SIZE must not stop the download.
    curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, kind == Kind::Download ? 1L : 0L);
    switch (kind) {
    case Kind::Command:
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        break;
    case Kind::Listing:
        transfer->listing.clear();
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onListing);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
        break;
    case Kind::Download:
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
        break;
    case Kind::Upload:
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(curl, CURLOPT_READDATA, transfer);
        break;
    }
}

// The longest a perform waits before it lets curl take its next step. Where
// a server answers EPSV or PASV at once, curl has the data connection to
// open but nothing to wait on, and would sleep until its next timer, a
// second later: against a fast server, a second lost for every file and
// listing.
constexpr int kStepMs = 20;

CURLcode perform(CURL *curl, const QString &url, Transfer *transfer)
{
    transfer->bytes = 0;
    transfer->localError = false;
    transfer->tooLarge = false;
    transfer->unwritten = 0;
    transfer->replies.clear();
    const QByteArray bytes = url.toLatin1();
    curl_easy_setopt(curl, CURLOPT_URL, bytes.constData());
    CURLM *multi = transfer->multi;
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    // Only curl's word that the transfer is done counts as its end.
    CURLcode rc = CURLE_GOT_NOTHING;
    for (bool done = false; !done;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        int queued = 0;
        while (const CURLMsg *message = curl_multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                rc = message->data.result;
                done = true;
            }
        if (!done && (running == 0 || curl_multi_poll(multi, nullptr, 0, kStepMs, nullptr) != CURLM_OK))
            break;
    }
    curl_multi_remove_handle(multi, curl);
    return rc;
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

// The connection itself failed: no reply came, or the server went.
bool connectionLost(CURLcode rc)
{
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_ABORTED_BY_CALLBACK:
        return true;
    default:
        return false;
    }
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
    case CURLE_OPERATION_TIMEDOUT:
        // Nothing moved before the time ran out: the server did not answer.
        return transfer.bytes == 0 ? ftptext::kNoAnswer : ftptext::kInterrupted;
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return ftptext::kInterrupted;
    default:
        return ftptext::kOtherError;
    }
}

FtpOutcome outcomeOf(const QString &reason)
{
    if (reason == ftptext::kFileNotFound)
        return FtpOutcome::FileMissing;
    if (reason == ftptext::kNoAnswer)
        return FtpOutcome::NoAnswer;
    return FtpOutcome::Failed;
}

LinkMessage loginMessage(const QString &text) { return {LinkMessage::Icon::None, QStringLiteral("Error"), text}; }

// What came of a download that failed, as the line under its reason:
// "DVBS.dat: 300 of 644 bytes arrived." `told` is the size the server gave
// beforehand, or -1.
QString arrivedText(const QString &name, qint64 arrived, qint64 told)
{
    const QString bytes = arrived == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes");
    if (told >= 0 && arrived <= told)
        return name + QStringLiteral(": ") + QString::number(arrived) + QStringLiteral(" of ")
               + QString::number(told) + QStringLiteral(" bytes arrived.");
    if (told >= 0)
        return name + QStringLiteral(": ") + QString::number(arrived) + bytes
               + QStringLiteral(" arrived, but the AZBox gave its size as ") + QString::number(told)
               + QStringLiteral(" bytes.");
    if (arrived == 0)
        return name + QStringLiteral(": nothing arrived.");
    return name + QStringLiteral(": ") + QString::number(arrived) + bytes
           + QStringLiteral(" arrived; the AZBox does not tell the file's size.");
}

// The line under a local folder's failure: which folder, and what is
// wrong with it.
QString localFolderText(const QString &reason, const QString &folder)
{
    const QString path = QDir::toNativeSeparators(QDir(folder).absolutePath());
    return reason == ftptext::kLocalDiskFull ? QStringLiteral("The disk of the folder ") + path
                                                   + QStringLiteral(" is full.")
                                             : QStringLiteral("The folder ") + path
                                                   + QStringLiteral(" cannot be written.");
}

// A file's size as the server tells it.
struct RemoteSize {
    enum Kind {
        Known,   // size holds it
        Unknown, // the server tells no sizes
        Missing, // the server's listing does not hold the file
        Lost,    // the connection failed while asking (rc says how)
    };
    Kind kind = Unknown;
    qint64 size = -1;
    CURLcode rc = CURLE_OK;
};

// A listing of the remote directory in one form.
struct Listing {
    CURLcode rc = CURLE_OK; // how the listing went
    FolderListing read;     // what its lines tell
};

// The names a folder holds, as its listings tell them.
struct FolderNames {
    enum Kind {
        Known,   // names holds them, each in lower case
        Unknown, // the server gives no listing
        Lost,    // the connection failed while asking (rc says how)
    };
    Kind kind = Unknown;
    QSet<QString> names;
    CURLcode rc = CURLE_OK;
};

// The first numbered choice of `first` that the folder does not hold,
// told apart from the names without regard to case (a receiver's disk may
// not tell case apart either); empty when none of them is free.
QString freeName(const QString &first, const QSet<QString> &taken)
{
    for (int n = 1; n <= kNameChoices; ++n) {
        const QString name = numberedName(first, n);
        if (!taken.contains(name.toLower()))
            return name;
    }
    return {};
}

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
    enum class Renamed {
        Done,
        NotThere, // RNFR: 550, mostly no such file
        Refused,  // RNFR: refused for good otherwise; the server does not rename
        Failed,   // refused otherwise (RNTO refused, for one)
        Lost,     // no reply: the connection failed
    };

    bool cancelled() const { return hooks_.cancel && hooks_.cancel->load(); }
    FtpResult close(FtpOutcome outcome, const QString &reason);
    FtpResult failed(CURLcode rc, FtpDirection direction);
    // The file went across whole: its log line, and whether its size could
    // be checked.
    FtpResult moved(const QString &logLine, bool sizeChecked);
    FtpResult download();
    // Ends a download that failed: its reason, and under it which file and
    // how much of it arrived.
    FtpResult downloadFailed(FtpOutcome outcome, const QString &reason, qint64 arrived, qint64 told);
    FtpResult downloadFailed(FtpOutcome outcome, const QString &reason, const QString &detail);
    FtpResult upload();
    FtpResult rename();
    FtpResult remove();
    FtpResult replace();
    // Ends a Replace whose session failed before its first rename: every
    // receiver file is as it was, and every uploaded part still there.
    FtpResult replacedNothing(CURLcode rc);
    FtpResult replacedNothing(const QString &reason);
    void noteNothingReplaced();
    // The size of a file in the remote directory: by SIZE, or where the
    // server refuses that, from its listing of the directory.
    RemoteSize remoteSize(const QString &name);
    RemoteSize listedSize(const QString &name);
    // The remote directory's listing by MLSD, or else by LIST.
    Listing list(bool mlsd);
    // Every name the remote directory's listings tell.
    FolderNames folderNames();
    // Sends the commands after the login; the last reply, or 0 without one.
    long command(const QStringList &lines, CURLcode *rc);
    Renamed renameFile(const QString &from, const QString &to, CURLcode *rc);
    // Deletes the names; those that are still there afterwards (as far as
    // the server tells) are added to `left`. False when the connection failed.
    bool deleteFiles(const QStringList &names, QStringList *left);
    QString url(const QString &remotePath) const { return base_ + urlPath(remotePath); }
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

FtpResult Session::failed(CURLcode rc, FtpDirection direction)
{
    const QString reason = failureReason(rc, lastReply(curl_), direction, transfer_, job_.localFolder);
    return close(direction == FtpDirection::Download ? outcomeOf(reason)
                 : reason == ftptext::kNoAnswer     ? FtpOutcome::NoAnswer
                                                    : FtpOutcome::Failed,
                 reason);
}

FtpResult Session::run(const QString &dirText)
{
    // Into the remote directory; a server without it gets the file at "/".
    QString dir = dirText;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    prepare(curl_, Kind::Command, &transfer_);
    const CURLcode rc = perform(curl_, url(dir + QLatin1Char('/')), &transfer_);
    if (rc == CURLE_OK) {
        dirPrefix_ = (dir == QLatin1String("/") ? QString() : dir) + QLatin1Char('/');
    } else if (rc == CURLE_REMOTE_ACCESS_DENIED && !job_.task.stayInDir) {
        dirPrefix_ = QStringLiteral("/");
    } else if (rc == CURLE_REMOTE_ACCESS_DENIED) {
        // The files of this receive or send are not in "/": a session
        // there would miss them, or mix the sets of two folders.
        const QString reason = ftptext::folderRefused(dir);
        return job_.task.direction == FtpDirection::Replace ? replacedNothing(reason)
                                                             : close(FtpOutcome::Failed, reason);
    } else {
        return job_.task.direction == FtpDirection::Replace ? replacedNothing(rc)
                                                             : failed(rc, job_.task.direction);
    }
    result_.folder = dirPrefix_ == QLatin1String("/") ? dirPrefix_ : dirPrefix_.chopped(1);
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
    case FtpDirection::Replace:
        return replace();
    }
    return close(FtpOutcome::Failed, ftptext::kOtherError);
}

RemoteSize Session::remoteSize(const QString &name)
{
    prepare(curl_, Kind::Command, &transfer_);
    const CURLcode rc = perform(curl_, url(inDir(name)), &transfer_);
    if (rc == CURLE_OK && toldSize(curl_) >= 0)
        return {RemoteSize::Known, toldSize(curl_), rc};
    if (connectionLost(rc))
        return {RemoteSize::Lost, -1, rc};
    // SIZE refused, for whatever reason the server gives ("550 SIZE not
    // allowed in ASCII mode", "502 ..."): the listing may tell.
    return listedSize(name);
}

Listing Session::list(bool mlsd)
{
    Listing listing;
    prepare(curl_, Kind::Listing, &transfer_, mlsd ? "MLSD" : nullptr);
    listing.rc = perform(curl_, url(dirPrefix_), &transfer_);
    if (listing.rc == CURLE_OK)
        listing.read = readListing(transfer_.listing, mlsd ? ListingForm::Mlsd : ListingForm::List);
    return listing;
}

RemoteSize Session::listedSize(const QString &name)
{
    // A name either listing holds is there, though perhaps of no size it
    // tells (a link, a line without one); it is missing only where a whole
    // listing does not hold it.
    bool listed = false;
    for (const bool mlsd : {true, false}) {
        const Listing listing = list(mlsd);
        if (connectionLost(listing.rc))
            return {RemoteSize::Lost, -1, listing.rc};
        if (listing.rc != CURLE_OK || !listing.read.usable)
            continue; // no listing in this form
        bool here = false;
        for (const ListedEntry &entry : listing.read.entries) {
            if (entry.name != name)
                continue;
            if (entry.kind == ListedEntry::Kind::File && entry.size >= 0)
                return {RemoteSize::Known, entry.size, listing.rc};
            here = true;
        }
        // A listing read in whole that does not hold the file: it is not there.
        if (!here && !listed && listing.read.whole)
            return {RemoteSize::Missing, -1, listing.rc};
        listed = listed || here; // the other form may tell its size
    }
    return {};
}

FolderNames Session::folderNames()
{
    FolderNames folder;
    // A line neither form understands may hide a name: then the other
    // form's names are added as well.
    for (const bool mlsd : {true, false}) {
        const Listing listing = list(mlsd);
        if (connectionLost(listing.rc))
            return {FolderNames::Lost, {}, listing.rc};
        if (listing.rc != CURLE_OK || !listing.read.usable)
            continue;
        folder.kind = FolderNames::Known;
        for (const ListedEntry &entry : listing.read.entries)
            folder.names.insert(entry.name.toLower());
        if (listing.read.whole)
            break;
    }
    return folder;
}

long Session::command(const QStringList &lines, CURLcode *rc)
{
    curl_slist *list = nullptr;
    for (const QString &line : lines)
        list = curl_slist_append(list, withoutControls(line).toLatin1().constData());
    const Slist owned(list);
    prepare(curl_, Kind::Command, &transfer_);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, list);
    *rc = perform(curl_, url(dirPrefix_), &transfer_);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
    return lastReply(curl_);
}

FtpResult Session::download()
{
    if (hooks_.status)
        hooks_.status(ftptext::kDownloading);
    const RemoteSize told = remoteSize(job_.task.nameOnReceiver());
    if (told.kind == RemoteSize::Lost) {
        const QString reason = failureReason(told.rc, lastReply(curl_), FtpDirection::Download, transfer_,
                                             job_.localFolder);
        return downloadFailed(outcomeOf(reason), reason, 0, -1);
    }
    if (told.kind == RemoteSize::Missing) {
        result_.listedMissing = true;
        return close(FtpOutcome::FileMissing, job_.task.absentIsFine ? QString() : ftptext::kFileNotFound);
    }
    const qint64 size = told.kind == RemoteSize::Known ? told.size : -1;
    if (told.kind == RemoteSize::Known && told.size > job_.limits.maxFileBytes)
        return downloadFailed(FtpOutcome::Failed, ftptext::kTooLarge,
                              job_.task.nameOnReceiver() + QStringLiteral(": the AZBox gives its size as ")
                                  + QString::number(told.size) + QStringLiteral(" bytes."));
    // Into a file beside the working copy, renamed over it only when whole.
    QSaveFile file(result_.localPath);
    if (!file.open(QIODevice::WriteOnly))
        return downloadFailed(FtpOutcome::Failed, localFailure(file, job_.localFolder), 0, size);
    transfer_.file = &file;
    transfer_.maxBytes = job_.limits.maxFileBytes;
    prepare(curl_, Kind::Download, &transfer_);
    const CURLcode rc = perform(curl_, url(result_.remotePath), &transfer_);
    if (rc != CURLE_OK) {
        // The reason first: dropping the file forgets why it failed.
        QString reason = failureReason(rc, lastReply(curl_), FtpDirection::Download, transfer_, job_.localFolder);
        // The server has just told the file's size: it is there, and
        // refused, not missing.
        if (reason == ftptext::kFileNotFound && told.kind == RemoteSize::Known)
            reason = ftptext::kDownloadRefused;
        file.cancelWriting();
        transfer_.file = nullptr;
        const FtpOutcome outcome = outcomeOf(reason);
        if (outcome == FtpOutcome::FileMissing)
            return close(outcome, reason);
        if (reason == ftptext::kTooLarge)
            return downloadFailed(outcome, reason,
                                  job_.task.nameOnReceiver() + QStringLiteral(": more than ")
                                      + QString::number(job_.limits.maxFileBytes) + QStringLiteral(" bytes arrived."));
        return downloadFailed(outcome, reason, transfer_.bytes, size);
    }
    // The server told the size beforehand: what arrived must be all of it.
    if (told.kind == RemoteSize::Known && told.size != transfer_.bytes) {
        file.cancelWriting();
        transfer_.file = nullptr;
        return downloadFailed(FtpOutcome::Failed,
                              transfer_.bytes < told.size ? ftptext::kInterrupted : ftptext::kIncomplete,
                              transfer_.bytes, size);
    }
    if (!file.flush() || !file.commit()) {
        const QString reason = failureReason(CURLE_WRITE_ERROR, 0, FtpDirection::Download, transfer_,
                                             job_.localFolder);
        file.cancelWriting();
        transfer_.file = nullptr;
        return downloadFailed(FtpOutcome::Failed, reason, transfer_.bytes, size);
    }
    transfer_.file = nullptr;
    return moved(ftplog::downloaded(result_.remotePath, result_.localPath), told.kind == RemoteSize::Known);
}

FtpResult Session::downloadFailed(FtpOutcome outcome, const QString &reason, qint64 arrived, qint64 told)
{
    // The fault is on this computer, not the receiver's: what arrived does
    // not matter, the folder that took nothing does.
    if (reason == ftptext::kLocalReadOnly || reason == ftptext::kLocalDiskFull) {
        result_.localFolderFailed = true;
        return downloadFailed(outcome, reason, localFolderText(reason, job_.localFolder));
    }
    return downloadFailed(outcome, reason, arrivedText(job_.task.nameOnReceiver(), arrived, told));
}

FtpResult Session::downloadFailed(FtpOutcome outcome, const QString &reason, const QString &detail)
{
    close(outcome, reason);
    if (result_.message)
        result_.message->text += QStringLiteral("\r\n\r\n") + detail;
    return result_;
}

FtpResult Session::upload()
{
    if (hooks_.status)
        hooks_.status(ftptext::kUploading);
    QFile file(result_.localPath);
    if (!file.open(QIODevice::ReadOnly))
        return close(FtpOutcome::Failed, ftptext::kLocalFileError);
    QString name = job_.task.nameOnReceiver();
    if (job_.task.freeName) {
        // Never over a file of someone else's: a name the listing holds is
        // passed over. A server without listings gets the first choice.
        const FolderNames folder = folderNames();
        if (folder.kind == FolderNames::Lost)
            return failed(folder.rc, FtpDirection::Upload);
        if (folder.kind == FolderNames::Known)
            name = freeName(name, folder.names);
        if (name.isEmpty())
            return close(FtpOutcome::Failed, ftptext::kNoFreeName);
        result_.remotePath = inDir(name);
    }
    transfer_.file = &file;
    prepare(curl_, Kind::Upload, &transfer_);
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    result_.written = name;
    const CURLcode rc = perform(curl_, url(result_.remotePath), &transfer_);
    if (rc != CURLE_OK) {
        // A STOR the server refused took nothing: the name is as it was.
        if (rc == CURLE_UPLOAD_FAILED || rc == CURLE_REMOTE_ACCESS_DENIED)
            result_.written.clear();
        const FtpResult result = failed(rc, FtpDirection::Upload);
        transfer_.file = nullptr;
        return result;
    }
    transfer_.file = nullptr;
    // A server may answer 226 for a file it did not keep whole: ask it.
    const RemoteSize told = remoteSize(name);
    if (told.kind == RemoteSize::Lost)
        return failed(told.rc, FtpDirection::Upload);
    if (told.kind == RemoteSize::Missing || (told.kind == RemoteSize::Known && told.size != file.size()))
        return close(FtpOutcome::Failed, ftptext::kIncomplete);
    return moved(ftplog::uploaded(result_.localPath, result_.remotePath), told.kind == RemoteSize::Known);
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

Session::Renamed Session::renameFile(const QString &from, const QString &to, CURLcode *rc)
{
    const long reply = command({QStringLiteral("RNFR ") + inDir(from), QStringLiteral("RNTO ") + inDir(to)}, rc);
    if (*rc == CURLE_OK) {
        log_.write(ftplog::renamed(inDir(from), inDir(to)));
        return Renamed::Done;
    }
    if (connectionLost(*rc))
        return Renamed::Lost;
    // 350 is RNFR's "ready for the new name": then RNTO was refused.
    if (*rc != CURLE_QUOTE_ERROR || transfer_.replies.contains(350))
        return Renamed::Failed;
    // 550 may be "no such file" as well as "not allowed": the caller knows
    // which, from what it knows of the file.
    if (reply == 550)
        return Renamed::NotThere;
    // Refused for good in any other way (not understood, not implemented,
    // not allowed): the server does not rename. A passing refusal (4xx)
    // says nothing of the kind.
    return reply >= 500 ? Renamed::Refused : Renamed::Failed;
}

bool Session::deleteFiles(const QStringList &names, QStringList *left)
{
    QStringList refused;
    for (const QString &name : names) {
        CURLcode rc = CURLE_OK;
        command({QStringLiteral("DELE ") + inDir(name)}, &rc);
        if (rc == CURLE_OK) {
            log_.write(ftplog::deleted(inDir(name)));
            continue;
        }
        if (connectionLost(rc)) {
            // What is still there cannot be told now.
            for (qsizetype i = names.indexOf(name); i < names.size(); ++i)
                refused << names[i];
            for (const QString &r : refused)
                log_.write(ftplog::notDeleted(inDir(r)));
            *left << refused;
            return false;
        }
        refused << name;
    }
    // A refused DELE may mean "not there" as well as "not allowed": the
    // listing tells which; without one every refused name counts as left.
    for (const QString &name : refused) {
        const RemoteSize there = listedSize(name);
        if (there.kind == RemoteSize::Missing)
            continue;
        log_.write(ftplog::notDeleted(inDir(name)));
        *left << name;
        if (there.kind == RemoteSize::Lost)
            return false;
    }
    return true;
}

FtpResult Session::remove()
{
    if (!deleteFiles(job_.task.deletes, &result_.left))
        return close(FtpOutcome::Failed, ftptext::kInterrupted);
    return close(FtpOutcome::Done, {});
}

void Session::noteNothingReplaced()
{
    for (const Replacement &file : job_.task.replaces) {
        result_.receiver.unchanged << file.name;
        result_.receiver.leftOver << file.part;
    }
}

FtpResult Session::replacedNothing(CURLcode rc)
{
    noteNothingReplaced();
    return failed(rc, FtpDirection::Replace);
}

FtpResult Session::replacedNothing(const QString &reason)
{
    noteNothingReplaced();
    return close(FtpOutcome::Failed, reason);
}

FtpResult Session::replace()
{
    const QList<Replacement> &files = job_.task.replaces;
    const auto count = files.size();
    ReceiverFiles &state = result_.receiver;
    // Per file: its own file moved to the backup name, the new one in place.
    QList<bool> aside(count, false), inPlace(count, false), unknown(count, false);
    QStringList names, parts;
    for (const Replacement &file : files) {
        names << file.name;
        parts << file.part;
    }

    // Each backup takes a name the folder does not hold, so that moving a
    // file aside never writes over another: the server's rename replaces
    // its target. A server without listings gets the first choice.
    const FolderNames folder = folderNames();
    if (folder.kind == FolderNames::Lost)
        return replacedNothing(folder.rc);
    QStringList backups;
    QSet<QString> taken = folder.names;
    for (const QString &name : names) {
        const QString backup = folder.kind == FolderNames::Known ? freeName(backupName(name), taken) : backupName(name);
        if (backup.isEmpty()) {
            state.unchanged = names;
            deleteFiles(parts, &state.leftOver);
            return close(FtpOutcome::Failed, ftptext::kNoFreeName);
        }
        taken.insert(backup.toLower());
        backups << backup;
    }

    bool lost = false; // the server is gone: nothing more can be done now
    QString reason;
    qsizetype reached = -1;
    CURLcode rc = CURLE_OK;
    // A server that does not rename, before anything has changed: that is
    // no failure, and the files go up another way.
    const auto refused = [this] { return close(FtpOutcome::Refused, {}); };
    const auto failedAt = [&](const QString &from, const QString &to, const QString &why) {
        reason = why;
        state.failedFrom = from;
        state.failedTo = to;
    };
    for (qsizetype i = 0; i < count && reason.isEmpty(); ++i) {
        reached = i;
        const QString &name = names[i];
        Renamed movedAside = renameFile(name, backups[i], &rc);
        // Servers that do not rename answer RNFR with 550 as well as 502: a
        // 550 to a file the listing shows means the same.
        if (movedAside == Renamed::NotThere && folder.kind == FolderNames::Known
            && folder.names.contains(name.toLower()))
            movedAside = Renamed::Refused;
        switch (movedAside) {
        case Renamed::Done:
            aside[i] = true;
            break;
        case Renamed::NotThere: // the receiver had no such file
            break;
        case Renamed::Refused:
            if (i == 0) // nothing has changed yet
                return refused();
            failedAt(name, backups[i], ftptext::kRenameRefused);
            continue;
        case Renamed::Failed:
            failedAt(name, backups[i], ftptext::kRenameRefused);
            continue;
        case Renamed::Lost: {
            failedAt(name, backups[i], failureReason(rc, 0, FtpDirection::Replace, transfer_, job_.localFolder));
            // Whether the rename was made before the connection failed.
            const RemoteSize still = remoteSize(name);
            aside[i] = still.kind == RemoteSize::Missing;
            unknown[i] = still.kind == RemoteSize::Unknown || still.kind == RemoteSize::Lost;
            lost = still.kind == RemoteSize::Lost;
            continue;
        }
        }
        switch (renameFile(parts[i], name, &rc)) {
        case Renamed::Done:
            inPlace[i] = true;
            break;
        // The part was uploaded and its size checked: a 550 to it, too,
        // means that the server does not rename.
        case Renamed::NotThere:
        case Renamed::Refused:
            if (i == 0 && !aside[i])
                return refused();
            failedAt(parts[i], name, ftptext::kRenameRefused);
            break;
        case Renamed::Failed:
            failedAt(parts[i], name, ftptext::kRenameRefused);
            break;
        case Renamed::Lost:
            failedAt(parts[i], name, failureReason(rc, 0, FtpDirection::Replace, transfer_, job_.localFolder));
            inPlace[i] = true; // perhaps: the rollback finds out
            break;
        }
    }

    if (reason.isEmpty()) {
        // Every new file holds its name: the backups go.
        state.replaced = names;
        QStringList made;
        for (qsizetype i = 0; i < count; ++i)
            if (aside[i]) {
                made << backups[i];
                state.backups.insert(names[i], backups[i]);
            }
        deleteFiles(made, &state.leftOver);
        return close(FtpOutcome::Done, {});
    }

    // Put back what was moved, the last file first. The name only ever
    // holds the new file while its backup exists or it had none, so moving
    // it beside again never touches the receiver's own file.
    for (qsizetype j = reached; j >= 0; --j) {
        if (lost || unknown[j]) {
            unknown[j] = true;
            continue;
        }
        const QString &name = names[j];
        if (inPlace[j]) {
            switch (renameFile(name, parts[j], &rc)) {
            case Renamed::Done:
            case Renamed::NotThere:
                inPlace[j] = false;
                break;
            case Renamed::Lost:
                lost = true;
                unknown[j] = true;
                continue;
            default:
                continue; // the new file stays; so does the backup
            }
        }
        if (aside[j]) {
            const Renamed back = renameFile(backups[j], name, &rc);
            if (back == Renamed::Done)
                aside[j] = false;
            else if (back == Renamed::Lost)
                lost = unknown[j] = true;
        }
    }
    QStringList notInPlace;
    for (qsizetype i = 0; i < count; ++i) {
        if (unknown[i])
            state.unknown << names[i];
        else if (inPlace[i])
            state.replaced << names[i];
        else if (aside[i])
            state.missing << names[i];
        else
            state.unchanged << names[i];
        if (aside[i])
            state.backups.insert(names[i], backups[i]);
        if (aside[i] && !unknown[i])
            state.leftOver << backups[i];
        if (!inPlace[i])
            notInPlace << parts[i];
    }
    if (lost)
        state.leftOver << notInPlace; // nothing more can be done now
    else
        deleteFiles(notInPlace, &state.leftOver);
    return close(reason == ftptext::kNoAnswer ? FtpOutcome::NoAnswer : FtpOutcome::Failed, reason);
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
    // Gone before the handle: its connection says goodbye first.
    const Multi multi(curl_multi_init());
    transfer.multi = multi.get();
    if (!curl || !multi || !usableHost(settings.host))
        return noSession(ftptext::kNoConnection);
    const std::string user = singleByte(settings.user);
    const std::string password = singleByte(settings.password);
    setCommonOptions(curl.get(), job, &transfer, user, password);
    const QString base = urlBase(settings.host, port);

    // Log in: nothing but the login and the server's current directory.
    prepare(curl.get(), Kind::Command, &transfer);
    const CURLcode rc = perform(curl.get(), base + QLatin1Char('/'), &transfer);
    if (rc == CURLE_LOGIN_DENIED)
        return noSession(ftptext::kLoginRefused);
    if (rc != CURLE_OK)
        return noSession(ftptext::kNoConnection);
    log.write(ftplog::kSessionStart);

    Session session(job, hooks, curl.get(), transfer, log, result, base);
    return session.run(job.task.remoteDir);
}

} // namespace kestrovan

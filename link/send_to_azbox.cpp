#include "send_to_azbox.h"

#include "ftp_log.h"
#include "program_folder.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>

namespace kestrovan {

const QStringList &SendToAZBox::uploadOrder()
{
    static const QStringList names{QStringLiteral("DVBS.dat"), QStringLiteral("antenna_list.dat"),
                                   QStringLiteral("all_channel.dat")};
    return names;
}

bool SendToAZBox::canSend(const std::vector<FileImage> &images)
{
    return std::any_of(images.begin(), images.end(),
                       [](const FileImage &image) { return image.name == QLatin1String("all_channel.dat"); });
}

SendToAZBox::SendToAZBox(FtpTransfer &ftp, TelnetSession &telnet, QObject *parent)
    : QObject(parent), ftp_(ftp), telnet_(telnet)
{
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &SendToAZBox::pauseTick);
    connect(&ftp_, &FtpTransfer::finished, this, &SendToAZBox::onTransferFinished);
    connect(&telnet_, &TelnetSession::finished, this, &SendToAZBox::onReloadFinished);
}

bool SendToAZBox::start(const ConnectionSettings &settings, const std::vector<FileImage> &images)
{
    if (running_ || ftp_.isBusy() || telnet_.isBusy() || !canSend(images))
        return false;
    std::vector<FileImage> ordered;
    for (const QString &name : uploadOrder())
        for (const FileImage &image : images)
            if (image.name == name) {
                ordered.push_back(image);
                break;
            }
    settings_ = cleanSettings(settings);
    images_ = std::move(ordered);
    result_ = {};
    next_ = 0;
    running_ = true;
    emit busyChanged(true);
    QTimer::singleShot(0, this, &SendToAZBox::writeCopies);
    return true;
}

void SendToAZBox::writeCopies()
{
    // Nothing goes up unless the reload can follow.
    auto problem = ftpSettingsProblem(settings_);
    if (!problem)
        problem = telnetSettingsProblem(settings_, true);
    if (problem) {
        emit message(*problem);
        end(SendOutcome::InvalidSettings);
        return;
    }
    const QString folder = tmpFolder();
    const QDir tmp(folder);
    for (const FileImage &image : images_) {
        const QString path = tmp.filePath(image.name);
        QSaveFile file(path);
        // Flushed before the commit, so that a full disk shows as one.
        if (!file.open(QIODevice::WriteOnly) || file.write(image.bytes) != image.bytes.size() || !file.flush()
            || !file.commit()) {
            const QString why = writeProblemText(file, folder, path, image.bytes.size());
            file.cancelWriting();
            emit message({LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"), why});
            end(SendOutcome::WriteFailed);
            return;
        }
    }
    stage_ = Stage::Upload;
    uploadNext();
}

QString SendToAZBox::remoteName(const QString &name) const
{
    return stage_ == Stage::Upload ? sendtext::partName(name) : name;
}

bool SendToAZBox::startTask(const FtpTask &task, Stage stage)
{
    stage_ = stage;
    return ftp_.start(settings_, task);
}

void SendToAZBox::uploadNext()
{
    if (next_ == images_.size()) {
        if (stage_ == Stage::DirectUpload) {
            startPause();
            return;
        }
        // Every file is there whole: now they take their names.
        FtpTask task;
        task.direction = FtpDirection::Replace;
        for (const FileImage &image : images_)
            task.replaces << image.name;
        if (!startTask(task, Stage::Replace))
            cleanUp(FtpResult{}, SendOutcome::RenameFailed);
        return;
    }
    const QString &name = images_[next_].name;
    emit statusText(name);
    FtpTask task;
    task.direction = FtpDirection::Upload;
    task.fileName = name;
    task.remoteName = remoteName(name);
    if (startTask(task, stage_))
        return;
    // The worker is taken: the file is not sent, and so neither is the set.
    emit statusClosed();
    FtpResult skipped;
    skipped.fileName = name;
    uploaded(skipped);
}

void SendToAZBox::onTransferFinished(const FtpResult &result)
{
    switch (stage_) {
    case Stage::Upload:
    case Stage::DirectUpload:
        emit statusClosed();
        uploaded(result);
        break;
    case Stage::Replace:
        replaced(result);
        break;
    case Stage::CleanUp:
        result_.leftOver << leftAfterCleanUp(result);
        fail(pendingOutcome_, withReceiverState(pendingFailure_));
        break;
    case Stage::DirectCleanUp:
        // What could not be deleted is left over; the files themselves go
        // up under their names now.
        result_.leftOver << leftAfterCleanUp(result);
        stage_ = Stage::DirectUpload;
        next_ = 0;
        uploadNext();
        break;
    default:
        break; // not a transfer of this send
    }
}

QStringList SendToAZBox::leftAfterCleanUp(const FtpResult &result) const
{
    // The deletes tell what is left; a session that never got to them (no
    // login, no answer to the change of folder) leaves them all.
    return result.ok() || !result.left.isEmpty() ? result.left : cleanUpNames_;
}

void SendToAZBox::uploaded(const FtpResult &result)
{
    const QString &name = images_[next_].name;
    result_.uploads.push_back({name, remoteName(name), result.outcome});
    if (result.ok()) {
        if (stage_ == Stage::DirectUpload)
            result_.replaced << name;
        ++next_;
        uploadNext();
        return;
    }
    if (stage_ == Stage::DirectUpload) {
        // Written over in place: what the receiver holds of it is unknown.
        if (result.outcome != FtpOutcome::NoSession)
            result_.incomplete << name;
        fail(SendOutcome::UploadFailed, withReceiverState(result));
    } else {
        cleanUp(result, SendOutcome::UploadFailed);
    }
}

void SendToAZBox::replaced(const FtpResult &result)
{
    if (result.ok()) {
        result_.replaced = result.receiver.replaced;
        result_.leftOver << result.receiver.leftOver;
        startPause();
        return;
    }
    if (result.outcome == FtpOutcome::Refused) {
        // Nothing was renamed: every file goes up under its name, after the
        // temporary files are out of the way.
        result_.direct = true;
        FtpLog(tmpFolder()).write(sendtext::kDirectLog);
        FtpTask task;
        task.direction = FtpDirection::Delete;
        for (const FileImage &image : images_)
            task.deletes << sendtext::partName(image.name);
        cleanUpNames_ = task.deletes;
        if (!startTask(task, Stage::DirectCleanUp))
            onTransferFinished({});
        return;
    }
    if (result.outcome == FtpOutcome::NoSession) {
        // Not even logged in: the temporary files are all still there.
        cleanUp(result, SendOutcome::RenameFailed);
        return;
    }
    const ReceiverFiles &r = result.receiver;
    result_.replaced = r.replaced;
    result_.missing = r.missing;
    result_.unknown = r.unknown;
    result_.leftOver << r.leftOver;
    fail(SendOutcome::RenameFailed, withReceiverState(result));
}

LinkMessage SendToAZBox::withReceiverState(const FtpResult &failure) const
{
    LinkMessage m = failure.message.value_or(LinkMessage{LinkMessage::Icon::None, QStringLiteral("Kestrovan"),
                                                         QStringLiteral("Unable To Complete Request.")});
    m.text += QStringLiteral("\r\n\r\n") + receiverState();
    return m;
}

QString SendToAZBox::receiverState() const
{
    const auto list = [](const QStringList &names) -> QString {
        return names.join(QStringLiteral(", ")) + QLatin1Char('.');
    };
    QStringList unchanged;
    for (const FileImage &image : images_)
        if (!result_.replaced.contains(image.name) && !result_.incomplete.contains(image.name)
            && !result_.missing.contains(image.name) && !result_.unknown.contains(image.name))
            unchanged << image.name;
    QStringList backups, temporaries;
    for (const QString &name : result_.leftOver)
        (name.endsWith(QLatin1String(".old")) ? backups : temporaries) << name;

    QStringList lines;
    const bool changed = unchanged.size() != static_cast<qsizetype>(images_.size());
    if (result_.direct)
        lines << QStringLiteral("The server does not rename files: they were uploaded directly.");
    if (!changed && !result_.direct) {
        lines << sendtext::kUnchanged;
    } else {
        if (!result_.replaced.isEmpty())
            lines << QStringLiteral("Replaced on the AZBox: ") + list(result_.replaced);
        for (const QString &name : result_.incomplete)
            lines << name + QStringLiteral(" on the AZBox may be incomplete.");
        for (const QString &name : result_.missing)
            lines << QStringLiteral("Missing on the AZBox: ") + name + QStringLiteral("; its old copy is ")
                         + backupName(name) + QLatin1Char('.');
        if (!result_.unknown.isEmpty())
            lines << QStringLiteral("Not known, as the server stopped answering: ") + list(result_.unknown);
        if (!unchanged.isEmpty())
            lines << QStringLiteral("Left as they were: ") + list(unchanged);
    }
    if (!backups.isEmpty())
        lines << QStringLiteral("Backups left on the AZBox: ") + list(backups);
    if (!temporaries.isEmpty())
        lines << QStringLiteral("Temporary files left on the AZBox: ") + list(temporaries);
    if (changed)
        lines << (backups.isEmpty() ? QStringLiteral("The AZBox was not told to reload: send the files again before "
                                                     "restarting it.")
                                    : QStringLiteral("The AZBox was not told to reload: send the files again, or "
                                                     "give each backup its name back (\"x.old\" to \"x\"), before "
                                                     "restarting it."));
    return lines.join(QStringLiteral("\r\n"));
}

void SendToAZBox::cleanUp(const FtpResult &failure, SendOutcome outcome)
{
    pendingFailure_ = failure;
    pendingOutcome_ = outcome;
    // The temporary files the server may hold, the one that failed with them.
    FtpTask task;
    task.direction = FtpDirection::Delete;
    for (const SentFile &sent : result_.uploads)
        if (sent.outcome != FtpOutcome::NoSession && sent.remoteName != sent.name)
            task.deletes << sent.remoteName;
    task.deletes.removeDuplicates();
    cleanUpNames_ = task.deletes;
    if (task.deletes.isEmpty() || !startTask(task, Stage::CleanUp)) {
        result_.leftOver << task.deletes;
        fail(outcome, withReceiverState(failure));
    }
}

void SendToAZBox::startPause()
{
    // The receiver gets a moment to settle before it is told to reload.
    stage_ = Stage::Pause;
    pauseStep_ = 0;
    emit statusText(QStringLiteral("Uploading."));
    pause_.start(limits_.pauseMs / 3);
}

void SendToAZBox::pauseTick()
{
    ++pauseStep_;
    if (pauseStep_ < 3) {
        emit statusText(pauseStep_ == 1 ? QStringLiteral("Uploading..") : QStringLiteral("Uploading..."));
        pause_.start(limits_.pauseMs / 3 + (pauseStep_ == 2 ? limits_.pauseMs % 3 : 0));
        return;
    }
    emit statusClosed();
    stage_ = Stage::Reload;
    if (!telnet_.reload(settings_))
        end(SendOutcome::ReloadFailed);
}

void SendToAZBox::onReloadFinished(const TelnetResult &result)
{
    if (stage_ != Stage::Reload)
        return;
    result_.reload = result;
    if (result.message) {
        // The receiver did not take the reload: the user must know that the
        // new set is there all the same.
        LinkMessage m = *result.message;
        if (result.outcome == TelnetOutcome::NoAnswer || result.outcome == TelnetOutcome::ConnectionLost
            || result.outcome == TelnetOutcome::ConnectFailed)
            m.text += sendtext::kSentNotReloaded;
        emit message(m);
    }
    end(result.ok() ? SendOutcome::Done : SendOutcome::ReloadFailed);
}

void SendToAZBox::fail(SendOutcome outcome, const LinkMessage &message)
{
    emit this->message(message);
    end(outcome);
}

void SendToAZBox::end(SendOutcome outcome)
{
    stage_ = Stage::Idle;
    result_.outcome = outcome;
    running_ = false;
    emit busyChanged(false);
    emit finished(result_);
}

} // namespace kestrovan

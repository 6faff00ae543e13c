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
    cleanUpLimit_.setSingleShot(true);
    connect(&cleanUpLimit_, &QTimer::timeout, this, &SendToAZBox::cleanUpTimedOut);
    connect(&ftp_, &FtpTransfer::finished, this, &SendToAZBox::onTransferFinished);
    connect(&telnet_, &TelnetSession::finished, this, &SendToAZBox::onReloadFinished);
    connect(&tmpHold_, &TmpFolderHold::held, this, &SendToAZBox::writeCopies);
    connect(&tmpHold_, &TmpFolderHold::refused, this, [this](FolderHold::Holder holder) {
        emit message(tmpFolderHeldMessage(tmpFolder(), holder, true));
        end(SendOutcome::WriteFailed);
    });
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
    created_.clear();
    copies_.clear();
    copiesFolder_.clear();
    remoteFolder_.clear();
    failedFile_.clear();
    copyFailure_.clear();
    sizeUnchecked_.clear();
    putBackQueue_.clear();
    putBackFailure_.clear();
    stop_ = false;
    cutByStop_ = false;
    running_ = true;
    emit busyChanged(true);
    QTimer::singleShot(0, this, &SendToAZBox::writeCopies);
    return true;
}

void SendToAZBox::writeCopies()
{
    if (stop_) {
        stopHere(sendtext::kStopNothingSentLog);
        return;
    }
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
    // Comes back here once the folder is held.
    if (!tmpHold_.isHeld() && !tmpHold_.take(folder))
        return;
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

bool SendToAZBox::startTask(const FtpTask &task, Stage stage)
{
    stage_ = stage;
    // The temporary files, the receiver's own files and their copies are
    // all in the folder the first session worked in: a session anywhere
    // else would rename, delete or write over the wrong files.
    FtpTask inFolder = task;
    if (!remoteFolder_.isEmpty()) {
        inFolder.remoteDir = remoteFolder_;
        inFolder.stayInDir = true;
    }
    if (!ftp_.start(settings_, inFolder))
        return false;
    // Once the window has closed, deleting the temporary files may not hold
    // the program for long: what is not deleted in time is named in the log.
    if (stop_ && (stage == Stage::CleanUp || stage == Stage::DirectCleanUp))
        cleanUpLimit_.start(limits_.closingCleanUpMs);
    return true;
}

void SendToAZBox::startFileTask(const FtpTask &task, Stage stage, const QString &name)
{
    if (startTask(task, stage))
        return;
    // The worker is taken: the file is not moved, as if its session failed.
    FtpResult skipped;
    skipped.fileName = name;
    onTransferFinished(skipped);
}

void SendToAZBox::uploadNext()
{
    // A stop never lets the renames begin, and never leaves a direct upload
    // half made.
    if (stop_ && stage_ == Stage::Upload) {
        cutByStop_ = true;
        cleanUp(FtpResult{}, SendOutcome::Stopped);
        return;
    }
    if (stop_ && stage_ == Stage::DirectUpload && next_ < images_.size()) {
        cutByStop_ = true;
        startPutBack(FtpResult{});
        return;
    }
    if (next_ == images_.size()) {
        if (stage_ == Stage::DirectUpload) {
            startPause();
            return;
        }
        // Every file is there whole: now they take their names.
        FtpTask task;
        task.direction = FtpDirection::Replace;
        for (const SentFile &sent : result_.uploads)
            task.replaces << Replacement{sent.name, sent.remoteName};
        if (!startTask(task, Stage::Replace))
            cleanUp(FtpResult{}, SendOutcome::RenameFailed);
        return;
    }
    const QString &name = images_[next_].name;
    emit statusText(name);
    FtpTask task;
    task.direction = FtpDirection::Upload;
    task.fileName = name;
    if (stage_ == Stage::Upload) {
        task.remoteName = partName(name);
        task.freeName = true;
    }
    // Where the worker is taken, the file is not sent, and so neither is the set.
    startFileTask(task, stage_, name);
}

void SendToAZBox::onTransferFinished(const FtpResult &result)
{
    if (running_ && remoteFolder_.isEmpty())
        remoteFolder_ = result.folder;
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
        // up under their names once the receiver's own are kept here.
        result_.leftOver << leftAfterCleanUp(result);
        if (stop_) {
            logLines(receiverState());
            stopHere({});
            break;
        }
        startFetch();
        break;
    case Stage::Fetch:
        emit statusClosed();
        fetched(result);
        break;
    case Stage::PutBack:
        emit statusClosed();
        putBackDone(result);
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
    const bool direct = stage_ == Stage::DirectUpload;
    const QString planned = direct ? name : partName(name);
    result_.uploads.push_back({name, result.written.isEmpty() ? planned : result.written, result.outcome});
    // Only what this send wrote is ever deleted again.
    if (!direct && !result.written.isEmpty())
        created_ << result.written;
    if (result.ok()) {
        noteSizeCheck(name, result);
        if (direct)
            result_.replaced << name;
        ++next_;
        uploadNext();
        return;
    }
    // Once logged in, the failure is this file's.
    if (result.outcome != FtpOutcome::NoSession)
        failedFile_ = QStringLiteral("The upload of ") + name + QStringLiteral(" failed.");
    if (direct) {
        // Written over in place: what the receiver holds of it is unknown
        // until its own bytes are back.
        if (!result.written.isEmpty())
            result_.incomplete << name;
        startPutBack(result);
    } else {
        cleanUp(result, SendOutcome::UploadFailed);
    }
}

void SendToAZBox::startFetch()
{
    // A folder of copies that an earlier send left may be the one its
    // message pointed the user to: each send fetches into a new folder of
    // its own, the first free one, and never into another.
    const QDir tmp(tmpFolder());
    QString unusable;
    for (int n = 1; n <= kNameChoices && copiesFolder_.isEmpty() && unusable.isEmpty(); ++n) {
        const QString name = numberedName(sendtext::kCopiesFolder, n);
        if (tmp.mkdir(name))
            copiesFolder_ = tmp.filePath(name);
        else if (!tmp.exists(name))
            unusable = tmp.filePath(name);
    }
    if (copiesFolder_.isEmpty()) {
        const QString why = unusable.isEmpty()
                                ? QStringLiteral("There is no free folder in ") + QDir::toNativeSeparators(tmp.path())
                                      + QStringLiteral(" for the copies of the AZBox's files.")
                                : QStringLiteral("The folder ") + QDir::toNativeSeparators(unusable)
                                      + QStringLiteral(" cannot take the copies of the AZBox's files.");
        copyFailed({LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"), why},
                   QStringLiteral("the AZBox's files"));
        return;
    }
    next_ = 0;
    fetchNext();
}

void SendToAZBox::fetchNext()
{
    if (next_ == images_.size()) {
        stage_ = Stage::DirectUpload;
        next_ = 0;
        uploadNext();
        return;
    }
    const QString &name = images_[next_].name;
    emit statusText(name);
    FtpTask task;
    task.direction = FtpDirection::Download;
    task.fileName = name;
    task.localFolder = copiesFolder_;
    task.absentIsFine = true; // then it needs no copy
    startFileTask(task, Stage::Fetch, name);
}

void SendToAZBox::fetched(const FtpResult &result)
{
    if (stop_) {
        // Nothing was written over yet.
        logLines(receiverState());
        stopHere({});
        return;
    }
    const QString &name = images_[next_].name;
    if (result.ok() && !result.sizeChecked) {
        // A copy that may have been cut short on the way is no copy to put
        // back over the receiver's file.
        copyFailed({LinkMessage::Icon::None, QStringLiteral("Kestrovan"), ftptext::sizesNotTold({name})},
                   QStringLiteral("a copy of the AZBox's ") + name + QStringLiteral(" known to be whole"));
        return;
    }
    if (result.ok()) {
        copies_ << name;
    } else if (result.outcome != FtpOutcome::FileMissing || !result.listedMissing) {
        // A file the receiver has, or may have, that cannot be kept here is
        // not written over: only a listing tells for sure that it is not
        // there, a refused download does not.
        copyFailed(result.message.value_or(LinkMessage{LinkMessage::Icon::None, QStringLiteral("Kestrovan"),
                                                       QStringLiteral("Unable To Complete Request.")}),
                   QStringLiteral("a copy of the AZBox's ") + name);
        return;
    }
    // A file the receiver does not have needs no copy: where the send
    // fails, the one it wrote is deleted.
    ++next_;
    fetchNext();
}

void SendToAZBox::copyFailed(const LinkMessage &why, const QString &what)
{
    copyFailure_ = what;
    LinkMessage m = why;
    m.text += QStringLiteral("\r\n\r\n") + receiverState();
    fail(SendOutcome::CopyFailed, m);
}

void SendToAZBox::startPutBack(const FtpResult &failure)
{
    directFailure_ = failure.message.value_or(LinkMessage{LinkMessage::Icon::None, QStringLiteral("Kestrovan"),
                                                          QStringLiteral("Unable To Complete Request.")});
    putBackQueue_.clear();
    for (const FileImage &image : images_)
        if (result_.replaced.contains(image.name) || result_.incomplete.contains(image.name))
            putBackQueue_ << image.name;
    if (!putBackQueue_.isEmpty())
        FtpLog(tmpFolder()).write(sendtext::kPutBackLog);
    putBackNext();
}

void SendToAZBox::putBackNext()
{
    if (putBackQueue_.isEmpty()) {
        LinkMessage m = withFailedFile(directFailure_);
        m.text += QStringLiteral("\r\n\r\n") + receiverState();
        fail(SendOutcome::UploadFailed, m);
        return;
    }
    const QString &name = putBackQueue_.first();
    emit statusText(name);
    FtpTask task;
    if (copies_.contains(name)) {
        task.direction = FtpDirection::Upload;
        task.fileName = name;
        task.localFolder = copiesFolder_;
    } else {
        task.direction = FtpDirection::Delete;
        task.deletes = QStringList{name};
    }
    startFileTask(task, Stage::PutBack, name);
}

void SendToAZBox::putBackDone(const FtpResult &result)
{
    const QString name = putBackQueue_.takeFirst();
    const bool upload = copies_.contains(name);
    if (result.ok() && (upload || result.left.isEmpty())) {
        if (upload)
            noteSizeCheck(name, result);
        result_.replaced.removeAll(name);
        result_.incomplete.removeAll(name);
        result_.putBack << name;
    } else {
        if (putBackFailure_.isEmpty())
            putBackFailure_ = result.message ? result.message->text
                                             : QStringLiteral("The server did not delete ") + name + QLatin1Char('.');
        if (upload && !result.written.isEmpty()) {
            // Written over once more, and cut off again.
            result_.replaced.removeAll(name);
            if (!result_.incomplete.contains(name))
                result_.incomplete << name;
        } else if (!upload && result.outcome == FtpOutcome::Failed) {
            // The server went while deleting: whether it did is not known.
            result_.replaced.removeAll(name);
            result_.incomplete.removeAll(name);
            result_.unknown << name;
        }
    }
    putBackNext();
}

void SendToAZBox::replaced(const FtpResult &result)
{
    if (result.ok()) {
        result_.replaced = result.receiver.replaced;
        result_.backups = result.receiver.backups;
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
        task.deletes = created_;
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
    if (r.failedFrom.isEmpty() && r.replaced.isEmpty() && r.missing.isEmpty() && r.unknown.isEmpty()) {
        // Cut off before its first rename (no answer, no listing, the
        // connection gone): the receiver's files are as they were, and what
        // is left of the temporary files goes in a session of its own.
        cleanUp(result, SendOutcome::RenameFailed, r.leftOver);
        return;
    }
    if (!r.failedFrom.isEmpty())
        failedFile_ = QStringLiteral("Renaming ") + r.failedFrom + QStringLiteral(" to ") + r.failedTo
                      + QStringLiteral(" failed.");
    result_.replaced = r.replaced;
    result_.missing = r.missing;
    result_.unknown = r.unknown;
    result_.backups = r.backups;
    result_.leftOver << r.leftOver;
    fail(SendOutcome::RenameFailed, withReceiverState(result));
}

LinkMessage SendToAZBox::withReceiverState(const FtpResult &failure) const
{
    LinkMessage m = withFailedFile(failure.message.value_or(
        LinkMessage{LinkMessage::Icon::None, QStringLiteral("Kestrovan"), QStringLiteral("Unable To Complete Request.")}));
    m.text += QStringLiteral("\r\n\r\n") + receiverState();
    return m;
}

LinkMessage SendToAZBox::withFailedFile(const LinkMessage &message) const
{
    LinkMessage m = message;
    if (!failedFile_.isEmpty())
        m.text += QStringLiteral("\r\n\r\n") + failedFile_;
    return m;
}

bool SendToAZBox::receiverChanged() const
{
    // A file put back counts as left as it was.
    for (const FileImage &image : images_)
        if (result_.replaced.contains(image.name) || result_.incomplete.contains(image.name)
            || result_.missing.contains(image.name) || result_.unknown.contains(image.name))
            return true;
    return false;
}

bool SendToAZBox::copiesNamed() const { return result_.direct && receiverChanged() && !copies_.isEmpty(); }

QString SendToAZBox::receiverState() const
{
    const auto list = [](const QStringList &names) -> QString {
        return names.join(QStringLiteral(", ")) + QLatin1Char('.');
    };
    QStringList unchanged;
    for (const FileImage &image : images_)
        if (!result_.replaced.contains(image.name) && !result_.incomplete.contains(image.name)
            && !result_.missing.contains(image.name) && !result_.unknown.contains(image.name)
            && !result_.putBack.contains(image.name))
            unchanged << image.name;
    QStringList backups, temporaries;
    for (const QString &name : result_.leftOver)
        (std::find(result_.backups.cbegin(), result_.backups.cend(), name) != result_.backups.cend() ? backups
                                                                                                       : temporaries)
            << name;

    QStringList lines;
    const bool changed = receiverChanged();
    if (result_.direct) {
        if (!copyFailure_.isEmpty())
            lines << QStringLiteral("The server does not rename files, and ") + copyFailure_
                         + QStringLiteral(" could not be fetched to put back if the send failed: nothing was sent.");
        else if (changed || !result_.putBack.isEmpty())
            lines << QStringLiteral("The server does not rename files: they were uploaded directly.");
        else
            lines << QStringLiteral("The server does not rename files.");
        if (!putBackFailure_.isEmpty())
            lines << QStringLiteral("Not every file could be put back: ") + putBackFailure_;
    }
    if (!changed) {
        lines << (result_.putBack.isEmpty() ? sendtext::kUnchanged : sendtext::kPutBack);
    } else {
        if (!result_.putBack.isEmpty())
            lines << QStringLiteral("Put back as they were: ") + list(result_.putBack);
        if (!result_.replaced.isEmpty())
            lines << QStringLiteral("Replaced on the AZBox: ") + list(result_.replaced);
        for (const QString &name : result_.incomplete)
            lines << name + QStringLiteral(" on the AZBox may be incomplete.");
        for (const QString &name : result_.missing)
            lines << QStringLiteral("Missing on the AZBox: ") + name + QStringLiteral("; its old copy is ")
                         + result_.backups.value(name) + QLatin1Char('.');
        if (!result_.unknown.isEmpty())
            lines << QStringLiteral("Not known, as the server stopped answering: ") + list(result_.unknown);
        if (!unchanged.isEmpty())
            lines << QStringLiteral("Left as they were: ") + list(unchanged);
    }
    if (!backups.isEmpty())
        lines << QStringLiteral("Backups left on the AZBox: ") + list(backups);
    if (!temporaries.isEmpty())
        lines << QStringLiteral("Temporary files left on the AZBox: ") + list(temporaries);
    if (changed && result_.direct) {
        // Not even the receiver's own files could all go back.
        if (copiesNamed())
            lines << QStringLiteral("The AZBox's own files as they were before the send are in ")
                         + QDir::toNativeSeparators(copiesFolder_) + QLatin1Char('.');
        lines << QStringLiteral("The AZBox was not told to reload: do not restart it before a send has succeeded.");
    } else if (changed && backups.isEmpty()) {
        lines << QStringLiteral("The AZBox was not told to reload: send the files again before restarting it.");
    } else if (changed) {
        QStringList moves;
        for (const QString &backup : backups)
            moves << backup + QStringLiteral(" to ") + result_.backups.key(backup);
        lines << QStringLiteral("The AZBox was not told to reload: send the files again, or give each backup its "
                                "name back (")
                     + moves.join(QStringLiteral(", ")) + QStringLiteral("), before restarting it.");
    }
    return lines.join(QStringLiteral("\r\n"));
}

void SendToAZBox::cleanUp(const FtpResult &failure, SendOutcome outcome)
{
    // The temporary files this send wrote, the one that failed with them.
    cleanUp(failure, outcome, created_);
}

void SendToAZBox::cleanUp(const FtpResult &failure, SendOutcome outcome, const QStringList &names)
{
    pendingFailure_ = failure;
    pendingOutcome_ = outcome;
    FtpTask task;
    task.direction = FtpDirection::Delete;
    task.deletes = names;
    task.deletes.removeDuplicates();
    cleanUpNames_ = task.deletes;
    if (task.deletes.isEmpty() || !startTask(task, Stage::CleanUp)) {
        result_.leftOver << task.deletes;
        fail(outcome, withReceiverState(failure));
    }
}

void SendToAZBox::startPause()
{
    if (stop_) {
        stopHere(sendtext::kStopBeforeReloadLog);
        return;
    }
    // The receiver gets a moment to settle before it is told to reload.
    stage_ = Stage::Pause;
    pauseStep_ = 0;
    emit statusText(QStringLiteral("Uploading."));
    pause_.start(limits_.pauseMs / 3);
}

void SendToAZBox::pauseTick()
{
    if (stage_ != Stage::Pause)
        return; // stopped meanwhile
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
        tell(m);
    }
    end(result.ok() ? SendOutcome::Done : SendOutcome::ReloadFailed);
}

void SendToAZBox::fail(SendOutcome outcome, const LinkMessage &message)
{
    tell(message);
    end(cutByStop_ ? SendOutcome::Stopped : outcome);
}

void SendToAZBox::stop()
{
    if (!running_ || stop_)
        return;
    stop_ = true;
    const FtpLog log(tmpFolder());
    switch (stage_) {
    case Stage::Idle:
        // The working copies are not written yet: nothing goes up.
        if (tmpHold_.isWaiting()) {
            tmpHold_.cancel();
            QTimer::singleShot(0, this, &SendToAZBox::writeCopies);
        }
        break;
    case Stage::Upload:
        // A temporary name harms nothing: the upload is cut at once.
        log.write(sendtext::kStopBeforeRenamesLog);
        cutByStop_ = true;
        ftp_.cancel();
        break;
    case Stage::Replace:
        // Cut in the middle, the renames would leave a mixed set.
        log.write(sendtext::kStopAfterRenamesLog);
        break;
    case Stage::CleanUp:
        cleanUpLimit_.start(limits_.closingCleanUpMs);
        break;
    case Stage::DirectCleanUp:
        log.write(sendtext::kStopBeforeDirectLog);
        cleanUpLimit_.start(limits_.closingCleanUpMs);
        break;
    case Stage::Fetch:
        log.write(sendtext::kStopBeforeDirectLog);
        cutByStop_ = true;
        ftp_.cancel();
        break;
    case Stage::DirectUpload:
        log.write(sendtext::kStopDirectLog);
        cutByStop_ = true;
        ftp_.cancel();
        break;
    case Stage::PutBack:
        break; // the receiver's own files go back first
    case Stage::Pause:
        pause_.stop();
        emit statusClosed();
        stopHere(sendtext::kStopBeforeReloadLog);
        break;
    case Stage::Reload:
        log.write(sendtext::kStopDuringReloadLog);
        break;
    }
}

void SendToAZBox::stopHere(const QString &logLine)
{
    cutByStop_ = true;
    if (!logLine.isEmpty())
        FtpLog(tmpFolder()).write(logLine);
    end(SendOutcome::Stopped);
}

void SendToAZBox::cleanUpTimedOut()
{
    if (stage_ == Stage::CleanUp || stage_ == Stage::DirectCleanUp)
        ftp_.cancel();
}

void SendToAZBox::tell(const LinkMessage &message)
{
    if (!stop_) {
        emit this->message(message);
        return;
    }
    // No one is there to read it: what the receiver holds goes into the log.
    // Where the stop cut the send, the failure is the stop itself.
    logLines(cutByStop_ ? receiverState() : message.text);
}

void SendToAZBox::logLines(const QString &text) const
{
    const FtpLog log(tmpFolder());
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        log.write(QStringLiteral(" -> ") + line);
}

void SendToAZBox::noteSizeCheck(const QString &name, const FtpResult &upload)
{
    sizeUnchecked_.removeAll(name);
    if (!upload.sizeChecked)
        sizeUnchecked_ << name;
}

QStringList SendToAZBox::uncheckedOnReceiver() const
{
    // What the receiver holds of the send under each name: its upload, or
    // its own bytes put back.
    QStringList names;
    for (const FileImage &image : images_)
        if (sizeUnchecked_.contains(image.name)
            && (result_.replaced.contains(image.name) || result_.putBack.contains(image.name)))
            names << image.name;
    return names;
}

void SendToAZBox::end(SendOutcome outcome)
{
    cleanUpLimit_.stop();
    // However the send went, a file on the receiver that the server may
    // have cut short is told last.
    result_.sizesNotChecked = uncheckedOnReceiver();
    if (!result_.sizesNotChecked.isEmpty()) {
        const QString text = ftptext::sizesNotTold(result_.sizesNotChecked)
                             + QStringLiteral(" Receive the files again and check that the lists are complete; "
                                              "send them again where they are not.");
        if (stop_)
            logLines(text);
        else
            emit message({LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"), text});
    }
    if (stop_ && outcome == SendOutcome::Stopped)
        FtpLog(tmpFolder()).write(sendtext::kStoppedLog);
    result_.stopRequested = stop_;
    // Copies that no message named are needed no more: after a whole
    // send, or where the receiver holds its own files.
    const bool sent = outcome == SendOutcome::Done || outcome == SendOutcome::ReloadFailed;
    if (!copiesFolder_.isEmpty() && (sent || !copiesNamed()))
        QDir(copiesFolder_).removeRecursively();
    stage_ = Stage::Idle;
    result_.outcome = outcome;
    running_ = false;
    tmpHold_.release();
    emit busyChanged(false);
    emit finished(result_);
}

} // namespace kestrovan

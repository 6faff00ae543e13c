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
    pending_.reset();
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
        task.direction = FtpDirection::Rename;
        for (const FileImage &image : images_)
            task.renames.append({sendtext::partName(image.name), image.name});
        if (!startTask(task, Stage::Rename))
            cleanUp({LinkMessage::Icon::None, QStringLiteral("Kestrovan"), sendtext::kUnchanged});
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
    case Stage::Rename:
        renamed(result);
        break;
    case Stage::CleanUp:
        fail(pendingOutcome_, *pending_);
        break;
    case Stage::DirectCleanUp:
        // What could not be deleted is overwritten or left over; the
        // files themselves go up under their names now.
        stage_ = Stage::DirectUpload;
        next_ = static_cast<std::size_t>(result_.replaced.size());
        uploadNext();
        break;
    default:
        break; // not a transfer of this send
    }
}

void SendToAZBox::uploaded(const FtpResult &result)
{
    const QString &name = images_[next_].name;
    result_.uploads.push_back({name, remoteName(name), result.outcome});
    if (result.ok()) {
        ++next_;
        uploadNext();
        return;
    }
    LinkMessage m = result.message.value_or(
        LinkMessage{LinkMessage::Icon::None, QStringLiteral("Kestrovan"), QStringLiteral("Unable To Complete Request.")});
    m.text += QStringLiteral("\r\n\r\n") + receiverState(name);
    if (stage_ == Stage::DirectUpload)
        fail(SendOutcome::UploadFailed, m);
    else
        cleanUp(m);
}

void SendToAZBox::renamed(const FtpResult &result)
{
    for (int i = 0; i < result.renamed && i < static_cast<int>(images_.size()); ++i)
        result_.replaced << images_[static_cast<std::size_t>(i)].name;
    if (result.ok()) {
        startPause();
        return;
    }
    if (result.outcome == FtpOutcome::Refused) {
        // As before renaming: every file that has not taken its name goes up
        // under it, after the temporary files are out of the way.
        result_.direct = true;
        FtpLog(tmpFolder()).write(sendtext::kDirectLog);
        FtpTask task;
        task.direction = FtpDirection::Delete;
        for (std::size_t i = static_cast<std::size_t>(result_.replaced.size()); i < images_.size(); ++i)
            task.deletes << sendtext::partName(images_[i].name);
        if (!startTask(task, Stage::DirectCleanUp))
            onTransferFinished({});
        return;
    }
    LinkMessage m = result.message.value_or(
        LinkMessage{LinkMessage::Icon::None, QStringLiteral("Kestrovan"), QStringLiteral("Unable To Complete Request.")});
    m.text += QStringLiteral("\r\n\r\n") + receiverState({});
    pendingOutcome_ = SendOutcome::RenameFailed;
    cleanUp(m);
}

QString SendToAZBox::receiverState(const QString &failedName) const
{
    if (result_.replaced.isEmpty() && !result_.direct)
        return sendtext::kUnchanged;
    QStringList kept;
    for (const FileImage &image : images_)
        if (!result_.replaced.contains(image.name) && !(result_.direct && image.name == failedName))
            kept << image.name;
    QStringList lines;
    if (result_.direct)
        lines << QStringLiteral("The server does not rename files: they were uploaded directly.");
    if (!result_.replaced.isEmpty())
        lines << QStringLiteral("Replaced on the AZBox: ") + result_.replaced.join(QStringLiteral(", "))
                     + QLatin1Char('.');
    if (result_.direct && !failedName.isEmpty())
        lines << failedName + QStringLiteral(" on the AZBox may be incomplete.");
    if (!kept.isEmpty())
        lines << QStringLiteral("Left as they were: ") + kept.join(QStringLiteral(", ")) + QLatin1Char('.');
    return lines.join(QStringLiteral("\r\n"));
}

void SendToAZBox::cleanUp(const LinkMessage &message)
{
    pending_ = message;
    if (stage_ == Stage::Upload)
        pendingOutcome_ = SendOutcome::UploadFailed;
    // The temporary files the server may hold, the one that failed with them.
    FtpTask task;
    task.direction = FtpDirection::Delete;
    for (const SentFile &sent : result_.uploads)
        if (sent.outcome != FtpOutcome::NoSession && sent.remoteName != sent.name)
            task.deletes << sent.remoteName;
    if (stage_ == Stage::Rename)
        for (std::size_t i = static_cast<std::size_t>(result_.replaced.size()); i < images_.size(); ++i)
            task.deletes << sendtext::partName(images_[i].name);
    task.deletes.removeDuplicates();
    if (task.deletes.isEmpty() || !startTask(task, Stage::CleanUp))
        fail(pendingOutcome_, message);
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
    pending_.reset();
    result_.outcome = outcome;
    running_ = false;
    emit busyChanged(false);
    emit finished(result_);
}

} // namespace kestrovan

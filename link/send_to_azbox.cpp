#include "send_to_azbox.h"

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
    settings_ = settings;
    images_ = std::move(ordered);
    result_ = {};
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
    const QDir tmp(tmpFolder());
    for (const FileImage &image : images_) {
        const QString path = tmp.filePath(image.name);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(image.bytes) != image.bytes.size() || !file.commit()) {
            const QString error = file.errorString();
            file.cancelWriting();
            emit message({LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
                          error + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(path)});
            end(SendOutcome::WriteFailed);
            return;
        }
    }
    uploadNext();
}

void SendToAZBox::uploadNext()
{
    const std::size_t index = result_.uploads.size();
    if (index == images_.size()) {
        // The receiver gets a moment to settle before it is told to reload.
        pauseStep_ = 0;
        emit statusText(QStringLiteral("Uploading."));
        pause_.start(limits_.pauseMs / 3);
        return;
    }
    const QString &name = images_[index].name;
    emit statusText(name);
    if (ftp_.start(settings_, name, FtpDirection::Upload)) {
        waitingUpload_ = true;
        return;
    }
    emit statusClosed();
    result_.uploads.push_back({name, FtpOutcome::NoSession});
    end(SendOutcome::UploadFailed);
}

void SendToAZBox::onTransferFinished(const FtpResult &result)
{
    if (!waitingUpload_)
        return;
    waitingUpload_ = false;
    emit statusClosed();
    result_.uploads.push_back({result.fileName, result.outcome});
    if (!result.ok()) {
        end(SendOutcome::UploadFailed);
        return;
    }
    uploadNext();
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
    if (!telnet_.reload(settings_)) {
        end(SendOutcome::ReloadFailed);
        return;
    }
    waitingReload_ = true;
}

void SendToAZBox::onReloadFinished(const TelnetResult &result)
{
    if (!waitingReload_)
        return;
    waitingReload_ = false;
    result_.reload = result;
    end(result.ok() ? SendOutcome::Done : SendOutcome::ReloadFailed);
}

void SendToAZBox::end(SendOutcome outcome)
{
    result_.outcome = outcome;
    running_ = false;
    emit busyChanged(false);
    emit finished(result_);
}

} // namespace kestrovan

#include "receive_from_azbox.h"

#include "program_folder.h"

#include <QDir>
#include <QTimer>

#include <algorithm>

namespace kestrovan {

const ReceivedFile *ReceiveResult::file(const QString &name) const
{
    for (const ReceivedFile &f : files)
        if (f.name == name)
            return &f;
    return nullptr;
}

bool ReceiveResult::arrived(const QString &name) const
{
    const ReceivedFile *f = file(name);
    return f && f->arrived();
}

bool ReceiveResult::allArrived() const
{
    return !files.empty() && std::all_of(files.begin(), files.end(), [](const auto &f) { return f.arrived(); });
}

QStringList ReceiveResult::sizesNotChecked() const
{
    QStringList names;
    for (const ReceivedFile &f : files)
        if (f.arrived() && !f.sizeChecked)
            names << f.name;
    return names;
}

QString sizesNotCheckedText(const QStringList &names)
{
    return QStringLiteral("The AZBox's FTP server does not tell the size of ") + names.join(QStringLiteral(", "))
           + QStringLiteral(
               ": a file cut short on the way cannot be told from a whole one. Check that the lists are complete "
               "before you send them back, or receive the files again.");
}

bool ReceiveResult::anyFailed() const
{
    return std::any_of(files.begin(), files.end(), [](const auto &f) {
        return f.outcome == FtpOutcome::NoSession || f.outcome == FtpOutcome::Failed
               || f.outcome == FtpOutcome::NoAnswer;
    });
}

const QStringList &ReceiveFromAZBox::fileNames()
{
    static const QStringList names{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                                   QStringLiteral("DVBS.dat")};
    return names;
}

ReceiveFromAZBox::ReceiveFromAZBox(FtpTransfer &ftp, QObject *parent) : QObject(parent), ftp_(ftp)
{
    connect(&ftp_, &FtpTransfer::finished, this, &ReceiveFromAZBox::onTransferFinished);
}

bool ReceiveFromAZBox::start(const ConnectionSettings &settings)
{
    if (running_ || ftp_.isBusy())
        return false;
    settings_ = settings;
    result_ = {};
    running_ = true;
    emit busyChanged(true);
    // The first file starts from the event loop, so that the caller has
    // returned before anything is reported.
    QTimer::singleShot(0, this, &ReceiveFromAZBox::next);
    return true;
}

void ReceiveFromAZBox::next()
{
    if (result_.files.empty()) {
        // Settings that cannot work are told once, not once per file.
        if (const auto problem = ftpSettingsProblem(settings_)) {
            emit message(*problem);
            for (const QString &name : fileNames())
                result_.files.push_back({name, QDir(tmpFolder()).filePath(name), FtpOutcome::NoSession});
        }
    }
    const auto index = static_cast<qsizetype>(result_.files.size());
    // A server that stopped answering is not asked for the other files: its
    // silence is told once.
    const bool silent = index > 0 && result_.files.back().outcome == FtpOutcome::NoAnswer;
    if (index == fileNames().size() || silent) {
        running_ = false;
        emit busyChanged(false);
        emit finished(result_);
        return;
    }
    const QString &name = fileNames()[index];
    emit statusText(QStringLiteral("Conecting..."));
    if (ftp_.start(settings_, name, FtpDirection::Download)) {
        waiting_ = true;
        return;
    }
    // Another transfer holds the worker: this file is skipped, not delayed.
    emit statusClosed();
    result_.files.push_back({name, QDir(tmpFolder()).filePath(name), FtpOutcome::NoSession});
    next();
}

void ReceiveFromAZBox::onTransferFinished(const FtpResult &result)
{
    if (!waiting_)
        return;
    waiting_ = false;
    emit statusClosed();
    result_.files.push_back({result.fileName, result.localPath, result.outcome, result.sizeChecked});
    if (result.outcome == FtpOutcome::FileMissing)
        emit message({LinkMessage::Icon::None, QStringLiteral("Kestrovan"),
                      result.fileName + QStringLiteral(" - Empty file !!!")});
    next();
}

} // namespace kestrovan

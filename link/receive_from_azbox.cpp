#include "receive_from_azbox.h"

#include "program_folder.h"

#include "text/name_text.h"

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
    return ftptext::sizesNotTold(names)
           + QStringLiteral(" Check that the lists are complete before you send them back, or receive the files "
                            "again.");
}

ReceivedSet receivedSet(const ReceiveResult &result, const QString &folder)
{
    ReceivedSet outcome;
    // Without all_channel.dat nothing is loaded; the link has said why.
    if (!result.arrived(QStringLiteral("all_channel.dat")))
        return outcome;
    if (result.anyFailed()) {
        outcome.opened.message = {QStringLiteral("Failure"),
                                  QStringLiteral("Not every file arrived from the AZBox: the files loaded before "
                                                 "are kept.")};
        return outcome;
    }
    QStringList arrived;
    for (const auto &f : result.files)
        if (f.arrived())
            arrived << f.name;
    outcome.opened = openFileSet(folder, arrived);
    // Files whose size the server could not tell may have been cut short
    // on the way, which the user has to know however the load went.
    const QStringList unchecked = result.sizesNotChecked();
    if (!outcome.opened.set) {
        if (!unchecked.isEmpty())
            outcome.opened.message.text += QStringLiteral("\r\n\r\n") + sizesNotCheckedText(unchecked);
        return outcome;
    }
    // A file the receiver sent that does not read to its end did not arrive
    // whole: the set loaded before stays.
    if (const Damage *cut = outcome.opened.set->firstCut()) {
        // The damage belongs to the set: what the message needs is copied
        // before the set goes.
        const QString file = QString::fromStdString(cut->file);
        const QString where = nameText(cut->where);
        outcome.opened.set.reset();
        outcome.opened.message = {
            QStringLiteral("Failure"),
            file + QStringLiteral(" did not arrive whole from the AZBox (")
                + where
                + QStringLiteral("). The files loaded before are kept; the received copy is kept in the tmp folder "
                                 "and can be opened with \"Open Files\".\r\n\r\n")
                + QDir::toNativeSeparators(QDir(folder).filePath(file))};
        return outcome;
    }
    if (!unchecked.isEmpty())
        outcome.afterLoad = {QStringLiteral("Kestrovan"), sizesNotCheckedText(unchecked)};
    return outcome;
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
    remoteFolder_.clear();
    stop_ = false;
    running_ = true;
    emit busyChanged(true);
    // The first file starts from the event loop, so that the caller has
    // returned before anything is reported.
    QTimer::singleShot(0, this, &ReceiveFromAZBox::next);
    return true;
}

void ReceiveFromAZBox::next()
{
    if (result_.files.empty() && !stop_) {
        // Settings that cannot work are told once, not once per file.
        auto problem = ftpSettingsProblem(settings_);
        if (!problem) {
            // A save into the tmp folder that was cut off is settled before
            // anything is written there: completed later, it would put the
            // saved files in place of those that arrive.
            const SaveCompletion earlier = completeInterruptedSave(tmpFolder(), Completer::Receive);
            if (!earlier.failure.isEmpty())
                problem = LinkMessage{LinkMessage::Icon::None, earlier.failure.title, earlier.failure.text};
            else if (!earlier.setAside.isEmpty())
                // The receive replaces the rest; what was set aside stays.
                emit message({LinkMessage::Icon::Information, earlier.notice.title, earlier.notice.text});
        }
        if (problem) {
            emit message(*problem);
            for (const QString &name : fileNames())
                result_.files.push_back({name, QDir(tmpFolder()).filePath(name), FtpOutcome::NoSession});
        }
    }
    const auto index = static_cast<qsizetype>(result_.files.size());
    // A server that cannot be reached, refuses the login or stopped
    // answering is not asked for the other files: that is told once, and
    // costs one wait. A tmp folder that took no file would take no other,
    // and a folder on the receiver that refused a later session would
    // refuse the next.
    const bool stopped = index > 0
                         && (result_.files.back().outcome == FtpOutcome::NoAnswer
                             || result_.files.back().outcome == FtpOutcome::NoSession
                             || result_.files.back().localFolderFailed || result_.files.back().folderRefused);
    if (index == fileNames().size() || stopped || stop_) {
        result_.stopped = stop_;
        running_ = false;
        emit busyChanged(false);
        emit finished(result_);
        return;
    }
    const QString &name = fileNames()[index];
    emit statusText(QStringLiteral("Conecting..."));
    FtpTask task;
    task.direction = FtpDirection::Download;
    task.fileName = name;
    if (!remoteFolder_.isEmpty()) {
        task.remoteDir = remoteFolder_;
        task.stayInDir = true;
    }
    if (ftp_.start(settings_, task)) {
        waiting_ = true;
        return;
    }
    // Another transfer holds the worker: this file is skipped, not delayed.
    emit statusClosed();
    result_.files.push_back({name, QDir(tmpFolder()).filePath(name), FtpOutcome::NoSession});
    next();
}

void ReceiveFromAZBox::stop()
{
    if (!running_ || stop_)
        return;
    stop_ = true;
    if (waiting_)
        ftp_.cancel();
}

void ReceiveFromAZBox::onTransferFinished(const FtpResult &result)
{
    if (!waiting_)
        return;
    waiting_ = false;
    emit statusClosed();
    // Logged in, but no folder entered where an earlier session had one.
    const bool folderRefused =
        !remoteFolder_.isEmpty() && result.folder.isEmpty() && result.outcome == FtpOutcome::Failed;
    if (remoteFolder_.isEmpty())
        remoteFolder_ = result.folder;
    result_.files.push_back({result.fileName, result.localPath, result.outcome, result.sizeChecked,
                             result.localFolderFailed, folderRefused});
    if (result.outcome == FtpOutcome::FileMissing && !stop_)
        emit message({LinkMessage::Icon::None, QStringLiteral("Kestrovan"),
                      result.fileName + QStringLiteral(" - Empty file !!!")});
    next();
}

} // namespace kestrovan

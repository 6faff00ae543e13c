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
    outcome.opened = openFileSet(folder, arrived, result.tmpHold.lock().get());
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
    connect(&tmpHold_, &TmpFolderHold::held, this, &ReceiveFromAZBox::folderHeld);
    connect(&tmpHold_, &TmpFolderHold::refused, this, [this](FolderHold::Holder holder) {
        refuse(tmpFolderHeldMessage(tmpFolder(), holder, false));
    });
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
    QTimer::singleShot(0, this, &ReceiveFromAZBox::begin);
    return true;
}

void ReceiveFromAZBox::begin()
{
    if (stop_) {
        next();
        return;
    }
    // Settings that cannot work are told once, not once per file.
    if (const auto problem = ftpSettingsProblem(settings_)) {
        refuse(*problem);
        return;
    }
    if (tmpHold_.take(tmpFolder()))
        folderHeld();
}

void ReceiveFromAZBox::folderHeld()
{
    if (stop_) {
        next();
        return;
    }
    // A save into the tmp folder that was cut off is settled before
    // anything is written there: completed later, it would put the saved
    // files in place of those that arrive.
    const QString folder = tmpFolder();
    const SaveCompletion earlier = completeInterruptedSave(folder, Completer::Receive, tmpHold_.share().lock().get());
    if (!earlier.failure.isEmpty()) {
        refuse({LinkMessage::Icon::None, earlier.failure.title, earlier.failure.text});
        return;
    }
    // Told as an open would tell it: the receive may yet bring nothing,
    // and what the folder holds then is what that notice says.
    if (!earlier.notice.isEmpty())
        emit message({LinkMessage::Icon::Information, earlier.notice.title, earlier.notice.text});
    next();
}

void ReceiveFromAZBox::refuse(const LinkMessage &why)
{
    emit message(why);
    for (const QString &name : fileNames())
        result_.files.push_back({name, QDir(tmpFolder()).filePath(name), FtpOutcome::NoSession});
    next();
}

void ReceiveFromAZBox::next()
{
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
        result_.tmpHold = tmpHold_.share();
        running_ = false;
        emit busyChanged(false);
        emit finished(result_);
        // What arrived is loaded by now.
        tmpHold_.release();
        result_.tmpHold.reset();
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
    if (tmpHold_.isWaiting()) {
        tmpHold_.cancel();
        QTimer::singleShot(0, this, &ReceiveFromAZBox::next);
    }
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

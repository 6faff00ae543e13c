/*
 * Runs one FTP session at a time on a QThread made for that call, handing it a copy of the
 * settings, the limits and the task. The session's hooks queue phase and status reports back to
 * this object's thread, and the result is queued last, so finish() always runs after every report.
 * cancel_ is shared with the session through a pointer, and finish() joins the thread, resets the
 * phase and emits the outcome.
 */
#include "ftp_transfer.h"

#include "program_folder.h"

#include <QThread>

namespace kestrovan {

FtpTransfer::FtpTransfer(QObject *parent) : QObject(parent) {}

FtpTransfer::~FtpTransfer()
{
    // Waiting before the delete keeps the session from reading cancel_ after this object is gone.
    if (thread_) {
        cancel_ = true;
        thread_->wait();
        delete thread_;
    }
}

bool FtpTransfer::start(const ConnectionSettings &settings, const QString &fileName, FtpDirection direction,
                        const QString &remoteDir)
{
    FtpTask task;
    task.direction = direction;
    task.fileName = fileName;
    task.remoteDir = remoteDir;
    return start(settings, task);
}

bool FtpTransfer::start(const ConnectionSettings &settings, const FtpTask &task)
{
    // thread_ stays set from here until finish() runs, so a second start is refused.
    if (thread_)
        return false;
    FtpJob job;
    job.settings = settings;
    job.limits = limits_;
    job.task = task;
    job.logFolder = tmpFolder();
    // An empty local folder means the tmp folder.
    job.localFolder = task.localFolder.isEmpty() ? job.logFolder : task.localFolder;
    // Cleared before the thread starts, so a cancel meant for an earlier session cannot end this
    // one.
    cancel_ = false;

    // The session's hooks run on its thread; what they report is queued to
    // this object, in order, ahead of the result.
    thread_ = QThread::create([this, job] {
        FtpHooks hooks;
        hooks.phase = [this](FtpPhase p) {
            QMetaObject::invokeMethod(this, [this, p] { setPhase(p); }, Qt::QueuedConnection);
        };
        hooks.status = [this](const QString &text) {
            QMetaObject::invokeMethod(this, [this, text] { emit statusText(text); }, Qt::QueuedConnection);
        };
        hooks.cancel = &cancel_;
        const FtpResult result = runFtpSession(job, hooks);
        QMetaObject::invokeMethod(this, [this, result] { finish(result); }, Qt::QueuedConnection);
    });
    thread_->start();
    emit busyChanged(true);
    return true;
}

void FtpTransfer::setPhase(FtpPhase phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    emit phaseChanged(phase);
}

void FtpTransfer::finish(const FtpResult &result)
{
    // finish() is queued as the thread's last step, so this wait returns at once; the QThread may
    // only be deleted once it has ended.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    // Idle is reported before busyChanged(false), so listeners never see an idle link with a live
    // phase.
    setPhase(FtpPhase::Idle);
    emit busyChanged(false);
    if (result.message)
        emit message(*result.message);
    emit finished(result);
}

} // namespace kestrovan

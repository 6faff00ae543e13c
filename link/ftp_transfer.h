// The FTP worker: one session per call, run on a thread of its own so the
// window stays responsive. Everything it reports arrives as signals on the
// thread that owns it.
#pragma once

#include "ftp_session.h"

#include <QObject>

#include <atomic>

class QThread;

namespace kestrovan {

class FtpTransfer : public QObject {
    Q_OBJECT
public:
    explicit FtpTransfer(QObject *parent = nullptr);
    // Ends a running session early and waits for it.
    ~FtpTransfer() override;

    void setLimits(const LinkLimits &limits) { limits_ = limits; }

    // Starts one session that moves fileName between the tmp folder and
    // remoteDir on the receiver. Returns false, and starts nothing, while a
    // session runs.
    bool start(const ConnectionSettings &settings, const QString &fileName, FtpDirection direction,
               const QString &remoteDir = kRemoteDir);
    // The same for any task: a file of another folder or to another name,
    // renames, deletes.
    bool start(const ConnectionSettings &settings, const FtpTask &task);

    bool isBusy() const { return thread_ != nullptr; }
    // Ends the running session early, wherever it stands; within about a
    // second, even while the server keeps silent. Its finished() still
    // comes, without a message.
    void cancel()
    {
        if (thread_)
            cancel_ = true;
    }
    FtpPhase phase() const { return phase_; }

signals:
    void busyChanged(bool busy);
    void phaseChanged(kestrovan::FtpPhase phase);
    // "Downloading..." or "Uploading..." once the session is logged in.
    void statusText(const QString &text);
    // Emitted before finished() when the session has something to tell.
    void message(const kestrovan::LinkMessage &message);
    void finished(const kestrovan::FtpResult &result);

private:
    void setPhase(FtpPhase phase);
    void finish(const FtpResult &result);

    LinkLimits limits_;
    QThread *thread_ = nullptr;
    std::atomic<bool> cancel_{false};
    FtpPhase phase_ = FtpPhase::Idle;
};

} // namespace kestrovan

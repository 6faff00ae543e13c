// The tmp folder held alone by a send or a receive, from its first write
// into it to its last upload or load (see FolderHold), so that neither
// uploads or loads a file that another send, receive or save put there.
// Where someone else holds the folder, the wait runs in the event loop for
// as long as a save or an open would wait, and the window stays responsive.
#pragma once

#include "file_set.h"
#include "link_message.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <memory>

namespace kestrovan {

class TmpFolderHold : public QObject {
    Q_OBJECT
public:
    explicit TmpFolderHold(QObject *parent = nullptr);

    // Takes the folder: true when it is held now; otherwise held() or
    // refused() comes from the event loop.
    bool take(const QString &folder);
    // Gives up a wait: neither signal comes.
    void cancel();
    // Lets the folder go (a wait is given up).
    void release();
    bool isHeld() const { return hold_ != nullptr; }
    bool isWaiting() const { return retry_.isActive(); }
    // The hold, for a load made while it lasts.
    std::weak_ptr<const FolderHold> share() const { return hold_; }

signals:
    void held();
    // Someone else held it past the wait limit.
    void refused(kestrovan::FolderHold::Holder holder);

private:
    void attempt();

    QString folder_;
    std::shared_ptr<const FolderHold> hold_;
    QDeadlineTimer deadline_;
    QTimer retry_;
};

// What a send (or a receive) says when the tmp folder was held past the
// wait limit.
LinkMessage tmpFolderHeldMessage(const QString &folder, FolderHold::Holder holder, bool sending);

} // namespace kestrovan

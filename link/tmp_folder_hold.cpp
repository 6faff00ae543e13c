/*
 * Takes the tmp folder for a link session through FolderHold, and when another holder has it,
 * retries on a single-shot timer until the deadline from folderWaitLimit. take returns true when
 * the hold came at once, with no signal; when it returns false, held or refused follows later
 * unless cancel or release stops the retries.
 */
#include "tmp_folder_hold.h"

#include <QDir>

namespace kestrovan {

namespace {
// How often a held folder is tried again.
constexpr int kRetryMs = 20;
} // namespace

TmpFolderHold::TmpFolderHold(QObject *parent) : QObject(parent)
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &TmpFolderHold::attempt);
}

bool TmpFolderHold::take(const QString &folder)
{
    release();
    folder_ = folder;
    deadline_ = QDeadlineTimer(folderWaitLimit());
    auto hold = FolderHold::attempt(folder, FolderHold::Holder::Link);
    if (hold->busy()) {
        retry_.start(kRetryMs);
        return false;
    }
    hold_ = std::move(hold);
    return true;
}

void TmpFolderHold::attempt()
{
    auto hold = FolderHold::attempt(folder_, FolderHold::Holder::Link);
    if (!hold->busy()) {
        hold_ = std::move(hold);
        emit held();
    } else if (deadline_.hasExpired()) {
        emit refused(hold->heldBy());
    } else {
        // Waits 20 ms, or less near the deadline, but at least 1: with 7 ms left the next try is
        // in 7 ms.
        retry_.start(std::min<qint64>(kRetryMs, std::max<qint64>(1, deadline_.remainingTime())));
    }
}

void TmpFolderHold::cancel() { retry_.stop(); }

void TmpFolderHold::release()
{
    retry_.stop();
    hold_.reset();
}

LinkMessage tmpFolderHeldMessage(const QString &folder, FolderHold::Holder holder, bool sending)
{
    // Holder Link means another send or receive; any other holder gets the save-or-open text.
    const QString who = holder == FolderHold::Holder::Link
                            ? QStringLiteral("Another send to an AZBox or receive from one is using the tmp folder "
                                             "right now. ")
                            : QStringLiteral("A save into the tmp folder, or an open of it, is running right now. ");
    const QString what = sending ? QStringLiteral("Nothing was sent; send the files again once it has finished.")
                                 : QStringLiteral("Nothing was received, and what was loaded before stays; receive "
                                                  "the files again once it has finished.");
    return {LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
            who + what + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder)};
}

} // namespace kestrovan

#include "kingofsat_download.h"

#include "kingofsat.h"

#include "core/names.h"

namespace kestrovan::satellites {

KingOfSatDownload::KingOfSatDownload(PageLimits limits, QObject *parent)
    : QObject(parent), request_(new PageRequest(limits, this))
{
    connect(request_, &PageRequest::finished, this, &KingOfSatDownload::arrived);
}

void KingOfSatDownload::start(std::vector<ChosenPage> pages)
{
    cancel();
    pages_ = std::move(pages);
    at_ = 0;
    result_ = {};
    running_ = true;
    next();
}

void KingOfSatDownload::cancel()
{
    request_->abort();
    running_ = false;
}

void KingOfSatDownload::next()
{
    if (at_ < pages_.size() && result_.satellites.size() == kMaxImportCount) {
        result_.notes << QStringLiteral("The import stopped at 255 satellites: DVBS.dat holds no more. The pages "
                                        "from %1 on were not asked for.")
                             .arg(pages_[at_].label);
        at_ = pages_.size();
    }
    if (at_ == pages_.size()) {
        running_ = false;
        emit finished(result_);
        return;
    }
    emit pageStarted(QStringLiteral("DL : ") + pages_[at_].label);
    request_->fetch(pages_[at_].address);
}

void KingOfSatDownload::arrived(const PageReply &reply)
{
    if (!running_)
        return;
    const auto &page = pages_[at_];
    if (!reply.arrived) {
        result_.failures << page.label + QStringLiteral(" : ") + reply.failure;
    } else {
        const auto parsed = parseKingOfSatPage(reply.text);
        if (!parsed.page) {
            result_.failures << page.label + QStringLiteral(" : ") + QString::fromStdString(parsed.failure);
        } else {
            result_.satellites.push_back(importOf(*parsed.page));
            if (parsed.page->cut)
                result_.notes << page.label
                                     + QStringLiteral(" : only the first 255 transponders were taken; a satellite "
                                                      "holds no more.");
        }
    }
    ++at_;
    next();
}

} // namespace kestrovan::satellites

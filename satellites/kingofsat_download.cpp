/*
 * Fetches chosen KingOfSat pages one at a time through a single PageRequest, turning each reply
 * into an import satellite or a labelled failure. start resets all state and calls next; next asks
 * for page at_ or, once past the end, emits finished. Each reply reaches arrived, which records
 * the outcome, advances at_ and calls next again. Pages that parsed but had entries left out are
 * gathered in cut_ and become one note at the end.
 */
#include "kingofsat_download.h"

#include "kingofsat.h"

#include "text/name_text.h"

namespace kestrovan::satellites {

KingOfSatDownload::KingOfSatDownload(PageLimits limits, QObject *parent)
    : QObject(parent), request_(new PageRequest(limits, this))
{
    connect(request_, &PageRequest::finished, this, &KingOfSatDownload::arrived);
}

void KingOfSatDownload::start(std::vector<ChosenPage> pages)
{
    // Drops a reply still pending from an earlier run, so it cannot land in this one.
    cancel();
    pages_ = std::move(pages);
    at_ = 0;
    result_ = {};
    cut_.clear();
    if (pages_.size() > kMaxImportCount) {
        // Refused whole: no page is asked for.
        result_.refusal = nameText(tooManyToImportText(pages_.size()));
        pages_.clear();
        emit finished(result_);
        return;
    }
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
    // An empty list also lands here at once and finishes with an empty result.
    if (at_ == pages_.size()) {
        running_ = false;
        if (!cut_.empty())
            result_.notes << nameText(leftOutText(cut_));
        emit finished(result_);
        return;
    }
    emit pageStarted(QStringLiteral("DL : ") + pages_[at_].label);
    request_->fetch(pages_[at_].address);
}

void KingOfSatDownload::arrived(const PageReply &reply)
{
    // After cancel, a reply that PageRequest already queued can still arrive; it is dropped here,
    // so at_ does not advance on a stale run.
    if (!running_)
        return;
    const auto &page = pages_[at_];
    if (!reply.arrived) {
        // A page that fails does not stop the run: the failure is recorded and the next page is
        // still fetched.
        result_.failures << page.label + QStringLiteral(" : ") + reply.failure;
    } else {
        const auto parsed = parseKingOfSatPage(reply.text);
        if (!parsed.page) {
            result_.failures << page.label + QStringLiteral(" : ") + QString::fromStdString(parsed.failure);
        } else {
            result_.satellites.push_back(importOf(*parsed.page));
            if (parsed.page->leftOut > 0)
                cut_.push_back({parsed.page->name + " (" + nameBytes(page.label) + ")",
                                parsed.page->leftOut});
        }
    }
    ++at_;
    next();
}

} // namespace kestrovan::satellites

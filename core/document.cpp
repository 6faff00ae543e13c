/*
 * Holds the document's listener registry and its edit pipeline. Listeners sit in a map inside a
 * shared Registry. A Subscription keeps only a weak reference and an id, so its destructor removes
 * the entry while the document lives and does nothing once the document is gone. Each edit runs on
 * copies of the images and commits them only when it returns an unrefused, non-empty change. The
 * affected tables are then parsed or refreshed again, and the listeners are told of that change.
 */
#include "document.h"

#include <map>

namespace kestrovan {

struct Document::Registry {
    std::map<int, Listener> listeners;
    // Ids start at 1, so 0 stays free to mark a Subscription that holds no entry.
    int next = 1;
};

Document::Subscription::Subscription(Subscription &&other) noexcept
    : registry_(std::move(other.registry_)), id_(other.id_)
{
    // Zeroing the id leaves the moved-from object with no registration of its own.
    other.id_ = 0;
}

Document::Subscription &Document::Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        // The current registration moves into a local, which unregisters it when the block ends.
        // The old listener is therefore gone before this returns.
        Subscription gone(std::move(*this));
        registry_ = std::move(other.registry_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

Document::Subscription::~Subscription()
{
    // lock fails once the document and its registry are destroyed, so a subscription may safely
    // outlive the document.
    if (auto registry = std::static_pointer_cast<Registry>(registry_.lock()))
        registry->listeners.erase(id_);
}

Document::Document() : registry_(std::make_shared<Registry>()) {}

Document::~Document() = default;

Document::Subscription Document::subscribe(Listener listener)
{
    // Ids only grow, so an erased id is not handed out again.
    const int id = registry_->next++;
    registry_->listeners.emplace(id, std::move(listener));
    return Subscription(registry_, id);
}

void Document::notify(const Change &change)
{
    // A listener may subscribe or unsubscribe others while it runs.
    std::vector<int> ids;
    // The ids are copied first. A listener removed during the loop is skipped by the find below,
    // and one added during the loop is not called this time.
    for (const auto &entry : registry_->listeners)
        ids.push_back(entry.first);
    for (int id : ids) {
        const auto it = registry_->listeners.find(id);
        if (it != registry_->listeners.end()) {
            // The listener is copied before the call, so it stays alive even if it unsubscribes
            // itself and its map entry is erased.
            const Listener listener = it->second;
            listener(change);
        }
    }
}

void Document::replace(std::unique_ptr<SettingsSet> set)
{
    set_ = std::move(set);
    // Sets announcingNewSet_ for the length of notify and restores the earlier value on the way
    // out, also when an exception leaves. set_ is already replaced, so listeners see the new set.
    struct Announcing {
        bool &flag;
        bool was;
        explicit Announcing(bool &f) : flag(f), was(f) { flag = true; }
        ~Announcing() { flag = was; }
    } announcing(announcingNewSet_);
    notify(Change{Change::WholeSet});
}

void Document::replaceSatelliteFiles(ByteImage dvbs, ByteImage ant)
{
    if (!set_)
        set_ = std::make_unique<SettingsSet>();
    set_->hasDvbs = !dvbs.empty();
    set_->hasAnt = !ant.empty();
    set_->dvbs = std::move(dvbs);
    set_->ant = std::move(ant);
    // The layout upgrade runs on the stored image before parseSatelliteFiles reads it.
    antenna::upgradeLayout(set_->ant);
    parseSatelliteFiles(*set_);
    Change change{Change::Satellites | Change::Antenna};
    if (set_->hasAllCh)
        change.parts |= Change::Services; // their satellite names
    notify(change);
}

EditResult Document::editChannels(const std::function<EditResult(ByteImage &allCh)> &edit)
{
    // With no all_channel.dat, an empty EditResult comes back: neither refused nor changed.
    if (!hasChannels())
        return {};
    // The edit works on a copy, so that a refusal or a fault half-way
    // leaves the loaded image as it was.
    ByteImage work = set_->allCh;
    EditResult result;
    try {
        // Only ImageRangeError is turned into a refusal, and the copy in work is dropped.
        result = edit(work);
    } catch (const ImageRangeError &e) {
        return EditResult::refuse(std::string("The edit was stopped before it changed anything: ") + e.what() + ".");
    }
    // A refusal or an empty change throws work away, and the loaded image stays as it was.
    if (result.refused() || result.change.empty())
        return result;
    set_->allCh = std::move(work);
    if (result.change.has(Change::Services)) {
        // When no records are named, the whole service list is rebuilt from the new image.
        // Otherwise only the named records are refreshed.
        if (result.change.records.empty())
            set_->services = ServiceList::build(set_->allCh, allch::providerNames(set_->allCh),
                                                set_->satelliteNames());
        else
            set_->services.refreshRecords(set_->allCh, result.change.records, result.change.namesKeys);
    }
    notify(result.change);
    return result;
}

EditResult Document::editSatellites(RecordMoves moves,
                                    const std::function<EditResult(SatelliteImages images)> &edit)
{
    // The structural check runs before any copy is made or the edit is called.
    if (auto why = structuralRefusal(moves); !why.empty())
        return EditResult::refuse(why);
    if (!set_)
        set_ = std::make_unique<SettingsSet>();
    ByteImage dvbs = set_->dvbs;
    ByteImage ant = set_->ant;
    EditResult result;
    try {
        result = edit({dvbs, ant});
    } catch (const ImageRangeError &e) {
        return EditResult::refuse(std::string("The edit was stopped before it changed anything: ") + e.what() + ".");
    }
    if (result.refused() || result.change.empty())
        return result;
    // hasDvbs and hasAnt follow the images the edit left behind, so an edit that empties an image
    // drops that file.
    set_->hasDvbs = !dvbs.empty();
    set_->hasAnt = !ant.empty();
    set_->dvbs = std::move(dvbs);
    set_->ant = std::move(ant);
    parseSatelliteFiles(*set_);
    if (set_->hasAllCh && result.change.has(Change::Satellites))
        result.change.parts |= Change::Services; // the satellite names they show
    notify(result.change);
    return result;
}

std::string Document::structuralRefusal(RecordMoves moves) const
{
    if (!set_ || moves == RecordMoves::None)
        return {};
    // DVBS.dat is always checked. A satellite move also checks antenna_list.dat, whose records
    // move with the satellites.
    std::vector<const char *> touched{kDvbsFile};
    if (moves == RecordMoves::Satellites)
        touched.push_back(kAntennaFile);
    std::string files;
    for (const char *file : touched)
        if (const auto *d = set_->damageOf(file))
            files += std::string(files.empty() ? "" : " and ") + d->file;
    if (files.empty())
        return {};
    return files + " was not read to its end. Satellites, transponders and antenna records cannot be added, "
                   "deleted or moved while it is loaded.";
}

std::string damageWarning(const SettingsSet &set)
{
    if (set.damage.empty())
        return {};
    std::string text = "Not every record of these files could be read. They are loaded with the records that "
                       "were read, and every byte after is kept as it is:\r\n";
    // Each damage entry adds its own line after a blank line, with CR LF line ends.
    for (const auto &d : set.damage)
        text += "\r\n" + d.file + ": " + d.where + ".";
    return text;
}

} // namespace kestrovan

// The one owner of the loaded file set. Every change of an image goes
// through it: an edit is a function over the images, run on a working copy
// and taken only when it succeeds; afterwards the document parses again what
// the edit says it changed and tells every listener what that was, so that
// each list refreshes only its part.
#pragma once

#include "settings_set.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrovan {

// What an edit changed.
struct Change {
    enum Part : unsigned {
        None = 0,
        // A new set was loaded, or the set was closed: everything is new.
        WholeSet = 1u << 0,
        // Service records in place: `records` names them by offset (empty: all).
        Services = 1u << 1,
        // The bouquet table: names, order and item counts.
        Bouquets = 1u << 2,
        // The items of `bouquet` (-1: of every bouquet).
        BouquetItems = 1u << 3,
        TvOrder = 1u << 4,
        RadioOrder = 1u << 5,
        // The all-services reference table.
        AllRefs = 1u << 6,
        Genres = 1u << 7,
        Countries = 1u << 8,
        // DVBS.dat: the satellites and their transponders.
        Satellites = 1u << 9,
        // antenna_list.dat: the site and the antenna records.
        Antenna = 1u << 10,
    };
    Change() = default;
    explicit Change(unsigned parts_) : parts(parts_) {}

    unsigned parts = None;
    std::vector<std::size_t> records;
    int bouquet = -1;
    // The satellite an edit of DVBS.dat was about (-1: none in particular).
    int satellite = -1;
    // The edit computed DVBS.dat's receiver-memory links again (a load keeps
    // those the file has).
    bool relinked = false;
    // The edit ended by reading antenna_list.dat again, after any link pass
    // it ran (adding, updating or deleting a satellite): the links it wrote
    // are not listed after the antenna records.
    bool antennaReadLast = false;
    // The service records in `records` were written back whole: each gives
    // its key its name again, whether the name changed or not.
    bool namesKeys = false;

    bool has(Part part) const { return (parts & (part | WholeSet)) != 0; }
    bool empty() const { return parts == None; }
};

// What an edit returns: what it changed, or why it was refused. A refused
// edit and an edit that changed nothing leave every image as it was.
struct EditResult {
    Change change;
    std::string refusal; // the message to show; empty when not refused
    std::string title; // the message's title; empty for the program's own

    bool refused() const { return !refusal.empty(); }
    static EditResult refuse(std::string text, std::string title = {})
    {
        EditResult r;
        r.refusal = std::move(text);
        r.title = std::move(title);
        return r;
    }
    static EditResult changed(Change change)
    {
        EditResult r;
        r.change = std::move(change);
        return r;
    }
};

// Which records of DVBS.dat and antenna_list.dat an edit adds, deletes or
// moves: such an edit needs the walk of each file it touches read to its end.
enum class RecordMoves {
    // Records changed in place, or the images replaced whole.
    None,
    // Transponders: the records of DVBS.dat alone.
    Transponders,
    // Satellites with their antenna records: the records of both files.
    Satellites,
};

// The images a satellite edit works on. An edit may replace either whole
// (an import builds new ones); an empty image holds no file.
struct SatelliteImages {
    ByteImage &dvbs;
    ByteImage &ant;
};

class Document {
public:
    using Listener = std::function<void(const Change &)>;

    // Keeps a listener registered for as long as it lives.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept;
        Subscription &operator=(Subscription &&other) noexcept;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription();

    private:
        friend class Document;
        Subscription(std::weak_ptr<void> registry, int id) : registry_(std::move(registry)), id_(id) {}
        std::weak_ptr<void> registry_;
        int id_ = 0;
    };

    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    [[nodiscard]] Subscription subscribe(Listener listener);

    // The loaded set, or nullptr when none is.
    const SettingsSet *set() const { return set_.get(); }
    // True when all_channel.dat is loaded (the set can be saved and sent).
    bool hasChannels() const { return set_ && set_->hasAllCh; }

    // Replaces the whole set (an open or a receive); nullptr closes it.
    void replace(std::unique_ptr<SettingsSet> set);
    // True while the listeners are told of a set that replaced the one
    // before: the lists start afresh, nothing of the old set's selection is
    // kept.
    bool announcingNewSet() const { return announcingNewSet_; }
    // Replaces DVBS.dat and antenna_list.dat only, keeping all_channel.dat
    // (the satellite files opened by themselves). An empty image holds no
    // file. Starts a set when none is loaded.
    void replaceSatelliteFiles(ByteImage dvbs, ByteImage ant);

    // Runs an edit of all_channel.dat. Refused when no all_channel.dat is
    // loaded.
    EditResult editChannels(const std::function<EditResult(ByteImage &allCh)> &edit);
    // Runs an edit of DVBS.dat and antenna_list.dat. An edit that adds,
    // deletes or moves records is refused, before anything else is checked,
    // while a file whose records it moves was not read to its end.
    EditResult editSatellites(RecordMoves moves, const std::function<EditResult(SatelliteImages images)> &edit);

    // Why an edit that moves these records is refused now, or an empty text.
    std::string structuralRefusal(RecordMoves moves) const;

private:
    void notify(const Change &change);

    struct Registry;
    std::shared_ptr<Registry> registry_;
    std::unique_ptr<SettingsSet> set_;
    bool announcingNewSet_ = false;
};

// The warning an open shows for a set whose files were not all read to
// their end, or an empty text.
std::string damageWarning(const SettingsSet &set);

} // namespace kestrovan

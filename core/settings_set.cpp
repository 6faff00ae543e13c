/*
 * Loads a receiver file set into a SettingsSet, keeps its read damage, and gives back each file's
 * bytes for saving. loadSet moves the given images in and refuses only an all_channel.dat that
 * allch::refusal rejects. It then upgrades the antenna layout, parses the two satellite files, and
 * builds the service list from all_channel.dat. parseSatelliteFiles must run before the list is
 * built, because the list takes its satellite names from the parsed DVBS.dat tables. Lookups
 * return pointers into `damage`, which stay valid only until that vector changes.
 */
#include "settings_set.h"

#include <algorithm>

namespace kestrovan {

std::vector<std::string> SettingsSet::satelliteNames() const
{
    std::vector<std::string> names;
    // The names follow the order of the parsed satellite records, so index i names satellite
    // record i.
    names.reserve(satellites.satellites.size());
    for (const auto &s : satellites.satellites)
        names.push_back(s.name);
    return names;
}

const Damage *SettingsSet::damageOf(const std::string &file) const
{
    // A linear scan that returns the first entry for the file in push order.
    for (const auto &d : damage)
        if (d.file == file)
            return &d;
    return nullptr;
}

const Damage *SettingsSet::firstCut() const
{
    // Entries are pushed as DVBS.dat, antenna_list.dat, then all_channel.dat. A later
    // parseSatelliteFiles re-adds its two files after all_channel.dat, which changes which one is
    // found first.
    for (const auto &d : damage)
        if (d.cut)
            return &d;
    return nullptr;
}

namespace {

void dropDamage(SettingsSet &set, const char *file)
{
    // Removes every entry of the file, so that parsing the satellite files again replaces their
    // damage instead of adding a duplicate.
    std::erase_if(set.damage, [file](const Damage &d) { return d.file == file; });
}

// The fixed tables of all_channel.dat whose stored count is above their room.
std::string cappedTables(const ByteImage &allCh)
{
    std::string out;
    // Only a count above its room is noted, and each note after the first is joined with "; ". For
    // example, a stored count of 12 against a room of 10 adds "the genre count is 12, only the
    // first 10 are read".
    auto note = [&out](const std::string &what, std::size_t stored, std::size_t room) {
        if (stored <= room)
            return;
        out += std::string(out.empty() ? "" : "; ") + "the " + what + " count is " + std::to_string(stored)
             + ", only the first " + std::to_string(room) + " are read";
    };
    using namespace allch;
    note("provider", allCh.u16(kProviderCount), kProviderRoom);
    note("genre", allCh.u16(kGenreCount), kGenreRoom);
    note("country", allCh.u16(kCountryCount), kCountryRoom);
    note("bouquet", allCh.u16(kBouquetCount), kBouquetRoom);
    // The first four counts are read as 16-bit values, these last three as 32-bit values.
    note("all-services reference", allCh.u32(kAllRefCount), kAllRefRoom);
    note("TV order", allCh.u32(kTvRefCount), kTvRefRoom);
    note("radio order", allCh.u32(kRadioRefCount), kRadioRefRoom);
    return out;
}

} // namespace

void parseSatelliteFiles(SettingsSet &set)
{
    dropDamage(set, kDvbsFile);
    dropDamage(set, kAntennaFile);
    // An absent file resets the tables to their default, so no tables from an earlier parse
    // remain.
    set.satellites = set.hasDvbs ? dvbs::parse(set.dvbs) : dvbs::Tables{};
    if (set.hasDvbs && !set.satellites.problem.empty()) {
        // If the header fits and every record up to the smaller of the stored count and
        // kMaxSatellites was read, the problem is only a capped count and `cut` stays false. Fewer
        // records than that means the file ended early.
        const bool whole = set.dvbs.fits(0, dvbs::kHeaderSize)
                        && set.satellites.satellites.size() >= std::min<std::size_t>(set.dvbs.u16(0), dvbs::kMaxSatellites);
        set.damage.push_back({kDvbsFile, set.satellites.problem, !whole});
    }
    set.antenna = set.hasAnt ? antenna::parse(set.ant) : antenna::Settings{};
    if (set.hasAnt && !set.antenna.problem.empty()) {
        // This test is the same as for DVBS.dat, but the stored count is taken from what
        // antenna::parse found.
        const bool whole = set.ant.fits(0, antenna::kHeaderSize)
                        && set.antenna.records.size() >= std::min<std::size_t>(set.antenna.storedCount, antenna::kMaxRecords);
        set.damage.push_back({kAntennaFile, set.antenna.problem, !whole});
    }
    // During loadSet this runs before the service list exists; the list built later receives the
    // names again.
    set.services.setSatelliteNames(set.satelliteNames());
}

LoadResult loadSet(std::optional<ByteImage> allCh, std::optional<ByteImage> dvbsImage,
                   std::optional<ByteImage> antImage)
{
    SettingsSet set;
    if (dvbsImage) {
        set.dvbs = std::move(*dvbsImage);
        set.hasDvbs = true;
    }
    if (allCh) {
        set.allCh = std::move(*allCh);
        set.hasAllCh = true;
        if (auto why = allch::refusal(set.allCh); !why.empty()) {
            // The version refusal keeps the program's own title.
            const bool old = set.allCh.size() >= allch::kSatelliteStream;
            // An image shorter than allch::kSatelliteStream is refused for its size with the title
            // "Failure".
            return {std::nullopt, Refusal{kAllChannelFile, old ? "Kestrovan" : "Failure", why}};
        }
    }
    if (antImage) {
        set.ant = std::move(*antImage);
        set.hasAnt = true;
        // The layout is upgraded before parsing, so the parse and any later write both see the
        // upgraded image.
        antenna::upgradeLayout(set.ant);
    }
    parseSatelliteFiles(set);
    if (set.hasAllCh) {
        set.allChVersion = allch::normalizeVersion(set.allCh);
        set.services = ServiceList::build(set.allCh, allch::providerNames(set.allCh), set.satelliteNames());
        // Only a problem from the service list marks the file as cut. Capped counts alone record
        // damage with `cut` false.
        std::string where = set.services.problem();
        const bool cut = !where.empty();
        if (const auto capped = cappedTables(set.allCh); !capped.empty())
            where += (where.empty() ? "" : "; ") + capped;
        if (!where.empty())
            set.damage.push_back({kAllChannelFile, where, cut});
    }
    return {std::move(set), std::nullopt};
}

std::optional<ByteImage> imageToWrite(const SettingsSet &set, const std::string &file)
{
    if (file == kAllChannelFile && set.hasAllCh) {
        // The held image is copied, so its own version byte stays as loaded and only the written
        // copy carries allChVersion.
        auto image = set.allCh;
        image.put8(allch::kVersion, static_cast<std::uint8_t>(set.allChVersion));
        return image;
    }
    if (file == kDvbsFile && set.hasDvbs)
        return set.dvbs;
    if (file == kAntennaFile && set.hasAnt)
        return set.ant;
    // This path covers a name that is none of the three files, and a file that was not loaded.
    return std::nullopt;
}

} // namespace kestrovan

// A receiver file set as the editor holds it: the byte images, which of
// them were loaded, and everything parsed out of them.
#pragma once

#include "antenna_format.h"
#include "byte_image.h"
#include "dvbs_format.h"
#include "service_list.h"

#include <optional>
#include <string>

namespace kestrovan {

inline constexpr const char *kAllChannelFile = "all_channel.dat";
inline constexpr const char *kAntennaFile = "antenna_list.dat";
inline constexpr const char *kDvbsFile = "DVBS.dat";
// The files of a set the editor reads and writes, in the order it writes them.
inline constexpr const char *kSetFiles[] = {kAllChannelFile, kAntennaFile, kDvbsFile};

// A file whose records were not all read: where reading stopped. The
// records before are loaded and every byte is kept as it is.
struct Damage {
    std::string file; // e.g. "DVBS.dat"
    std::string where; // what stopped the walk, or the count that was capped
    // True when a record runs past the end of the file (the file was cut
    // short), false when only a count was above its table's room.
    bool cut = false;
};

struct SettingsSet {
    ByteImage allCh;
    ByteImage dvbs;
    ByteImage ant;
    bool hasAllCh = false;
    bool hasDvbs = false;
    bool hasAnt = false;
    // The version byte all_channel.dat is written with: its own version,
    // raised to at least 9.
    int allChVersion = allch::kCurrentVersion;

    dvbs::Tables satellites;
    antenna::Settings antenna;
    ServiceList services;
    // One entry for each walk that stopped early or count that was capped.
    std::vector<Damage> damage;

    bool loaded() const { return hasAllCh; }
    // The damage of one file, or nullptr when it was read whole.
    const Damage *damageOf(const std::string &file) const;
    // The first file that was cut short, or nullptr.
    const Damage *firstCut() const;
    // The satellite names by satellite number, as the service list shows them.
    std::vector<std::string> satelliteNames() const;
};

// Why a file of a set was refused.
struct Refusal {
    std::string file; // the file's name, e.g. "DVBS.dat"
    std::string title; // "Failure" or "Kestrovan"
    std::string text; // what the message box says (without the path)
};

struct LoadResult {
    std::optional<SettingsSet> set;
    std::optional<Refusal> refusal;
};

// Parses a set in the editor's order: DVBS.dat, the all_channel.dat version
// test, antenna_list.dat (upgraded when it has the older layout), the
// provider names and the services. A file that is absent is passed as
// nullopt. Only an all_channel.dat that is too short or too old is refused;
// a file whose records do not all fit is loaded with those that do, and the
// set's `damage` says where reading stopped.
LoadResult loadSet(std::optional<ByteImage> allCh, std::optional<ByteImage> dvbs,
                   std::optional<ByteImage> ant);

// Reads the DVBS.dat and antenna_list.dat tables again from their images
// (after a satellite edit or when they were opened by themselves), with the
// damage of those two files, and gives the service list the new satellite
// names.
void parseSatelliteFiles(SettingsSet &set);

// The image of a file as it is written back (all_channel.dat with its
// version byte), or nothing when the file is not part of the set.
std::optional<ByteImage> imageToWrite(const SettingsSet &set, const std::string &file);

} // namespace kestrovan

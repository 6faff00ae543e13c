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

    bool loaded() const { return hasAllCh; }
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
// nullopt. Nothing is returned but a whole, fully parsed set or the refusal
// of the first file that is not one.
LoadResult loadSet(std::optional<ByteImage> allCh, std::optional<ByteImage> dvbs,
                   std::optional<ByteImage> ant);

// The image of a file as it is written back (all_channel.dat with its
// version byte), or nothing when the file is not part of the set.
std::optional<ByteImage> imageToWrite(const SettingsSet &set, const std::string &file);

} // namespace kestrovan

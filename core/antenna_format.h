// antenna_list.dat: the site position and one antenna record per satellite.
//
// The current layout has a 36-byte header (record count at 28) and records
// at 36 + 32 n; the older one an 8-byte header (count at 4) and records at
// 8 + 32 n. An older image is upgraded to the current layout of 32804 bytes.
#pragma once

#include "byte_image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrovan::antenna {

inline constexpr std::size_t kHeaderSize = 36;
inline constexpr std::size_t kOldHeaderSize = 8;
inline constexpr std::size_t kRecordSize = 32;
inline constexpr std::size_t kUpgradedSize = 32804; // 36 + 1024 records
inline constexpr std::size_t kOldImportSize = 8200; // 8 + 256 records
inline constexpr std::size_t kMaxRecords = 256;
inline constexpr std::size_t kCountOffset = 28;

// Record offsets.
namespace rec {
inline constexpr std::size_t netIndex = 0;
inline constexpr std::size_t nitSearch = 2;
inline constexpr std::size_t tsel = 4;
inline constexpr std::size_t lnbType = 8;
inline constexpr std::size_t lnbFreq = 12;
inline constexpr std::size_t power = 16;
inline constexpr std::size_t tone22k = 17;
inline constexpr std::size_t switch12v = 18;
inline constexpr std::size_t diseqc = 19;
inline constexpr std::size_t motor = 20;
inline constexpr std::size_t motorPos = 22;
inline constexpr std::size_t paramA = 24;
inline constexpr std::size_t paramB = 28;
inline constexpr std::size_t paramC = 29;
} // namespace rec

// The blank record written into the slot a satellite deletion frees.
inline constexpr std::uint8_t kAntRecDefaults[kRecordSize] = {
    255, 255, 0, 0, 255, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
    1,   0,   0, 0, 0,   0, 0, 0, 186, 4, 0, 0, 1, 0, 0, 0};

struct Record {
    std::uint16_t netIndex = 0;
    std::uint16_t nitSearch = 0;
    std::uint8_t tsel = 0;
    std::uint16_t lnbType = 0; // stored as list position + 1
    std::int32_t lnbFreq = 0;
    std::uint8_t power = 0;
    std::uint8_t tone22k = 0;
    std::uint8_t switch12v = 0;
    std::uint8_t diseqc = 0;
    std::uint16_t motor = 0;
    std::uint16_t motorPos = 0;
    std::int32_t paramA = 0;
    std::uint8_t paramB = 0;
    std::uint8_t paramC = 0;
};

struct Settings {
    std::uint16_t longitude = 0;
    std::uint16_t latitude = 0;
    std::uint16_t storedCount = 0;
    std::vector<Record> records;
    // Empty when every record the header announces was read.
    std::string problem;
};

// The older layout is marked by a non-zero 16-bit value at offset 4.
bool isOldLayout(const ByteImage &image);
// Upgrades an older image in place to the current layout of exactly 32804
// bytes; returns false (and changes nothing) for a current-layout image.
bool upgradeLayout(ByteImage &image);
// Reads a current-layout image.
Settings parse(const ByteImage &image);
Record readRecord(const ByteImage &image, std::size_t offset);

// How the satellite page shows a record: combo positions (-1 = a stored
// code outside its table, nothing selected) and the switch fields' state.
struct Display {
    int nitSearch = -1;
    int lnbType = -1;
    int power = -1;
    int tone22k = -1;
    int switch12v = -1;
    int diseqc = -1;
    int motor = -1;
    bool switchesEnabled = false;
    int committed = -1;
    int uncommitted = -1;
    int order = -1;
};
Display display(const Record &r);

} // namespace kestrovan::antenna

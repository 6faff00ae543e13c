// DVBS.dat: the receiver's satellites and their transponders.
//
// A 128-byte header (satellite count at 0), then each satellite's 124-byte
// record followed at once by its 36-byte transponder records.
#pragma once

#include "byte_image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrovan::dvbs {

inline constexpr std::size_t kHeaderSize = 128;
inline constexpr std::size_t kSatRecordSize = 124;
inline constexpr std::size_t kTpRecordSize = 36;
inline constexpr std::size_t kSatNameSize = 64;
inline constexpr std::size_t kMaxSatellites = 256;

// Satellite record offsets.
namespace sat {
inline constexpr std::size_t linkA = 0;
inline constexpr std::size_t linkB = 4;
inline constexpr std::size_t index = 8;
inline constexpr std::size_t name = 9;
inline constexpr std::size_t tpCount = 76;
inline constexpr std::size_t defaults = 80; // 28 bytes from the template
inline constexpr std::size_t position = 108;
inline constexpr std::size_t position2 = 116;
} // namespace sat

// Transponder record offsets.
namespace tp {
inline constexpr std::size_t linkA = 0;
inline constexpr std::size_t linkB = 4;
inline constexpr std::size_t frequency = 8;
inline constexpr std::size_t nid = 12;
inline constexpr std::size_t tid = 14;
inline constexpr std::size_t fixedByte = 16;
inline constexpr std::size_t symbolRate = 20;
inline constexpr std::size_t fec = 24;
inline constexpr std::size_t pol = 25;
inline constexpr std::size_t weFlag = 26;
inline constexpr std::size_t pilot = 27;
inline constexpr std::size_t position = 28;
inline constexpr std::size_t system = 33;
inline constexpr std::size_t modulation = 34;
} // namespace tp

// Bytes 80..107 of every new satellite record.
inline constexpr std::uint8_t kSatRecDefaults[28] = {0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22,
                                                     0x22, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0,
                                                     0, 0, 0, 0, 0, 0, 1, 0};
inline constexpr std::uint8_t kSatLinkFill = 0x11;
inline constexpr std::uint8_t kTpLinkFill = 0x33;

// A DVBS.dat transponder record as read: where it lies, its links and its
// values in the receiver's codes.
struct Transponder {
    std::size_t offset = 0;
    std::uint32_t linkA = 0;
    std::uint32_t linkB = 0;
    std::int32_t frequency = 0; // kHz
    std::uint16_t nid = 0;
    std::uint16_t tid = 0;
    std::int32_t symbolRate = 0;
    std::uint8_t fec = 0;
    std::uint8_t pol = 0;
    std::uint8_t weFlag = 0;
    std::uint8_t pilot = 0;
    std::int32_t position = 0; // tenths of a degree, west negative
    std::uint8_t system = 0;
    std::uint8_t modulation = 0; // 1 QPSK, 2 8PSK
};

struct Satellite {
    std::size_t offset = 0;
    std::uint32_t linkA = 0;
    std::uint32_t linkB = 0;
    std::uint8_t index = 0; // also the number of its antenna record
    std::string name; // raw single-byte text, zero bytes skipped
    std::uint16_t tpCount = 0;
    std::int32_t position = 0; // tenths of a degree, west negative
    std::int32_t position2 = 0;
    std::vector<Transponder> transponders;
};

struct Tables {
    std::vector<Satellite> satellites;
    // Empty when every record the header announces was read; otherwise what
    // stopped the parse (the satellites before it are kept).
    std::string problem;
};

Tables parse(const ByteImage &image);

// Recomputes the receiver-memory links (bytes 0..7 of every satellite and
// transponder record) from the transponder counts. Nothing else changes.
void recomputeLinks(ByteImage &image);

inline constexpr std::uint32_t kSatBaseAddr = 0x1053DCB8;

// A position in tenths of a degree as the satellite page shows it:
// "19.2" with west false, "30.0" with west true for -300.
struct PositionText {
    std::string degrees;
    bool west = false;
};
PositionText formatPosition(std::int32_t tenths);

} // namespace kestrovan::dvbs

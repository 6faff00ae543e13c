/*
 * Reads DVBS.dat and rewrites its link fields. A single walk steps through the header's satellite
 * count and the records after it: each satellite record is followed by its transponder records,
 * and the walk stops at the first one that does not fit. parse builds the tables from that walk.
 * recomputeLinks uses the same walk to rewrite the two link fields of every record it reaches.
 * formatPosition splits a position in tenths into degree text and a west flag.
 */
#include "dvbs_format.h"

#include "names.h"

#include <cstdlib>

namespace kestrovan::dvbs {

namespace {

// Visits the satellite records that fit whole, with their transponders,
// capped at 256 satellites. Returns what stopped the walk, or an empty text.
template <typename Visit>
std::string walk(const ByteImage &image, Visit &&visit)
{
    if (!image.fits(0, kHeaderSize))
        return "the file is shorter than its 128-byte header";
    // The u16 at offset 0 is the satellite count.
    const std::size_t stored = image.u16(0);
    std::size_t count = stored;
    std::string problem;
    // A count above kMaxSatellites is capped and reported, and the walk still reads the capped
    // records. The text is returned only when no later record stops the walk.
    if (count > kMaxSatellites) {
        count = kMaxSatellites;
        problem = "the header announces " + std::to_string(stored)
                + " satellites; only the first 256 are read";
    }
    std::size_t cursor = kHeaderSize;
    for (std::size_t i = 0; i < count; ++i) {
        if (!image.fits(cursor, kSatRecordSize))
            return "satellite " + std::to_string(i + 1) + " runs past the end of the file";
        const std::size_t n = image.u16(cursor + sat::tpCount);
        // The transponders are checked as one block, so a satellite with any missing transponder
        // is not visited at all.
        if (!image.fits(cursor + kSatRecordSize, kTpRecordSize * n))
            return "the " + std::to_string(n) + " transponders of satellite " + std::to_string(i + 1)
                 + " run past the end of the file";
        visit(i, cursor, n);
        // Records vary in length: each satellite moves the cursor past its own record and its n
        // transponder records.
        cursor += kSatRecordSize + kTpRecordSize * n;
    }
    return problem;
}

} // namespace

Tables parse(const ByteImage &image)
{
    Tables t;
    // walk's message ends up in problem, and the satellites visited before the walk stopped stay
    // in the table.
    t.problem = walk(image, [&](std::size_t, std::size_t c, std::size_t n) {
        Satellite s;
        s.offset = c;
        s.linkA = image.u32(c + sat::linkA);
        s.linkB = image.u32(c + sat::linkB);
        s.index = image.u8(c + sat::index);
        s.name = nameFieldBytes(image, c + sat::name, kSatNameSize, kSatNameSize);
        // tpCount is the count the walk read, so it always equals transponders.size().
        s.tpCount = static_cast<std::uint16_t>(n);
        s.position = readDvbsNumber(image, c + sat::position, 4);
        s.position2 = readDvbsNumber(image, c + sat::position2, 4);
        s.transponders.reserve(n);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t p = c + kSatRecordSize + kTpRecordSize * k;
            Transponder r;
            r.offset = p;
            r.linkA = image.u32(p + tp::linkA);
            r.linkB = image.u32(p + tp::linkB);
            r.frequency = readDvbsNumber(image, p + tp::frequency, 4);
            r.nid = image.u16(p + tp::nid);
            r.tid = image.u16(p + tp::tid);
            r.symbolRate = readDvbsNumber(image, p + tp::symbolRate, 4);
            r.fec = image.u8(p + tp::fec);
            r.pol = image.u8(p + tp::pol);
            r.weFlag = image.u8(p + tp::weFlag);
            r.pilot = image.u8(p + tp::pilot);
            r.position = readDvbsNumber(image, p + tp::position, 4);
            r.system = image.u8(p + tp::system);
            r.modulation = image.u8(p + tp::modulation);
            s.transponders.push_back(r);
        }
        t.satellites.push_back(std::move(s));
    });
    return t;
}

void recomputeLinks(ByteImage &image)
{
    // Fixed addresses that replace the computed ones for the first two
    // satellites and the transponder chain of the first.
    constexpr std::uint32_t kSat0LinkB = 0x102B34FC;
    constexpr std::uint32_t kSat1LinkB = 0x103444B0;
    constexpr std::uint32_t kSat0Head = 0x10344500;
    constexpr std::uint32_t kSat0Tp0Next = 0x10337158;
    constexpr std::uint32_t kSat0Tp1Prev = 0x10337130;

    // Collect first: the walk reads the image, the writes follow.
    struct Node {
        std::size_t offset;
        std::size_t n;
    };
    std::vector<Node> nodes;
    // The walk's message is ignored. Only satellites that fit whole are relinked, and every later
    // byte keeps its value.
    walk(image, [&](std::size_t, std::size_t c, std::size_t n) { nodes.push_back({c, n}); });

    // s is the running address of the current satellite. It starts at kSatBaseAddr and advances by
    // 128 per satellite plus 40 per transponder.
    std::uint32_t s = kSatBaseAddr;
    std::uint32_t previous = 0;
    std::vector<std::uint32_t> next, prev;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto n = nodes[i].n;
        // Worked example: with s at the base and 3 transponders, the next satellite lies at base +
        // 128 + 120 = base + 248.
        const std::uint32_t following = s + 128 + 40 * static_cast<std::uint32_t>(n);
        // The chain's head is 80 past the satellite's address. The last transponder's next link
        // and the first one's previous link point to it, which closes the ring.
        const std::uint32_t head = s + 80;
        next.assign(n, 0);
        prev.assign(n, 0);
        for (std::size_t t = 0; t < n; ++t) {
            // Transponder t sits at s + 128 + 40*t. For n = 2, next is {s+168, s+80} and prev is
            // {s+80, s+128}.
            next[t] = t + 1 < n ? s + 128 + 40 * static_cast<std::uint32_t>(t + 1) : head;
            prev[t] = t >= 1 ? s + 128 + 40 * static_cast<std::uint32_t>(t - 1) : head;
        }
        // Each satellite's linkB is the previous satellite's address, and 0 for the first, except
        // the first two, which take fixed values.
        std::uint32_t b = previous;
        // Later writes win. With n = 1, next[0] is first set to kSat0Tp0Next and then overwritten,
        // so both next[0] and prev[0] end as kSat0Head.
        if (i == 0) {
            b = kSat0LinkB;
            if (n > 0)
                next[0] = kSat0Tp0Next;
            if (n > 2)
                prev[2] = kSat0Tp0Next;
            if (n > 1)
                prev[1] = kSat0Tp1Prev;
            if (n > 0) {
                prev[0] = kSat0Head;
                next[n - 1] = kSat0Head;
            }
        } else if (i == 1) {
            b = kSat1LinkB;
        }
        const auto c = nodes[i].offset;
        // The last satellite's linkA also gets following, the address just past its records.
        image.put32(c + sat::linkA, following);
        image.put32(c + sat::linkB, b);
        for (std::size_t t = 0; t < n; ++t) {
            const auto p = c + kSatRecordSize + kTpRecordSize * t;
            image.put32(p + tp::linkA, next[t]);
            image.put32(p + tp::linkB, prev[t]);
        }
        previous = s;
        s = following;
    }
}

PositionText formatPosition(std::int32_t tenths)
{
    // The value is widened before llabs, so even the most negative int32 has a positive magnitude.
    // For example, -192 gives "19.2" with west set.
    const long long v = std::llabs(static_cast<long long>(tenths));
    return {std::to_string(v / 10) + "." + std::to_string(v % 10), tenths < 0};
}

} // namespace kestrovan::dvbs

/*
 * Applies satellite-page edits to two byte images: the satellite and transponder file in
 * images.dvbs, and antenna_list.dat in images.ant, whose record n belongs to satellite n. Each
 * edit first locates the satellites with satelliteBlocks. Edits that take typed numbers read them
 * all through Numbers and refuse the whole edit, before any byte is written, when one does not
 * fit. Otherwise the edit writes or moves records, updates the stored counts and, where
 * transponders or satellites were added, changed or removed, recomputes the links. An empty
 * EditResult means the index or the file allowed no edit at all; AddRun chains several adds on one
 * parse and relinks once in finish.
 */
#include "satellite_edits.h"

#include "core/antenna_format.h"
#include "core/code_tables.h"
#include "core/dvbs_format.h"
#include "core/names.h"
#include "number_text.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace kestrovan::satellites {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// The fields a typed number goes into, named by their captions.
constexpr NumberField kPositionField{"Position :", kInt32Min, kInt32Max};
// Each range matches the stored width: 16-bit fields take 0 to 65535, 8-bit ones 0 to 255, and the
// 32-bit ones the non-negative int32 range.
constexpr NumberField kLongitudeField{"Longitude:", 0, 65535};
constexpr NumberField kLatitudeField{"Latitude:", 0, 65535};
constexpr NumberField kTselField{"tsel:", 0, 255};
constexpr NumberField kLnbFreqField{"LNB freq.:", 0, kInt32Max};
constexpr NumberField kMotorPositionField{"DiSEqC 1.2 P :", 0, 65535};
constexpr NumberField kFrequencyField{"Freq :", 0, kInt32Max};
constexpr NumberField kNidField{"NID :", 0, 65535};
constexpr NumberField kTidField{"TID :", 0, 65535};
constexpr NumberField kSymbolRateField{"SR :", 0, kInt32Max};
constexpr NumberField kWeFlagField{"we flag :", 0, 255};

// Position of "USER DEF." in the edit's LNB list, which counts from 0 while the stored code counts
// from 1.
constexpr int kLnbUserDefinedPosition = codes::kLnbUserDefined - 1;
// The value of edit.motor for DiSEqC 1.2; only then does an update store the motor position.
constexpr int kMotorDiseqc12 = 1;

// Reads the typed numbers of one edit; the first that does not fit its field
// is kept as the refusal.
class Numbers {
public:
    // Rounds half to even by default; in this file only the transponder frequency asks for Floor.
    std::int64_t whole(const std::string &text, const NumberField &field, Rounding rounding = Rounding::HalfEven)
    {
        return check(toWhole(readLeadingNumber(text), 0, rounding), field);
    }
    // Degrees to tenths, halves away from zero, west negative; -0 is 0.
    std::int32_t position(const std::string &text, bool west)
    {
        auto tenths = toWhole(readLeadingNumber(text), 1, Rounding::HalfAwayFromZero);
        // Negated only when a value was read, so unreadable text still reaches check empty and is
        // refused.
        if (tenths && west)
            *tenths = -*tenths;
        return static_cast<std::int32_t>(check(tenths, kPositionField));
    }
    const std::string &refusal() const { return refusal_; }

private:
    // An empty value (unreadable text) or one outside [min, max] returns 0, and the first such
    // value sets the refusal. Callers go on reading every field but must test refusal() before
    // writing. Example: tsel "300" gives 0 and the text for "tsel:" with 0 and 255.
    std::int64_t check(std::optional<std::int64_t> value, const NumberField &field)
    {
        if (value && *value >= field.min && *value <= field.max)
            return *value;
        if (refusal_.empty())
            refusal_ = doesNotFit(field);
        return 0;
    }
    std::string refusal_;
};

// What the satellite fields store.
struct SatelliteValues {
    std::string name; // cut to the field
    std::int32_t position = 0;
};

SatelliteValues satelliteValues(const SatelliteEdit &edit, Numbers &numbers)
{
    SatelliteValues v;
    // Longer names are cut to kSatNameSize bytes; shorter ones pass whole.
    v.name = edit.name.substr(0, std::min(edit.name.size(), dvbs::kSatNameSize));
    v.position = numbers.position(edit.position, edit.west);
    return v;
}

// What the antenna fields store, in their record bytes.
struct AntennaValues {
    std::uint8_t nitSearch = 0;
    std::uint8_t tsel = 0;
    std::uint8_t lnbType = 0;
    std::uint32_t lnbFreq = 0;
    std::uint8_t power = 0;
    std::uint8_t tone22k = 0;
    std::uint8_t switch12v = 0;
    std::uint8_t diseqc = 0;
    std::uint8_t motor = 0;
    std::uint16_t motorPosition = 0;
};

AntennaValues antennaValues(const SatelliteEdit &edit, Numbers &numbers)
{
    AntennaValues v;
    v.nitSearch = static_cast<std::uint8_t>(edit.nitSearch);
    v.tsel = static_cast<std::uint8_t>(numbers.whole(edit.tsel, kTselField));
    // The LNB type is stored from 1; its frequency is typed only for
    // "USER DEF.", every other type stores its code there again.
    v.lnbType = static_cast<std::uint8_t>(edit.lnbType + 1);
    // Example: LNB type position 0 stores code 1 in both the type and the frequency field. Only
    // the user-defined type reads the typed LNB frequency, so only then can that field refuse the
    // edit.
    v.lnbFreq = edit.lnbType == kLnbUserDefinedPosition
                    ? static_cast<std::uint32_t>(numbers.whole(edit.lnbFreq, kLnbFreqField))
                    : v.lnbType;
    v.power = static_cast<std::uint8_t>(edit.power);
    v.tone22k = static_cast<std::uint8_t>(edit.tone22k);
    v.switch12v = static_cast<std::uint8_t>(edit.switch12v);
    // A combination stores the two switches in the DiSEqC byte and its order
    // as 16 or 32 added to the motor setting.
    if (edit.combination) {
        // Example: committed 2 and uncommitted 3 give 35; order 0 with motor 1 gives 17, and order
        // 1 gives 33.
        v.diseqc = static_cast<std::uint8_t>(edit.committed * 16 + edit.uncommitted);
        v.motor = static_cast<std::uint8_t>((edit.order + 1) * 16 + edit.motor);
    } else {
        v.diseqc = static_cast<std::uint8_t>(edit.diseqc);
        v.motor = static_cast<std::uint8_t>(edit.motor);
    }
    // Read for both add and update, so an out-of-range motor position refuses either, even when
    // the update then stores 0 instead.
    v.motorPosition = static_cast<std::uint16_t>(numbers.whole(edit.motorPosition, kMotorPositionField));
    return v;
}

// The fields an add and an update both write.
void putAntennaSettings(ByteImage &ant, std::size_t r, const AntennaValues &v)
{
    using namespace antenna::rec;
    // The motor position is left to the callers: an add always stores it, an update only for
    // DiSEqC 1.2.
    ant.put8(r + nitSearch, v.nitSearch);
    ant.put8(r + tsel, v.tsel);
    ant.put32(r + lnbType, v.lnbType); // bytes 9..11 zero
    ant.put32(r + lnbFreq, v.lnbFreq);
    ant.put8(r + power, v.power);
    ant.put8(r + tone22k, v.tone22k);
    ant.put8(r + switch12v, v.switch12v);
    ant.put8(r + diseqc, v.diseqc);
    // The 8-bit motor setting is written as a 16-bit field, so the byte after it is written as
    // zero too.
    ant.put16(r + motor, v.motor);
}

struct TransponderValues {
    std::uint32_t frequency = 0;
    std::uint16_t nid = 0;
    std::uint16_t tid = 0;
    std::uint32_t symbolRate = 0;
    std::uint8_t weFlag = 0;
    std::int32_t position = 0;
};

TransponderValues transponderValues(const TransponderEdit &edit, Numbers &numbers)
{
    TransponderValues v;
    v.frequency = static_cast<std::uint32_t>(numbers.whole(edit.frequency, kFrequencyField, Rounding::Floor));
    v.nid = static_cast<std::uint16_t>(numbers.whole(edit.nid, kNidField));
    v.tid = static_cast<std::uint16_t>(numbers.whole(edit.tid, kTidField));
    v.symbolRate = static_cast<std::uint32_t>(numbers.whole(edit.symbolRate, kSymbolRateField));
    v.weFlag = static_cast<std::uint8_t>(numbers.whole(edit.weFlag, kWeFlagField));
    v.position = numbers.position(edit.satellitePosition, edit.west);
    return v;
}

// A whole transponder record, its links filled until the link pass runs.
void putTransponder(ByteImage &dvbs, std::size_t p, const TransponderEdit &edit, const TransponderValues &v)
{
    using namespace dvbs::tp;
    // The record is zeroed first, so bytes that no field covers never keep old content on an
    // update.
    dvbs.fill(p, dvbs::kTpRecordSize, 0);
    // The link bytes get the placeholder fill; recomputeLinks later writes the real values.
    dvbs.fill(p + linkA, 8, dvbs::kTpLinkFill);
    dvbs.put32(p + frequency, v.frequency);
    dvbs.put16(p + nid, v.nid);
    dvbs.put16(p + tid, v.tid);
    dvbs.put8(p + fixedByte, 2);
    dvbs.put32(p + symbolRate, v.symbolRate);
    dvbs.put8(p + fec, static_cast<std::uint8_t>(edit.fec));
    dvbs.put8(p + pol, static_cast<std::uint8_t>(edit.pol));
    dvbs.put8(p + weFlag, v.weFlag);
    dvbs.put8(p + pilot, static_cast<std::uint8_t>(edit.pilot));
    // A west position is negative and is stored as its two's-complement 32-bit pattern.
    dvbs.put32(p + position, static_cast<std::uint32_t>(v.position));
    dvbs.put8(p + system, static_cast<std::uint8_t>(edit.system));
    // Like the LNB type, the modulation is stored one above its list position.
    dvbs.put8(p + modulation, static_cast<std::uint8_t>(edit.modulation + 1));
}

void putName(ByteImage &dvbs, std::size_t c, const std::string &name)
{
    putNameField(dvbs, c + dvbs::sat::name, dvbs::kSatNameSize, name);
}

void putPositions(ByteImage &dvbs, std::size_t c, std::int32_t position)
{
    // The position is written in two places, each followed by a zeroed 4-byte word.
    dvbs.put32(c + dvbs::sat::position, static_cast<std::uint32_t>(position));
    dvbs.put32(c + dvbs::sat::position + 4, 0);
    dvbs.put32(c + dvbs::sat::position2, static_cast<std::uint32_t>(position));
    dvbs.put32(c + dvbs::sat::position2 + 4, 0);
}

// The stored antenna record count, 0 without a file.
std::size_t antennaCount(const ByteImage &ant)
{
    // An image too short for the header, including an empty one, counts as 0 records.
    return ant.fits(0, antenna::kHeaderSize) ? ant.u16(antenna::kCountOffset) : 0;
}

std::size_t antennaSlot(std::size_t n)
{
    return antenna::kHeaderSize + antenna::kRecordSize * n;
}

// Whether satellite s has an antenna record to write.
bool hasAntennaRecord(const ByteImage &ant, std::size_t s)
{
    // Both the stored count and the actual bytes must cover slot s; a count larger than the file
    // does not give a writable record.
    return s < antennaCount(ant) && ant.fits(antennaSlot(s), antenna::kRecordSize);
}

void eraseBytes(ByteImage &image, std::size_t at, std::size_t count)
{
    // No bounds are checked here; callers pass offsets taken from satelliteBlocks or from the
    // image size.
    auto &b = image.bytes();
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + count));
}

void insertBytes(ByteImage &image, std::size_t at, std::size_t count)
{
    auto &b = image.bytes();
    // Inserted bytes are zero; callers overwrite what they need.
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), count, std::uint8_t{0});
}

bool validIndex(int i, std::size_t size)
{
    // Negative indexes are rejected before the cast, where they would become huge sizes.
    return i >= 0 && static_cast<std::size_t>(i) < size;
}

EditResult refusal(const std::string &text)
{
    return EditResult::refuse(text);
}

} // namespace

std::string tooManySatellitesText()
{
    return "MAX Satellites (255) !!!";
}

std::string tooManyTranspondersText()
{
    return "MAX Transponders of one Satellite (255) !!!";
}

std::vector<SatelliteBlock> satelliteBlocks(const ByteImage &dvbs)
{
    std::vector<SatelliteBlock> blocks;
    if (!dvbs.fits(0, dvbs::kHeaderSize))
        return blocks;
    // The header count is capped at kMaxSatellites, and the walk stops at the first record or
    // transponder run that reaches past the image, so a damaged file yields only its readable
    // leading blocks.
    const std::size_t count = std::min<std::size_t>(dvbs.u16(0), dvbs::kMaxSatellites);
    blocks.reserve(count);
    std::size_t c = dvbs::kHeaderSize;
    for (std::size_t i = 0; i < count && dvbs.fits(c, dvbs::kSatRecordSize); ++i) {
        const std::size_t n = dvbs.u16(c + dvbs::sat::tpCount);
        // Example: a satellite at c with 3 transponders ends at c + kSatRecordSize + 3 *
        // kTpRecordSize, which is where the next satellite starts.
        const std::size_t stop = c + dvbs::kSatRecordSize + dvbs::kTpRecordSize * n;
        if (stop > dvbs.size())
            break;
        blocks.push_back({c, stop, static_cast<int>(n)});
        c = stop;
    }
    return blocks;
}

namespace {

// "Add Sat" after the n satellites whose last block ends at `end`, without
// the link pass.
EditResult appendSatellite(SatelliteImages images, std::size_t n, std::size_t end, const SatelliteEdit &edit)
{
    // Every check and every number read comes before the first write, so a refusal leaves both
    // images as they were.
    if (n >= kMaxEditCount)
        return refusal(tooManySatellitesText());
    Numbers numbers;
    const auto sat = satelliteValues(edit, numbers);
    const auto ant = antennaValues(edit, numbers);
    if (!numbers.refusal().empty())
        return refusal(numbers.refusal());

    // The antenna record goes into the slot of the satellite's number, so
    // that record n stays satellite n's; slots before it that hold no
    // record get the blank one.
    if (images.ant.empty())
        images.ant = ByteImage(antenna::kOldImportSize);
    const std::size_t antCount = antennaCount(images.ant);
    // Example: 3 stored records and n = 5 give 6, so slots 3 and 4 get the blank record below.
    // With 8 records already, the count stays 8 and slot 5 is overwritten.
    const std::size_t newAntCount = std::max(antCount, n + 1);
    // Only a count that actually grows past the limit is refused.
    if (newAntCount > kMaxEditCount && newAntCount > antCount)
        return refusal(tooManySatellitesText());
    // The antenna image is not grown here: the slots must already exist in the file, or the edit
    // is refused.
    if (!images.ant.fits(0, antennaSlot(newAntCount)))
        return refusal("antenna_list.dat has no room for another antenna record. Nothing was changed.");

    // The new record follows the last transponder of the last satellite;
    // bytes after the records stay after it.
    const std::size_t c = end;
    auto &dvbs = images.dvbs;
    insertBytes(dvbs, c, dvbs::kSatRecordSize);
    dvbs.fill(c + dvbs::sat::linkA, 8, dvbs::kSatLinkFill);
    dvbs.put8(c + dvbs::sat::index, static_cast<std::uint8_t>(n));
    putName(dvbs, c, sat.name);
    std::copy(std::begin(dvbs::kSatRecDefaults), std::end(dvbs::kSatRecDefaults),
              dvbs.bytes().begin() + static_cast<std::ptrdiff_t>(c + dvbs::sat::defaults));
    putPositions(dvbs, c, sat.position);
    // The header count is raised only after the record is fully built.
    dvbs.put16(0, static_cast<std::uint16_t>(n + 1));

    for (std::size_t k = antCount; k < n; ++k)
        images.ant.putBytes(antennaSlot(k), std::string_view(reinterpret_cast<const char *>(antenna::kAntRecDefaults),
                                                             antenna::kRecordSize));
    const std::size_t r = antennaSlot(n);
    // The slot is zeroed before its fields go in, so an older record there leaves nothing behind.
    images.ant.fill(r, antenna::kRecordSize, 0);
    images.ant.put16(r + antenna::rec::netIndex, static_cast<std::uint16_t>(n));
    putAntennaSettings(images.ant, r, ant);
    images.ant.put16(r + antenna::rec::motorPos, ant.motorPosition);
    images.ant.put32(r + antenna::rec::paramA, 1210);
    images.ant.put8(r + antenna::rec::paramB, 1);
    images.ant.put16(antenna::kCountOffset, static_cast<std::uint16_t>(newAntCount));

    Change change(Change::Satellites | Change::Antenna);
    change.satellite = static_cast<int>(n);
    change.relinked = true;
    return EditResult::changed(change);
}

// "Add TP" to satellite s, whose block is `block`, without the link pass.
EditResult appendTransponder(SatelliteImages images, int s, const SatelliteBlock &block, const TransponderEdit &edit)
{
    // The new transponder goes in at block.stop, the end of the satellite's last transponder, and
    // every later satellite moves up by one record.
    if (block.tpCount >= kMaxEditCount)
        return refusal(tooManyTranspondersText());
    Numbers numbers;
    const auto values = transponderValues(edit, numbers);
    if (!numbers.refusal().empty())
        return refusal(numbers.refusal());
    insertBytes(images.dvbs, block.stop, dvbs::kTpRecordSize);
    putTransponder(images.dvbs, block.stop, edit, values);
    images.dvbs.put16(block.start + dvbs::sat::tpCount, static_cast<std::uint16_t>(block.tpCount + 1));
    Change change(Change::Satellites);
    change.satellite = s;
    change.relinked = true;
    return EditResult::changed(change);
}

} // namespace

EditResult addSatellite(SatelliteImages images, const SatelliteEdit &edit)
{
    const auto blocks = satelliteBlocks(images.dvbs);
    // With no readable satellite there is nothing to append after, so an empty result comes back
    // without a refusal.
    if (blocks.empty())
        return {};
    auto result = appendSatellite(images, blocks.size(), blocks.back().stop, edit);
    if (!result.change.empty()) {
        // Links are recomputed only after a successful append, since a refusal wrote nothing.
        dvbs::recomputeLinks(images.dvbs);
        result.change.antennaReadLast = true;
    }
    return result;
}

EditResult updateSatellite(SatelliteImages images, int s, const SatelliteEdit &edit, std::string *notice)
{
    const auto blocks = satelliteBlocks(images.dvbs);
    if (!validIndex(s, blocks.size()))
        return {};
    const auto index = static_cast<std::size_t>(s);
    // Without an antenna record, the antenna fields, longitude and latitude are neither read nor
    // checked, so bad values there cannot refuse the update.
    const bool withAntenna = hasAntennaRecord(images.ant, index);
    Numbers numbers;
    const auto sat = satelliteValues(edit, numbers);
    AntennaValues ant;
    std::uint16_t longitude = 0;
    std::uint16_t latitude = 0;
    if (withAntenna) {
        longitude = static_cast<std::uint16_t>(numbers.whole(edit.longitude, kLongitudeField));
        latitude = static_cast<std::uint16_t>(numbers.whole(edit.latitude, kLatitudeField));
        ant = antennaValues(edit, numbers);
    }
    if (!numbers.refusal().empty())
        return refusal(numbers.refusal());

    // In place: the links, the number and the template bytes stay.
    const std::size_t c = blocks[index].start;
    putName(images.dvbs, c, sat.name);
    putPositions(images.dvbs, c, sat.position);
    Change change(Change::Satellites);
    change.satellite = s;
    change.antennaReadLast = true;
    // The notice names which of the two reasons kept the antenna settings out, and it is written
    // only when the caller passed somewhere to put it.
    if (withAntenna) {
        // Longitude and latitude go into the antenna file's header, shared by all records, not
        // into record r.
        images.ant.put16(0, longitude);
        images.ant.put16(2, latitude);
        const std::size_t r = antennaSlot(index);
        putAntennaSettings(images.ant, r, ant);
        images.ant.put16(r + antenna::rec::motorPos, edit.motor == kMotorDiseqc12 ? ant.motorPosition : 0);
        images.ant.put16(r + 30, 0);
        change.parts |= Change::Antenna;
    } else if (notice) {
        *notice = images.ant.empty()
                      ? "The satellite was updated. Its antenna settings were not stored: no antenna_list.dat "
                        "is loaded."
                      : "The satellite was updated. Its antenna settings were not stored: antenna_list.dat "
                        "holds no antenna record for it.";
    }
    return EditResult::changed(change);
}

EditResult deleteSatellite(SatelliteImages images, int s)
{
    const auto blocks = satelliteBlocks(images.dvbs);
    // The last remaining satellite cannot be deleted: fewer than two blocks give an empty result.
    if (blocks.size() < 2 || !validIndex(s, blocks.size()))
        return {};
    const auto index = static_cast<std::size_t>(s);
    auto &dvbs = images.dvbs;
    eraseBytes(dvbs, blocks[index].start, blocks[index].stop - blocks[index].start);
    const std::size_t remaining = blocks.size() - 1;
    dvbs.put16(0, static_cast<std::uint16_t>(remaining));
    dvbs::recomputeLinks(dvbs);
    // Every satellite is numbered by its place again.
    for (std::size_t i = 0; i < remaining; ++i) {
        // blocks still holds the offsets from before the erase, so blocks after the deleted one
        // are shifted back by its size. Example: deleting block 1 of 600 bytes moves block 2 from
        // 5000 to 4400, and it is then numbered 1.
        const std::size_t c = i < index ? blocks[i].start : blocks[i + 1].start - (blocks[index].stop - blocks[index].start);
        dvbs.put8(c + dvbs::sat::index, static_cast<std::uint8_t>(i));
    }

    Change change(Change::Satellites);
    // Keeps the same place selected, or selects the new last satellite when the last one was
    // deleted.
    change.satellite = static_cast<int>(std::min(index, remaining - 1));
    change.relinked = true;
    change.antennaReadLast = true;
    // Its antenna record goes with it; the records after move down, the
    // blank record takes the first slot after them and every record is
    // numbered by its place. A satellite without a record takes none.
    auto &ant = images.ant;
    if (hasAntennaRecord(ant, index)) {
        const std::size_t count = antennaCount(ant);
        const std::size_t r = antennaSlot(index);
        eraseBytes(ant, r, antenna::kRecordSize);
        // A zero record is appended after the erase, so the file keeps its size and the later slot
        // writes stay inside it.
        insertBytes(ant, ant.size(), antenna::kRecordSize);
        const std::size_t left = count - 1;
        ant.put16(antenna::kCountOffset, static_cast<std::uint16_t>(left));
        // Example: with 5 records and satellite 1 deleted, records 2 to 4 move to slots 1 to 3,
        // the count becomes 4 and slot 4 gets the blank record.
        ant.putBytes(antennaSlot(left),
                     std::string_view(reinterpret_cast<const char *>(antenna::kAntRecDefaults), antenna::kRecordSize));
        for (std::size_t k = 0; k < left; ++k)
            ant.put16(antennaSlot(k) + antenna::rec::netIndex, static_cast<std::uint16_t>(k));
        change.parts |= Change::Antenna;
    }
    return EditResult::changed(change);
}

EditResult addTransponder(SatelliteImages images, int s, const TransponderEdit &edit)
{
    const auto blocks = satelliteBlocks(images.dvbs);
    if (!validIndex(s, blocks.size()))
        return {};
    auto result = appendTransponder(images, s, blocks[static_cast<std::size_t>(s)], edit);
    if (!result.change.empty())
        dvbs::recomputeLinks(images.dvbs);
    return result;
}

EditResult updateTransponder(SatelliteImages images, int s, int t, const TransponderEdit &edit)
{
    const auto blocks = satelliteBlocks(images.dvbs);
    if (!validIndex(s, blocks.size()))
        return {};
    const auto &block = blocks[static_cast<std::size_t>(s)];
    if (!validIndex(t, static_cast<std::size_t>(block.tpCount)))
        return {};
    Numbers numbers;
    const auto values = transponderValues(edit, numbers);
    if (!numbers.refusal().empty())
        return refusal(numbers.refusal());
    // Example: transponder 2 of a satellite at c is the record at c + kSatRecordSize + 2 *
    // kTpRecordSize.
    putTransponder(images.dvbs, block.start + dvbs::kSatRecordSize + dvbs::kTpRecordSize * static_cast<std::size_t>(t),
                   edit, values);
    dvbs::recomputeLinks(images.dvbs);
    Change change(Change::Satellites);
    change.satellite = s;
    change.relinked = true;
    return EditResult::changed(change);
}

EditResult deleteTransponder(SatelliteImages images, int s, int t)
{
    const auto blocks = satelliteBlocks(images.dvbs);
    if (!validIndex(s, blocks.size()))
        return {};
    const auto &block = blocks[static_cast<std::size_t>(s)];
    if (!validIndex(t, static_cast<std::size_t>(block.tpCount)))
        return {};
    eraseBytes(images.dvbs, block.start + dvbs::kSatRecordSize + dvbs::kTpRecordSize * static_cast<std::size_t>(t),
               dvbs::kTpRecordSize);
    // A satellite may be left with no transponders; only the satellite count is kept above zero,
    // by deleteSatellite.
    images.dvbs.put16(block.start + dvbs::sat::tpCount, static_cast<std::uint16_t>(block.tpCount - 1));
    dvbs::recomputeLinks(images.dvbs);
    Change change(Change::Satellites);
    change.satellite = s;
    change.relinked = true;
    return EditResult::changed(change);
}

// The blocks are parsed once; later adds track the end of the last block themselves instead of
// parsing again.
AddRun::AddRun(SatelliteImages images) : images_(images)
{
    const auto blocks = satelliteBlocks(images.dvbs);
    count_ = blocks.size();
    if (!blocks.empty())
        last_ = blocks.back();
}

EditResult AddRun::addSatellite(const SatelliteEdit &edit)
{
    if (count_ == 0)
        return {};
    auto result = appendSatellite(images_, count_, last_.stop, edit);
    if (!result.change.empty()) {
        // The new satellite becomes the last block: it starts where the old last one ended and has
        // no transponders yet.
        last_ = {last_.stop, last_.stop + dvbs::kSatRecordSize, 0};
        ++count_;
        added_ = true;
    }
    return result;
}

EditResult AddRun::addTransponder(const TransponderEdit &edit)
{
    if (count_ == 0)
        return {};
    // Transponders always go to the satellite added last, or to the last existing one if none was
    // added.
    auto result = appendTransponder(images_, static_cast<int>(count_ - 1), last_, edit);
    if (!result.change.empty()) {
        last_.stop += dvbs::kTpRecordSize;
        ++last_.tpCount;
        added_ = true;
    }
    return result;
}

void AddRun::finish()
{
    // Links are recomputed once for the whole run; until finish is called, the added records hold
    // only their link fill.
    if (added_)
        dvbs::recomputeLinks(images_.dvbs);
}

} // namespace kestrovan::satellites

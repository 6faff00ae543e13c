/*
 * Builds fresh DVBS.dat and antenna images from imported satellites, and rebuilds DVBS.dat when
 * one satellite's transponders are replaced. buildImportImages lays out each satellite record
 * followed by its transponders, with putTransponder leaving link bytes as fill. importSatellites
 * and replaceTransponders then run dvbs::recomputeLinks on the finished image, so links are valid
 * only after that step. Both report a Change with relinked set.
 */
#include "import_images.h"

#include "core/antenna_format.h"
#include "core/dvbs_format.h"
#include "core/names.h"
#include "satellite_edits.h"

#include <algorithm>

namespace kestrovan::satellites {

namespace {

// A transponder record with its links still holding the fill bytes.
void putTransponder(ByteImage &dvbs, std::size_t p, const ImportTransponder &t, std::int32_t position)
{
    using namespace dvbs::tp;
    // The link bytes are fill here; recomputeLinks writes the real ones once every record is in
    // place.
    dvbs.fill(p + linkA, 8, dvbs::kTpLinkFill);
    dvbs.put32(p + frequency, t.frequency);
    dvbs.put8(p + fixedByte, 2);
    dvbs.put32(p + symbolRate, t.symbolRate);
    dvbs.put8(p + fec, t.fec);
    dvbs.put8(p + pol, t.pol);
    dvbs.put8(p + pilot, t.pilot);
    // Each transponder carries its satellite's position, passed in by the caller.
    dvbs.put32(p + dvbs::tp::position, static_cast<std::uint32_t>(position));
    dvbs.put8(p + system, t.system);
    dvbs.put8(p + modulation, t.modulation);
}

std::size_t transpondersTaken(const ImportSatellite &s)
{
    // The same kMaxImportCount that caps the number of satellites also caps each satellite's
    // transponders.
    return std::min(s.transponders.size(), kMaxImportCount);
}

} // namespace

std::string tooManyToImportText(std::size_t satellites, std::size_t loaded)
{
    // With nothing loaded the text gives only the import's count; otherwise it sums them, e.g. 200
    // added to 100 loaded gives 300.
    if (loaded == 0)
        return "The import holds " + std::to_string(satellites)
             + " satellites, and DVBS.dat holds no more than 255. Nothing was changed.";
    return "The import adds " + std::to_string(satellites) + " satellites to the " + std::to_string(loaded)
         + " loaded, which would make " + std::to_string(satellites + loaded)
         + ", and DVBS.dat holds no more than 255. Nothing was changed.";
}

std::string leftOutText(const std::vector<LeftOut> &satellites)
{
    // No left-out satellites gives an empty text; a count of one reads in the singular.
    if (satellites.empty())
        return {};
    std::string text = "A satellite holds no more than 255 transponders: only the first 255 of these were "
                       "imported.\r\n";
    for (const auto &s : satellites)
        text += "\r\n" + s.name + " : " + std::to_string(s.transponders) + " transponder"
              + (s.transponders == 1 ? "" : "s") + " left out";
    return text;
}

BuiltImages buildImportImages(const std::vector<ImportSatellite> &satellites)
{
    const std::size_t count = std::min(satellites.size(), kMaxImportCount);
    // The size is fixed before writing: e.g. two satellites with 3 and 0 transponders take the
    // header, two satellite records and three transponder records, and c below walks the same
    // steps.
    std::size_t size = dvbs::kHeaderSize;
    for (std::size_t n = 0; n < count; ++n)
        size += dvbs::kSatRecordSize + dvbs::kTpRecordSize * transpondersTaken(satellites[n]);
    // The antenna image starts at a fixed size in the older layout; importSatellites upgrades it
    // afterwards.
    BuiltImages built{ByteImage(size), ByteImage(antenna::kOldImportSize)};
    auto &dvbs = built.dvbs;
    auto &ant = built.ant;
    dvbs.put16(0, static_cast<std::uint16_t>(count));
    // The older antenna layout: the count at 4, records from 8.
    ant.put16(4, static_cast<std::uint16_t>(count));

    std::size_t c = dvbs::kHeaderSize;
    for (std::size_t n = 0; n < count; ++n) {
        const auto &s = satellites[n];
        const std::size_t tps = transpondersTaken(s);
        dvbs.fill(c + dvbs::sat::linkA, 8, dvbs::kSatLinkFill);
        // The index byte is the satellite's import position, matching netIndex in its antenna
        // record.
        dvbs.put8(c + dvbs::sat::index, static_cast<std::uint8_t>(n));
        putNameField(dvbs, c + dvbs::sat::name, dvbs::kSatNameSize, s.name);
        dvbs.put16(c + dvbs::sat::tpCount, static_cast<std::uint16_t>(tps));
        dvbs.putBytes(c + dvbs::sat::defaults,
                      std::string_view(reinterpret_cast<const char *>(dvbs::kSatRecDefaults), 28));
        dvbs.put32(c + dvbs::sat::position, static_cast<std::uint32_t>(s.position));
        dvbs.put32(c + dvbs::sat::position2, static_cast<std::uint32_t>(s.position));
        for (std::size_t t = 0; t < tps; ++t)
            putTransponder(dvbs, c + dvbs::kSatRecordSize + dvbs::kTpRecordSize * t, s.transponders[t], s.position);
        c += dvbs::kSatRecordSize + dvbs::kTpRecordSize * tps;

        const std::size_t r = antenna::kOldHeaderSize + antenna::kRecordSize * n;
        ant.put8(r + antenna::rec::netIndex, static_cast<std::uint8_t>(n));
        ant.put8(r + antenna::rec::lnbType, 1);
        ant.put8(r + antenna::rec::lnbFreq, 1);
        ant.put8(r + antenna::rec::power, 1);
        ant.put32(r + antenna::rec::paramA, 1210);
        ant.put8(r + antenna::rec::paramB, 1);
    }
    return built;
}

EditResult importSatellites(SatelliteImages images, const std::vector<ImportSatellite> &satellites)
{
    // Refused before anything is built, so an over-long import leaves both images as they were.
    if (satellites.size() > kMaxImportCount)
        return EditResult::refuse(tooManyToImportText(satellites.size()));
    auto built = buildImportImages(satellites);
    // The layout upgrade and relinking run on the new images before they replace the loaded ones.
    antenna::upgradeLayout(built.ant);
    dvbs::recomputeLinks(built.dvbs);
    images.dvbs = std::move(built.dvbs);
    images.ant = std::move(built.ant);
    Change change(Change::Satellites | Change::Antenna);
    // The last imported satellite is reported; an empty import gives -1.
    change.satellite = static_cast<int>(satellites.size()) - 1;
    change.relinked = true;
    return EditResult::changed(change);
}

EditResult replaceTransponders(SatelliteImages images, int s, const std::vector<ImportTransponder> &transponders)
{
    const auto blocks = satelliteBlocks(images.dvbs);
    // A satellite number outside the image gives an empty result and no change.
    if (s < 0 || static_cast<std::size_t>(s) >= blocks.size())
        return {};
    const auto &block = blocks[static_cast<std::size_t>(s)];
    const std::size_t count = std::min(transponders.size(), kMaxImportCount);
    const auto &old = images.dvbs;
    const std::size_t tail = old.size() - block.stop;
    // E.g. a satellite whose 5 transponders are replaced by 2 shrinks the image by three
    // transponder records, and the tail after block.stop shifts back by that much.
    ByteImage next(block.start + dvbs::kSatRecordSize + dvbs::kTpRecordSize * count + tail);
    auto &b = next.bytes();
    // The satellites before it, its own record, then its new transponders
    // and the satellites after it.
    std::copy_n(old.bytes().begin(), block.start + dvbs::kSatRecordSize, b.begin());
    next.fill(block.start + dvbs::sat::linkA, 8, dvbs::kSatLinkFill);
    next.put16(block.start + dvbs::sat::tpCount, static_cast<std::uint16_t>(count));
    // The new transponders take the position stored in the satellite's own record.
    const auto position = static_cast<std::int32_t>(old.u32(block.start + dvbs::sat::position));
    const std::size_t first = block.start + dvbs::kSatRecordSize;
    for (std::size_t t = 0; t < count; ++t)
        putTransponder(next, first + dvbs::kTpRecordSize * t, transponders[t], position);
    std::copy_n(old.bytes().begin() + static_cast<std::ptrdiff_t>(block.stop), tail,
                b.begin() + static_cast<std::ptrdiff_t>(first + dvbs::kTpRecordSize * count));
    // The satellite count is rewritten with the number of blocks, which is unchanged.
    next.put16(0, static_cast<std::uint16_t>(blocks.size()));
    // Every offset after this satellite may have moved, so all links are rewritten.
    dvbs::recomputeLinks(next);
    images.dvbs = std::move(next);
    Change change(Change::Satellites);
    change.satellite = s;
    change.relinked = true;
    return EditResult::changed(change);
}

} // namespace kestrovan::satellites

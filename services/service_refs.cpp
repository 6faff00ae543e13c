/*
 * Keeps the reference tables in step with edited service records. serviceRefOf reads a record into
 * a reference keyed by the caller's flag. updateServiceRefs encodes each reference once and
 * indexes them by key in RefIndex. It then walks every bouquet's item table and the all, TV and
 * radio tables, rewriting matching entries in place. It returns one Change bit for each kind of
 * table it altered.
 */
#include "service_refs.h"

#include "core/document.h"
#include "services/service_record.h"

#include <algorithm>

namespace kestrovan::services {

allch::ServiceRef serviceRefOf(const ByteImage &allCh, std::size_t recordOffset, std::uint32_t flag,
                               std::string_view satelliteName)
{
    namespace rec = allch::rec;
    // The range is checked before any read, so a bad offset throws instead of reading past the
    // image.
    if (!allCh.fits(recordOffset, allch::kServiceRecordSize))
        throw ImageRangeError("service record outside the image");
    const auto source = sourceOf(satelliteName);
    allch::ServiceRef r;
    // Cable and terrestrial give source 1; satellite and IP give 0.
    r.source = (source == Source::Cable || source == Source::Terrestrial) ? 1 : 0;
    r.satellite = allCh.u16(recordOffset + rec::satellite);
    r.frequency = allCh.u32(recordOffset + rec::frequency);
    // Any nonzero polarisation word becomes 1.
    r.pol = allCh.u16(recordOffset + rec::pol) == 0 ? 0 : 1;
    r.sid = allCh.u16(recordOffset + rec::sid);
    r.nid = allCh.u16(recordOffset + rec::nid);
    r.tid = allCh.u16(recordOffset + rec::tid);
    r.flag = flag;
    return r;
}

namespace {

std::uint32_t keyAt(const std::uint8_t *entry)
{
    // The key is the little-endian 32-bit word at byte 20 of the entry.
    const auto *k = entry + 20;
    return static_cast<std::uint32_t>(k[0]) | static_cast<std::uint32_t>(k[1]) << 8
         | static_cast<std::uint32_t>(k[2]) << 16 | static_cast<std::uint32_t>(k[3]) << 24;
}

// The references by key, in an open-addressed table: a lock of every
// service looks up some 40000 entries.
class RefIndex {
public:
    explicit RefIndex(const std::vector<allch::ServiceRef> &refs)
    {
        std::size_t size = 16;
        // The slot count is a power of two, at least 16 and at least twice the reference count, so
        // mask_ wraps probes. For example, 40000 references give 131072 slots.
        while (size < refs.size() * 2)
            size *= 2;
        mask_ = size - 1;
        slots_.assign(size, -1);
        keys_.resize(size);
        for (std::size_t i = 0; i < refs.size(); ++i) {
            auto s = slotOf(refs[i].flag);
            // Linear probing moves to the next slot until it finds an empty one or the same key.
            while (slots_[s] >= 0 && keys_[s] != refs[i].flag)
                s = (s + 1) & mask_;
            keys_[s] = refs[i].flag;
            slots_[s] = static_cast<int>(i); // the last of a key wins
        }
    }
    // The reference with this key, or -1.
    int find(std::uint32_t key) const
    {
        // Probing stops at the first empty slot, and one always exists because the table is at
        // most half full.
        for (auto s = slotOf(key); slots_[s] >= 0; s = (s + 1) & mask_)
            if (keys_[s] == key)
                return slots_[s];
        return -1;
    }

private:
    std::size_t slotOf(std::uint32_t key) const { return (key * 2654435761u >> 7) & mask_; }

    std::size_t mask_ = 0;
    std::vector<int> slots_;
    std::vector<std::uint32_t> keys_;
};

} // namespace

unsigned updateServiceRefs(ByteImage &allCh, const std::vector<allch::ServiceRef> &refs)
{
    // With no references, no table is walked and no part is reported.
    if (refs.empty())
        return Change::None;
    // Each reference as the bytes of its entry, made once.
    ByteImage encoded(refs.size() * allch::kServiceRefSize);
    for (std::size_t i = 0; i < refs.size(); ++i)
        allch::writeServiceRef(encoded, allch::kServiceRefSize * i, refs[i]);
    const RefIndex index(refs);

    // An entry keeps its channel number (+2) and the word at +4; the rest
    // is rewritten where it differs.
    auto walk = [&](const allch::RefTable &table, std::size_t count) {
        // Each table's whole entry range is checked before any of its entries is touched.
        if (!allCh.fits(table.entries, allch::kServiceRefSize * count))
            throw ImageRangeError("service references outside the image");
        bool changed = false;
        for (std::size_t i = 0; i < count; ++i) {
            auto *entry = allCh.bytes().data() + table.entry(i);
            const int k = index.find(keyAt(entry));
            if (k < 0)
                continue;
            const auto *want = encoded.data() + allch::kServiceRefSize * static_cast<std::size_t>(k);
            // Bytes 0 to 1 and 6 to 23 are compared and copied, and bytes 2 to 5 are never
            // touched. An entry that already matches does not mark its table changed, so only
            // tables whose bytes really changed are reported.
            if (std::equal(want, want + 2, entry) && std::equal(want + 6, want + 24, entry + 6))
                continue;
            std::copy(want, want + 2, entry);
            std::copy(want + 6, want + 24, entry + 6);
            changed = true;
        }
        return changed;
    };

    unsigned parts = Change::None;
    // Every bouquet's item table is walked with its own entry count, and a change in any of them
    // sets BouquetItems.
    for (std::size_t b = 0; b < allch::kBouquetRoom; ++b) {
        const auto items = allch::bouquetItems(b);
        if (walk(items, allch::refCount(allCh, items)))
            parts |= Change::BouquetItems;
    }
    if (walk(allch::kAllRefs, allch::refCount(allCh, allch::kAllRefs)))
        parts |= Change::AllRefs;
    if (walk(allch::kTvRefs, allch::refCount(allCh, allch::kTvRefs)))
        parts |= Change::TvOrder;
    if (walk(allch::kRadioRefs, allch::refCount(allCh, allch::kRadioRefs)))
        parts |= Change::RadioOrder;
    return parts;
}

} // namespace kestrovan::services

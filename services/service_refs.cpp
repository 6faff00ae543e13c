#include "service_refs.h"

#include "core/document.h"
#include "services/service_record.h"

#include <algorithm>
#include <unordered_map>

namespace kestrovan::services {

allch::ServiceRef serviceRefOf(const ByteImage &allCh, std::size_t lokacija, std::uint32_t flag,
                               std::string_view satelliteName)
{
    const auto f = allch::readServiceRecord(allCh, lokacija);
    const auto source = sourceOf(satelliteName);
    allch::ServiceRef r;
    r.source = (source == Source::Cable || source == Source::Terrestrial) ? 1 : 0;
    r.satellite = static_cast<std::uint16_t>(f.satellite);
    r.frequency = static_cast<std::uint32_t>(f.frequency);
    r.pol = f.pol == 0 ? 0 : 1;
    r.sid = f.sid;
    r.nid = f.nid;
    r.tid = f.tid;
    r.flag = flag;
    return r;
}

unsigned updateServiceRefs(ByteImage &allCh, const std::vector<allch::ServiceRef> &refs)
{
    if (refs.empty())
        return Change::None;
    // One service is compared directly; many are looked up by key (the
    // last of a key wins).
    std::unordered_map<std::uint32_t, const allch::ServiceRef *> byKey;
    if (refs.size() > 1) {
        byKey.reserve(refs.size());
        for (const auto &r : refs)
            byKey[r.flag] = &r;
    }
    auto refFor = [&](std::uint32_t key) -> const allch::ServiceRef * {
        if (refs.size() == 1)
            return refs.front().flag == key ? &refs.front() : nullptr;
        const auto it = byKey.find(key);
        return it == byKey.end() ? nullptr : it->second;
    };
    auto walk = [&](const allch::RefTable &table, std::size_t count) {
        bool rewritten = false;
        for (std::size_t i = 0; i < count; ++i) {
            const auto e = table.entry(i);
            const auto *ref = refFor(allCh.u32(e + 20));
            if (!ref)
                continue;
            auto entry = *ref;
            entry.channel = allCh.u16(e + 2);
            entry.field4 = allCh.u16(e + 4);
            allch::writeServiceRef(allCh, e, entry);
            rewritten = true;
        }
        return rewritten;
    };

    unsigned parts = Change::None;
    for (std::size_t b = 0; b < allch::kBouquetRoom; ++b) {
        const auto items = allch::bouquetItems(b);
        const std::size_t count = std::min<std::size_t>(allCh.u8(items.countOffset), items.room);
        if (walk(items, count))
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

// Upkeep of the references to edited services. A ServiceRef repeats its
// service's source, satellite, frequency, polarisation and ids, so after a
// service edit every entry that names the service by its key is rewritten
// in place: in the 50 bouquet item blocks, AllRefList, TvRefList and
// RadioRefList. No entry is added or removed and no count changes.
#pragma once

#include "core/allch_format.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrovan::services {

// The reference of the service whose ServiceRecord is at `recordOffset`, with
// key `flag`, as its record now stands: source 1 when its satellite is
// "DVB-Cable", "DVB-Cable German" or "DVB-Terrestrial" (exactly), the low two
// bytes of the satellite number, the frequency, polarisation 0 for a record
// value of 0 and 1 for any other, SID, NID and TID. Channel number and +4
// are 0: the upkeep keeps those of each entry.
allch::ServiceRef serviceRefOf(const ByteImage &allCh, std::size_t recordOffset, std::uint32_t flag,
                               std::string_view satelliteName);

// Rewrites every entry whose key (+20) is the key of one of `refs` with that
// reference, keeping the entry's channel number (+2) and +4. A service
// listed twice is rewritten in both places. Each table is walked up to its
// stored count, capped at its room: a bouquet's count is the low byte of its
// u16. Returns the Change parts (BouquetItems, AllRefs, TvOrder, RadioOrder)
// of the tables whose entries changed.
unsigned updateServiceRefs(ByteImage &allCh, const std::vector<allch::ServiceRef> &refs);

} // namespace kestrovan::services

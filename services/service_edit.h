// The service edits as the document runs them: each changes the record(s),
// rewrites the references to the services and says what it changed, so that
// the service rows are read again from the records as written and the
// channel lists redraw.
#pragma once

#include "core/document.h"
#include "core/service_list.h"
#include "services/service_record.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrovan::services {

// A service an edit acts on: its record, its key and the name of its
// satellite (which says its source).
struct ServiceTarget {
    std::size_t recordOffset = 0;
    std::uint32_t flag = 0;
    std::string satelliteName; // raw single-byte text
};

// The values the service properties dialog opens with for a service row: the
// texts of its columns, the type and polarisation it shows, the seven flag
// bits, and for an IP service the four address octets. The satellite number
// is left out: the record keeps it.
ServiceValues shownValues(const ServiceList &list, const ServiceRow &row);

// The write-back of the service properties dialog into the target's record,
// then the upkeep of its references. A number that does not fit refuses the
// edit with a message naming the field.
EditResult editService(ByteImage &allCh, const ServiceTarget &target, const ServiceValues &values);

// Sets or clears one ServiceFlags bit of every target ("LOCK", "UnLOCK",
// "Insert HD Flag", "Remove HD Flag"), then the upkeep of their references.
EditResult changeServiceFlag(ByteImage &allCh, const std::vector<ServiceTarget> &targets, int bit, bool on);

} // namespace kestrovan::services

/*
 * Runs the two service edits against the image, plus the reverse read for the dialog. Each edit
 * writes one or more service records. It then rebuilds a reference from every touched record as
 * written and passes these to updateServiceRefs, which rewrites the matching reference table
 * entries. Each edit returns a Change that marks the services together with the reference tables
 * that upkeep reported. shownValues reads a service row into the values the dialog opens with.
 */
#include "service_edit.h"

#include "core/names.h"
#include "services/service_refs.h"

namespace kestrovan::services {

namespace {

// The change of edited records and of the reference tables the upkeep
// rewrote.
EditResult recordsChanged(std::vector<std::size_t> records, unsigned refParts)
{
    // The change joins Change::Services with the table bits updateServiceRefs returned, and lists
    // the record offsets that were written.
    Change change(Change::Services | refParts);
    change.records = std::move(records);
    change.bouquet = -1;
    return EditResult::changed(std::move(change));
}

} // namespace

ServiceValues shownValues(const ServiceList &list, const ServiceRow &row)
{
    auto text = [&](ServiceColumn c) { return list.columnText(row, c); };
    ServiceValues v;
    v.name = decodeName(row.name);
    v.satelliteName = list.satelliteName(row);
    v.frequency = text(ServiceColumn::Frequency);
    if (isIpService(v.satelliteName)) {
        std::array<std::string, 4> octets;
        // For an IP service the frequency field holds the address, and octet i is byte i from the
        // low end. For example, 0x0A00A8C0 gives "192", "168", "0", "10".
        const auto address = static_cast<std::uint32_t>(row.frequency);
        for (std::size_t i = 0; i < 4; ++i)
            octets[i] = std::to_string(address >> (8 * i) & 0xFF);
        v.ipOctets = octets;
    }
    v.type = row.isTv() ? 0 : 1;
    v.tid = text(ServiceColumn::TID);
    v.nid = text(ServiceColumn::NID);
    v.sid = text(ServiceColumn::SID);
    // A polarisation byte other than 0 or 1 shows as no choice (-1).
    v.pol = row.pol == 0 ? 0 : row.pol == 1 ? 1 : -1;
    v.pmt = text(ServiceColumn::PMT);
    v.pcr = text(ServiceColumn::PCR);
    v.videoTag = text(ServiceColumn::VideoTag);
    v.vpid = text(ServiceColumn::VPID);
    v.audioTag = text(ServiceColumn::AudioTag);
    v.apid = text(ServiceColumn::APID);
    v.txt = text(ServiceColumn::TXT);
    // Only the seven low flag bits reach the dialog.
    v.flags = row.flags & 0x7F;
    return v;
}

EditResult editService(ByteImage &allCh, const ServiceTarget &target, const ServiceValues &values)
{
    // A number that does not fit refuses before any byte is written, so no reference upkeep runs
    // either.
    if (auto problem = writeServiceRecord(allCh, target.recordOffset, values))
        return EditResult::refuse(problem->message);
    // The reference is read after the write, so it carries the record's new satellite, frequency,
    // polarisation and IDs.
    const auto parts =
        updateServiceRefs(allCh, {serviceRefOf(allCh, target.recordOffset, target.flag, target.satelliteName)});
    auto result = recordsChanged({target.recordOffset}, parts);
    // The lists show the service by its key's name, which the write-back
    // sets again.
    result.change.namesKeys = true;
    return result;
}

EditResult changeServiceFlag(ByteImage &allCh, const std::vector<ServiceTarget> &targets, int bit, bool on)
{
    // With no targets, a default EditResult comes back and the image is not touched.
    if (targets.empty())
        return {};
    std::vector<std::size_t> records;
    std::vector<allch::ServiceRef> refs;
    records.reserve(targets.size());
    refs.reserve(targets.size());
    // Every record is written first and its reference collected, so one upkeep pass covers all
    // targets.
    for (const auto &t : targets) {
        setServiceFlag(allCh, t.recordOffset, bit, on);
        records.push_back(t.recordOffset);
        refs.push_back(serviceRefOf(allCh, t.recordOffset, t.flag, t.satelliteName));
    }
    return recordsChanged(std::move(records), updateServiceRefs(allCh, refs));
}

} // namespace kestrovan::services

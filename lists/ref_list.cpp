/*
 * Reads reference tables from the all_channel.dat image and renders each entry's fields as column
 * text. readRefList is the common reader behind the TV, radio and bouquet readers; refColumnText
 * turns one entry plus a RefNames lookup into the text of any column, and bouquetItemTip builds on
 * it, with the tuner following from the satellite name through tunerOf.
 */
#include "ref_list.h"

#include <algorithm>
#include <cstdio>

namespace kestrovan::lists {

std::string refColumnHeader(RefColumn column, bool tvOrder)
{
    // Columns without a case here (Field4 and SID through FlagBytes) get an empty header, as does
    // Frequency outside the TV order.
    switch (column) {
    case RefColumn::Service: return "Service";
    case RefColumn::Tuner: return "Tun";
    case RefColumn::Satellite: return "Satellite";
    case RefColumn::Source: return "type";
    case RefColumn::Channel: return "chbroj";
    case RefColumn::SatNumber: return "satbr";
    case RefColumn::Frequency: return tvOrder ? "H/V" : "";
    case RefColumn::Pol: return "Polariz";
    default: return "";
    }
}

std::vector<allch::ServiceRef> readRefList(const ByteImage &image, const allch::RefTable &table)
{
    std::size_t n = allch::refCount(image, table);
    // Only the entries the image holds whole.
    if (!image.fits(table.entries, 0))
        return {};
    n = std::min(n, (image.size() - table.entries) / allch::kServiceRefSize);
    std::vector<allch::ServiceRef> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto ref = allch::readServiceRef(image, table.entry(i));
        // A zero channel number ends the list even before the stored count, which is how zeroed
        // bouquet slots read as empty.
        if (ref.channel == 0)
            break;
        out.push_back(ref);
    }
    return out;
}

std::vector<allch::ServiceRef> readTvOrder(const ByteImage &image)
{
    return readRefList(image, allch::kTvRefs);
}

std::vector<allch::ServiceRef> readRadioOrder(const ByteImage &image)
{
    return readRefList(image, allch::kRadioRefs);
}

std::vector<allch::ServiceRef> readBouquetItems(const ByteImage &image, std::size_t bouquet)
{
    // An out-of-range bouquet number gives an empty list.
    if (bouquet >= allch::kBouquetRoom)
        return {};
    return readRefList(image, allch::bouquetItems(bouquet));
}

std::string tunerOf(const std::string &satelliteName)
{
    // Exact, case-sensitive matches; any other name, the empty one included, is tuner A.
    return satelliteName == "DVB-Cable" || satelliteName == "DVB-Cable German" || satelliteName == "DVB-Terrestrial"
               ? "B"
               : "A";
}

namespace {

std::string satelliteName(const allch::ServiceRef &ref, const RefNames &names)
{
    // No name table, or a satellite number past it, gives an empty name.
    return names.satellites && ref.satellite < names.satellites->size() ? (*names.satellites)[ref.satellite]
                                                                        : std::string();
}

std::string flagBytes(std::uint32_t flag)
{
    // Eight hex digits plus the terminator; the bytes go lowest first, so 0x12345678 reads
    // 78563412.
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", flag & 0xFF, (flag >> 8) & 0xFF, (flag >> 16) & 0xFF,
                  (flag >> 24) & 0xFF);
    return text;
}

} // namespace

std::string refColumnText(const allch::ServiceRef &ref, RefColumn column, const RefNames &names)
{
    switch (column) {
    // A key whose low 24 bits are all zero, or no service lookup, shows no service name.
    case RefColumn::Service: return (ref.flag & 0xFFFFFF) && names.service ? names.service(ref.flag) : std::string();
    case RefColumn::Tuner: return tunerOf(satelliteName(ref, names));
    case RefColumn::Satellite: return satelliteName(ref, names);
    case RefColumn::Source: return std::to_string(ref.source);
    case RefColumn::Channel: return std::to_string(ref.channel);
    case RefColumn::Field4: return std::to_string(ref.field4);
    case RefColumn::SatNumber: return std::to_string(ref.satellite);
    // The 4-byte fields as the service list shows them: signed.
    case RefColumn::Frequency: return std::to_string(static_cast<std::int32_t>(ref.frequency));
    case RefColumn::Pol: return std::to_string(ref.pol);
    case RefColumn::SID: return std::to_string(ref.sid);
    case RefColumn::NID: return std::to_string(ref.nid);
    case RefColumn::TID: return std::to_string(ref.tid);
    case RefColumn::Flag: return std::to_string(static_cast<std::int32_t>(ref.flag));
    case RefColumn::FlagBytes: return flagBytes(ref.flag);
    }
    return {};
}

std::string bouquetItemTip(const allch::ServiceRef &ref, const RefNames &names)
{
    // The tip has three blocks: the name, then channel, tuner, satellite and frequency, then SID,
    // TID and NID, each block closed by a line of 30 dashes.
    const std::string rule(30, '-');
    auto col = [&](RefColumn c) { return refColumnText(ref, c, names); };
    return col(RefColumn::Service) + "\r\n" + rule + "\r\nCh.No.: " + col(RefColumn::Channel)
         + "\r\nTuner  : " + col(RefColumn::Tuner) + "\r\nSat.      : " + col(RefColumn::Satellite)
         + "\r\nFreq.    : " + col(RefColumn::Frequency) + "\r\n" + rule + "\r\nSID    : " + col(RefColumn::SID)
         + "\r\nTID    : " + col(RefColumn::TID) + "\r\nNID   : " + col(RefColumn::NID) + "\r\n" + rule;
}

} // namespace kestrovan::lists

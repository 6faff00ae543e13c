// A file set for the list editors: two satellites (the second a cable
// network, whose services get the source flag 1), 24 services, six
// bouquets, a TV order of 12 entries and a radio order of 4; and helpers
// that read the raw bytes the editors own.
#pragma once

#include "core/allch_format.h"
#include "core/service_list.h"
#include "lists/ref_edit.h"
#include "tests/fixtures/fixture.h"

#include <string>
#include <vector>

namespace kestrovan::test {

namespace fx = kestrovan::fixture;

inline fx::Set listSet(std::uint32_t noiseSeed = 0)
{
    fx::Set set;
    set.noiseSeed = noiseSeed;
    set.genres = {"News", "Sport", "Music"};
    set.countries = {"Deutschland", "Italia"};
    fx::Satellite astra;
    astra.name = "Astra 19.2E";
    fx::Satellite cable;
    cable.name = "DVB-Cable German";
    cable.position = 0;
    for (int t = 0; t < 2; ++t) {
        fx::Transponder tp;
        tp.frequency = 11000000 + 100000 * t;
        tp.pol = static_cast<std::uint8_t>(t);
        tp.tid = static_cast<std::uint16_t>(100 + t);
        for (int k = 0; k < 8; ++k) {
            fx::Service s;
            s.name = "Sat " + std::to_string(t * 8 + k);
            s.sid = static_cast<std::uint16_t>(1000 + t * 8 + k);
            s.tid = tp.tid;
            s.nid = 7;
            s.pol = tp.pol;
            s.type = k % 4 == 3 ? 2 : 1;
            tp.services.push_back(s);
        }
        astra.transponders.push_back(tp);
    }
    fx::Transponder ctp;
    ctp.frequency = 346000;
    for (int k = 0; k < 8; ++k) {
        fx::Service s;
        s.name = "Cable " + std::to_string(k);
        s.sid = static_cast<std::uint16_t>(2000 + k);
        ctp.services.push_back(s);
    }
    cable.transponders.push_back(ctp);
    set.satellites = {astra, cable};
    // Bouquet b holds services b, b+1, ... (b + 3 of them); the third holds
    // ten services, two of them on the cable network.
    for (int b = 0; b < 6; ++b) {
        fx::Bouquet bq;
        bq.name = "Bouquet " + std::to_string(b + 1);
        for (int i = 0; i < b + 3; ++i)
            bq.items.push_back((b + i) % 24);
        set.bouquets.push_back(bq);
    }
    set.bouquets[2].items = {0, 1, 2, 3, 16, 17, 4, 5, 6, 7};
    set.tvOrder = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    set.radioOrder = {3, 7, 11, 15};
    return set;
}

inline std::vector<std::string> satNamesOf(const fx::Set &set)
{
    std::vector<std::string> names;
    for (const auto &s : set.satellites)
        names.push_back(s.name);
    return names;
}

inline ServiceList serviceListOf(const ByteImage &allCh, const fx::Set &set)
{
    return ServiceList::build(allCh, allch::providerNames(allCh), satNamesOf(set));
}

// The rows services become when they are dropped from the service list.
inline std::vector<lists::RefItem> droppedServices(const ByteImage &allCh, const fx::Set &set,
                                                   const std::vector<int> &serviceNumbers)
{
    const auto list = serviceListOf(allCh, set);
    std::vector<lists::RefItem> out;
    for (int k : serviceNumbers) {
        const auto &row = list.rows().at(static_cast<std::size_t>(k));
        out.push_back(lists::refItemOf(row, list.satelliteName(row)));
    }
    return out;
}

inline void putNumber(std::string &bytes, std::size_t o, std::uint64_t v, int width)
{
    for (int k = 0; k < width; ++k)
        bytes[o + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
}

// What a list writer stores for row i into a slot that held `slot`: +0
// from the satellite name, the channel number (its low byte for a bouquet
// item, whole for an order list), the low bytes of +4 and +12, the other
// fields whole; +5 and +13 (and +3 of a bouquet item) stay.
inline std::string writtenEntry(std::string slot, const lists::RefItem &row, std::size_t i, bool wholeChannel)
{
    const bool cable = row.satellite == "DVB-Cable" || row.satellite == "DVB-Cable German"
                    || row.satellite == "DVB-Terrestrial";
    putNumber(slot, 0, cable ? 1 : 0, 2);
    putNumber(slot, 2, i + 1, wholeChannel ? 2 : 1);
    putNumber(slot, 4, row.ref.field4, 1);
    putNumber(slot, 6, row.ref.satellite, 2);
    putNumber(slot, 8, row.ref.frequency, 4);
    putNumber(slot, 12, row.ref.pol, 1);
    putNumber(slot, 14, row.ref.sid, 2);
    putNumber(slot, 16, row.ref.nid, 2);
    putNumber(slot, 18, row.ref.tid, 2);
    putNumber(slot, 20, row.ref.flag, 4);
    return slot;
}

inline std::string bytesAt(const ByteImage &image, std::size_t offset, std::size_t count)
{
    return std::string(image.view(offset, count));
}

// The first offset where two images differ, or -1.
inline long firstDifference(const ByteImage &a, const ByteImage &b)
{
    if (a.size() != b.size())
        return static_cast<long>(std::min(a.size(), b.size()));
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a.data()[i] != b.data()[i])
            return static_cast<long>(i);
    return -1;
}

} // namespace kestrovan::test

#include "service_list.h"

#include <algorithm>
#include <array>

namespace kestrovan {

const char *const kServiceColumnHeaders[kServiceColumnCount] = {
    "Service", "Provider", "Type", "Satellite", "Frequency", "Pol",       "TID",       "NID",
    "SID",     "VPID",     "APID", "PMT",       "PCR",       "TXT",       "SatPos",    "FLAG",
    "type",    "countryid", "genreid", "video_tag", "audio_tag", "HDFlag", "Lokacija", "Br",
};

bool sortsAsText(ServiceColumn c)
{
    return c == ServiceColumn::Service || c == ServiceColumn::Provider || c == ServiceColumn::Type
        || c == ServiceColumn::Satellite || c == ServiceColumn::Pol;
}

namespace {

// Every field of a row that its record holds.
void readRowFields(const ByteImage &allCh, ServiceRow &r)
{
    const auto f = allch::readServiceRecord(allCh, r.lokacija);
    r.name = f.name;
    r.providerId = f.providerId;
    r.typeWord = f.typeWord;
    r.satellite = f.satellite;
    r.frequency = f.frequency;
    r.pol = f.pol;
    r.tid = f.tid;
    r.nid = f.nid;
    r.sid = f.sid;
    r.vpid = f.vpid;
    r.apid = f.apid;
    r.pmt = f.pmt;
    r.pcr = f.pcr;
    r.txt = f.txt;
    r.nameLength = f.nameLength;
    r.field108 = f.field108;
    r.videoTag = f.videoTag;
    r.audioTag = f.audioTag;
    r.flags = f.flags;
    r.genre = f.genreId >= 1 && f.genreId <= kMaxGroupId ? f.genreId : 0;
    r.country = f.countryId >= 1 && f.countryId <= kMaxGroupId ? f.countryId : 0;
}

} // namespace

void ServiceList::nameKey(const ServiceRow &r)
{
    // The name table has no entry 0: a key whose low 24 bits are zero names
    // nothing.
    if (const auto key = r.flag & 0xFFFFFF)
        byRef_[key] = r.name;
}

int ServiceList::rowOfRecord(std::size_t lokacija) const
{
    // The rows stand in stream order, so their offsets rise.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), lokacija,
                                     [](const ServiceRow &r, std::size_t at) { return r.lokacija < at; });
    return it != rows_.end() && it->lokacija == lokacija ? static_cast<int>(it - rows_.begin()) : -1;
}

void ServiceList::refreshRecords(const ByteImage &allCh, const std::vector<std::size_t> &lokacije, bool nameKeys)
{
    for (const auto offset : lokacije) {
        const int row = rowOfRecord(offset);
        if (row < 0)
            continue;
        auto &r = rows_[static_cast<std::size_t>(row)];
        std::string before = std::move(r.name);
        readRowFields(allCh, r);
        if (nameKeys || r.name != before)
            nameKey(r);
    }
}

void ServiceList::setSatelliteNames(std::vector<std::string> satNames)
{
    if (satNames == satNames_)
        return;
    satNames_ = std::move(satNames);
    satelliteChoices_.assign(1, kAllSatellites);
    for (const auto &name : satNames_)
        if (std::find(satelliteChoices_.begin(), satelliteChoices_.end(), name) == satelliteChoices_.end())
            satelliteChoices_.push_back(name);
}

ServiceList ServiceList::build(const ByteImage &allCh, std::vector<std::string> providerNames,
                               std::vector<std::string> satNames)
{
    ServiceList list;
    list.providerNames_ = std::move(providerNames);
    list.satNames_ = std::move(satNames);
    list.satelliteChoices_.push_back(kAllSatellites);

    const auto walk = allch::walkSatelliteStream(allCh);
    list.problem_ = walk.problem;
    for (const auto &sat : walk.satellites)
        if (std::find(list.satelliteChoices_.begin(), list.satelliteChoices_.end(), sat.name)
            == list.satelliteChoices_.end())
            list.satelliteChoices_.push_back(sat.name);

    list.rows_.reserve(walk.services.size());
    list.byRef_.reserve(walk.services.size());
    for (const auto &s : walk.services) {
        ServiceRow r;
        r.flag = s.flag;
        r.lokacija = static_cast<std::uint32_t>(s.offset);
        r.br = static_cast<std::uint32_t>(list.rows_.size() + 1);
        readRowFields(allCh, r);
        list.nameKey(r);
        list.rows_.push_back(std::move(r));
    }
    return list;
}

std::string ServiceList::providerName(const ServiceRow &row) const
{
    return row.providerId < providerNames_.size() ? providerNames_[row.providerId] : std::string();
}

std::string ServiceList::satelliteName(const ServiceRow &row) const
{
    return row.satellite >= 0 && static_cast<std::size_t>(row.satellite) < satNames_.size()
               ? satNames_[static_cast<std::size_t>(row.satellite)]
               : std::string();
}

std::string ServiceList::nameByRef(std::uint32_t flag) const
{
    const auto it = byRef_.find(flag & 0xFFFFFF);
    return it == byRef_.end() ? std::string() : it->second;
}

namespace {

// The value of a number column; empty for a PID that is 65535 ("none").
std::optional<std::int64_t> numberOf(const ServiceRow &r, ServiceColumn c)
{
    switch (c) {
    case ServiceColumn::Frequency: return r.frequency;
    case ServiceColumn::TID: return r.tid;
    case ServiceColumn::NID: return r.nid;
    case ServiceColumn::SID: return r.sid;
    case ServiceColumn::VPID: return r.vpid == 65535 ? std::nullopt : std::optional<std::int64_t>(r.vpid);
    case ServiceColumn::APID: return r.apid;
    case ServiceColumn::PMT: return r.pmt;
    case ServiceColumn::PCR: return r.pcr;
    case ServiceColumn::TXT: return r.txt == 65535 ? std::nullopt : std::optional<std::int64_t>(r.txt);
    case ServiceColumn::SatPos: return r.satellite;
    // The key is shown as the all_channel.dat reader returns it: signed.
    case ServiceColumn::FLAG: return static_cast<std::int32_t>(r.flag);
    case ServiceColumn::TypeWord: return r.typeWord;
    case ServiceColumn::CountryId: return r.nameLength;
    case ServiceColumn::GenreId: return r.field108;
    case ServiceColumn::VideoTag: return r.videoTag;
    case ServiceColumn::AudioTag: return r.audioTag;
    case ServiceColumn::HDFlag: return r.flags;
    case ServiceColumn::Lokacija: return r.lokacija;
    case ServiceColumn::Br: return r.br;
    default: return std::nullopt;
    }
}

std::string polText(std::uint16_t pol)
{
    return pol == 0 ? "H" : pol == 1 ? "V" : std::to_string(pol);
}

unsigned char fold(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) // Latin-1 capitals
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A: return 0x9A; // S caron
    case 0x8C: return 0x9C; // OE
    case 0x8E: return 0x9E; // Z caron
    case 0x9F: return 0xFF; // Y diaeresis
    default: return c;
    }
}

} // namespace

int compareTextNoCase(const std::string &a, const std::string &b)
{
    const auto n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = fold(static_cast<unsigned char>(a[i]));
        const auto y = fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string ServiceList::columnText(const ServiceRow &row, ServiceColumn column) const
{
    if (!row.hasRecord())
        return column == ServiceColumn::Service ? row.name : std::string();
    switch (column) {
    case ServiceColumn::Service: return row.name;
    case ServiceColumn::Provider: return providerName(row);
    case ServiceColumn::Type: return row.isTv() ? "TV" : "Radio";
    case ServiceColumn::Satellite: return satelliteName(row);
    case ServiceColumn::Pol: return polText(row.pol);
    default: {
        const auto v = numberOf(row, column);
        return v ? std::to_string(*v) : std::string();
    }
    }
}

std::vector<int> ServiceList::filter(const std::string &satellite, const std::string &type) const
{
    const bool anySat = satellite == kAllSatellites;
    const bool anyType = type == kAllTypes;
    const bool tv = type == "TV";
    const bool radio = type == "Radio"; // any other choice matches nothing
    std::vector<int> out;
    out.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto &r = rows_[i];
        if ((anySat || satelliteName(r) == satellite)
            && (anyType || (tv && r.isTv()) || (radio && !r.isTv())))
            out.push_back(static_cast<int>(i));
    }
    return out;
}

std::vector<int> ServiceList::filterHd() const
{
    std::vector<int> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].isHd())
            out.push_back(static_cast<int>(i));
    return out;
}

void ServiceList::sort(std::vector<int> &indexes, ServiceColumn column, bool ascending) const
{
    auto ordered = [ascending](auto less) {
        return [less, ascending](int a, int b) { return ascending ? less(a, b) : less(b, a); };
    };
    if (sortsAsText(column)) {
        // Make each key once: the provider and satellite columns are lookups.
        std::vector<std::string> keys(rows_.size());
        for (int i : indexes)
            keys[static_cast<std::size_t>(i)] = columnText(rows_[static_cast<std::size_t>(i)], column);
        std::stable_sort(indexes.begin(), indexes.end(), ordered([&keys](int a, int b) {
                             return compareTextNoCase(keys[static_cast<std::size_t>(a)],
                                                      keys[static_cast<std::size_t>(b)]) < 0;
                         }));
        return;
    }
    // Empty cells before every number.
    std::stable_sort(indexes.begin(), indexes.end(), ordered([this, column](int a, int b) {
                         const auto x = numberOf(rows_[static_cast<std::size_t>(a)], column);
                         const auto y = numberOf(rows_[static_cast<std::size_t>(b)], column);
                         if (!x || !y)
                             return !x && y;
                         return *x < *y;
                     }));
}

std::vector<int> ServiceList::genreMembers(int genre) const
{
    std::vector<int> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].genre == genre)
            out.push_back(static_cast<int>(i));
    return out;
}

std::vector<int> ServiceList::countryMembers(int country) const
{
    std::vector<int> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].country == country)
            out.push_back(static_cast<int>(i));
    return out;
}

std::string channelInfoText(const ServiceRow &row)
{
    static const std::string rule = "------------------";
    static const std::array<std::pair<int, const char *>, 6> lines = {{
        {allch::flag::dsmcc, "DSMCC Ch."},
        {allch::flag::autoPid, "AutoPid"},
        {allch::flag::skip, "Skiped Ch."},
        {allch::flag::scrambled, "Scrambled Ch."},
        {allch::flag::locked, "LOCKed Ch."},
        {allch::flag::valid, "Valid Ch."},
    }};
    std::string text = row.name + "\r\n" + rule + "\r\n" + (row.isHd() ? "HD Ch." : "SD Ch.");
    for (const auto &[bit, line] : lines)
        if (row.flags & bit)
            text += std::string("\r\n") + line;
    return text + "\r\n" + rule;
}

} // namespace kestrovan

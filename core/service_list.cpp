/*
 * Builds one ServiceRow per service record that the all_channel.dat stream walk finds, and answers
 * the list's lookups, filters and column sorts from those rows. A sort turns each cell into a
 * 64-bit key (a dense text rank for text columns, a shifted value for number columns) and orders
 * the keys with a stable byte-at-a-time radix sort. Name, provider and satellite ranks and the
 * key-to-name map are made lazily by const methods into mutable members. refreshRecords and
 * setSatelliteNames keep these current: the name order by placing each renamed row again, or by
 * dropping the order after 256 renames.
 */
#include "service_list.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

namespace kestrovan {

bool sortsAsText(ServiceColumn c)
{
    return c == ServiceColumn::Service || c == ServiceColumn::Provider || c == ServiceColumn::Type
        || c == ServiceColumn::Satellite || c == ServiceColumn::Pol;
}

namespace {

// Every field of a row that its record holds.
void readRowFields(const ByteImage &allCh, ServiceRow &r)
{
    // flag, recordOffset and rowNumber are not copied here, so a refresh leaves a row's key,
    // offset and number as build set them.
    auto f = allch::readServiceRecord(allCh, r.recordOffset);
    r.name = std::move(f.name);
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
    r.uninterpretedWord = f.uninterpretedWord;
    r.videoTag = f.videoTag;
    r.audioTag = f.audioTag;
    r.flags = f.flags;
    // Ids outside 1..kMaxGroupId, such as 0, 301 or 65535, are stored as 0, so genreMembers(0) and
    // countryMembers(0) collect the rows that have none.
    r.genre = f.genreId >= 1 && f.genreId <= kMaxGroupId ? f.genreId : 0;
    r.country = f.countryId >= 1 && f.countryId <= kMaxGroupId ? f.countryId : 0;
}

} // namespace

// Writes through namesByKey, so the map is first built from all rows if no lookup has built it
// yet. This row's name then replaces whatever another row with the same low 24 bits gave the key.
void ServiceList::nameKey(const ServiceRow &r)
{
    // The name table has no entry 0: a key whose low 24 bits are zero names
    // nothing.
    if (const auto key = r.flag & 0xFFFFFF)
        namesByKey()[key] = r.name;
}

// Const, but fills the mutable byRef_ on the first call; later calls return the same map. Only the
// low 24 bits form a key, so flags 0x01000005 and 0x02000005 share key 5.
std::unordered_map<std::uint32_t, std::string> &ServiceList::namesByKey() const
{
    // Made when a name is first looked up or changed: the row of a key that
    // several rows hold is the last one, as the rows were read.
    if (!byRefMade_) {
        byRef_.reserve(rows_.size());
        for (const auto &r : rows_)
            if (const auto key = r.flag & 0xFFFFFF)
                byRef_[key] = r.name;
        byRefMade_ = true;
    }
    return byRef_;
}

int ServiceList::rowOfRecord(std::size_t recordOffset) const
{
    // The rows stand in stream order, so their offsets rise.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), recordOffset,
                                     [](const ServiceRow &r, std::size_t at) { return r.recordOffset < at; });
    // lower_bound finds the first row at or past the offset in logarithmic time. Only an exact
    // match counts, so an offset inside a record gives -1.
    return it != rows_.end() && it->recordOffset == recordOffset ? static_cast<int>(it - rows_.begin()) : -1;
}

void ServiceList::refreshRecords(const ByteImage &allCh, const std::vector<std::size_t> &recordOffsets, bool nameKeys)
{
    for (const auto offset : recordOffsets) {
        const int row = rowOfRecord(offset);
        if (row < 0)
            continue;
        auto &r = rows_[static_cast<std::size_t>(row)];
        // The old name is kept aside so that a changed name can be told apart. A changed name is
        // given to its key and placed again in the name order; an unchanged one is given to its
        // key only when nameKeys asks.
        std::string before = std::move(r.name);
        readRowFields(allCh, r);
        if (r.name != before) {
            nameKey(r);
            nameChanged(row);
        } else if (nameKeys) {
            nameKey(r);
        }
    }
}

// An unchanged list returns early and keeps its ranks. Otherwise the satellite ranks are cleared
// so the next satellite sort ranks the new names, and the choices now come from the names by
// number instead of from the stream walk that build used.
void ServiceList::setSatelliteNames(std::vector<std::string> satNames)
{
    if (satNames == satNames_)
        return;
    satNames_ = std::move(satNames);
    satelliteRanks_.clear();
    satelliteChoices_.clear();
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

    // The walk's problem is kept, and the services read before it still become rows. The choices
    // are the stream's satellite names, each kept at its first place.
    const auto walk = allch::walkSatelliteStream(allCh);
    list.problem_ = walk.problem;
    for (const auto &sat : walk.satellites)
        if (std::find(list.satelliteChoices_.begin(), list.satelliteChoices_.end(), sat.name)
            == list.satelliteChoices_.end())
            list.satelliteChoices_.push_back(sat.name);

    list.rows_.reserve(walk.services.size());
    for (const auto &s : walk.services) {
        ServiceRow r;
        r.flag = s.flag;
        r.recordOffset = static_cast<std::uint32_t>(s.offset);
        // Taken before push_back, so the first row gets 1.
        r.rowNumber = static_cast<std::uint32_t>(list.rows_.size() + 1);
        readRowFields(allCh, r);
        list.rows_.push_back(std::move(r));
    }
    return list;
}

std::string ServiceList::providerName(const ServiceRow &row) const
{
    // An id past the end of the list gives an empty name, shown as an empty cell.
    return row.providerId < providerNames_.size() ? providerNames_[row.providerId] : std::string();
}

std::string ServiceList::satelliteName(const ServiceRow &row) const
{
    // A negative or too-large satellite number gives an empty name.
    return row.satellite >= 0 && static_cast<std::size_t>(row.satellite) < satNames_.size()
               ? satNames_[static_cast<std::size_t>(row.satellite)]
               : std::string();
}

std::string ServiceList::nameByRef(std::uint32_t flag) const
{
    // The map never holds key 0, so a flag whose low 24 bits are zero always gives an empty text.
    const auto &byRef = namesByKey();
    const auto it = byRef.find(flag & 0xFFFFFF);
    return it == byRef.end() ? std::string() : it->second;
}

namespace {

// The value of a number column; empty for a PID that is 65535 ("none").
std::optional<std::int64_t> numberOf(const ServiceRow &r, ServiceColumn c)
{
    // The text columns (Service, Provider, Type, Satellite and Pol) fall to default and give no
    // value.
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
    case ServiceColumn::ServiceKey: return static_cast<std::int32_t>(r.flag);
    case ServiceColumn::TypeWord: return r.typeWord;
    case ServiceColumn::NameLength: return r.nameLength;
    case ServiceColumn::UninterpretedWord: return r.uninterpretedWord;
    case ServiceColumn::VideoTag: return r.videoTag;
    case ServiceColumn::AudioTag: return r.audioTag;
    case ServiceColumn::Flags: return r.flags;
    case ServiceColumn::RecordOffset: return r.recordOffset;
    case ServiceColumn::RowNumber: return r.rowNumber;
    default: return std::nullopt;
    }
}

std::string polText(std::uint16_t pol)
{
    // 0 gives "H", 1 gives "V", and any other value gives its number, such as "2".
    return pol == 0 ? "H" : pol == 1 ? "V" : std::to_string(pol);
}

// The small form of each single-byte character: ASCII and Latin-1 capitals
// and the four capitals of Windows-1252 above 0x7F that have one.
constexpr std::array<unsigned char, 256> kSmallForm = [] {
    // The table starts as the identity, so digits, punctuation and small letters map to
    // themselves. In 0xC0..0xDE only 0xD7 is left as is; 0xC9 becomes 0xE9.
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c) // Latin-1 capitals
        if (c != 0xD7)
            t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c + 32);
    t[0x8A] = 0x9A; // S caron
    t[0x8C] = 0x9C; // OE
    t[0x8E] = 0x9E; // Z caron
    t[0x9F] = 0xFF; // Y diaeresis
    return t;
}();

unsigned char fold(char c)
{
    return kSmallForm[static_cast<unsigned char>(c)];
}

// Compares two texts without regard to case from a byte on.
int compareFrom(const std::string &a, const std::string &b, std::size_t from)
{
    const auto n = std::min(a.size(), b.size());
    for (std::size_t i = from; i < n; ++i) {
        const auto x = fold(a[i]);
        const auto y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Only the bytes from `from` up to the shorter length are compared. When they agree, the
    // shorter text sorts first, so "abc" < "ABCD" and "Abc" equals "aBC".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Up to eight bytes of a text from a byte on, in their small forms, as one
// number whose order is the texts' order: names hold no zero bytes, so the
// zeros that fill a short text sort it before every longer one.
std::uint64_t packedFrom(const std::string &text, std::size_t from)
{
    std::uint64_t packed = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        packed = (packed << 8) | (i < text.size() ? fold(text[i]) : 0u);
    return packed;
}

// Dense ranks of a few texts in their order without regard to case; equal
// texts share a rank and the empty text has 0.
std::vector<std::uint32_t> ranksOf(const std::vector<std::string> &texts)
{
    // Sorts the indexes by text, then walks them and raises the rank only when a non-empty text
    // differs from the one before. {"b", "", "A", "a"} gets ranks 2, 0, 1, 1.
    std::vector<int> order(texts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    auto text = [&texts](int i) -> const std::string & { return texts[static_cast<std::size_t>(i)]; };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return compareFrom(text(a), text(b), 0) < 0; });
    std::vector<std::uint32_t> ranks(texts.size(), 0);
    std::uint32_t rank = 0;
    const std::string *previous = nullptr;
    for (const int i : order) {
        if (text(i).empty())
            continue;
        if (!previous || compareFrom(*previous, text(i), 0) != 0)
            ++rank;
        previous = &text(i);
        ranks[static_cast<std::size_t>(i)] = rank;
    }
    return ranks;
}

// A sort key paired with the row index it came from.
struct Keyed {
    std::uint64_t key;
    int index;
};

// Orders by key, keeping the order of equal keys: a byte at a time from
// the lowest, passing over bytes in which all keys agree.
void sortByKey(std::vector<Keyed> &items)
{
    std::uint64_t any = 0;
    for (const auto &item : items)
        any |= item.key;
    std::vector<Keyed> spare(items.size());
    // Passes stop once no key has bits left at or above shift, so keys below 256 take one pass.
    // Each pass is a stable counting sort, which makes the whole sort stable.
    for (int shift = 0; shift < 64 && (any >> shift) != 0; shift += 8) {
        std::array<std::size_t, 257> start{};
        for (const auto &item : items)
            ++start[((item.key >> shift) & 0xFF) + 1];
        // When one bucket holds every item, the pass would not change the order, so it is skipped.
        if (std::find(start.begin() + 1, start.end(), items.size()) != start.end())
            continue;
        for (std::size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (const auto &item : items)
            spare[start[(item.key >> shift) & 0xFF]++] = item;
        items.swap(spare);
    }
}

} // namespace

int compareTextNoCase(const std::string &a, const std::string &b)
{
    return compareFrom(a, b, 0);
}

std::string ServiceList::columnText(const ServiceRow &row, ServiceColumn column) const
{
    // A row without a record shows only its name, in the Service column; every other column is
    // empty.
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
        // Number columns are written in decimal, and a VPID or TXT of 65535 gives an empty text.
        return v ? std::to_string(*v) : std::string();
    }
    }
}

// An absent satellite passes every row. A present one is compared with the row's current satellite
// name. A row whose low type byte is not 1, rows without a record included, counts as radio.
std::vector<int> ServiceList::filter(const std::optional<std::string> &satellite, TypeFilter type) const
{
    std::vector<int> out;
    out.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto &r = rows_[i];
        if ((!satellite || satelliteName(r) == *satellite)
            && (type == TypeFilter::Any || (type == TypeFilter::Tv) == r.isTv()))
            out.push_back(static_cast<int>(i));
    }
    return out;
}

// Rows without a record have flags 0 and never pass.
std::vector<int> ServiceList::filterHd() const
{
    std::vector<int> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].isHd())
            out.push_back(static_cast<int>(i));
    return out;
}

void ServiceList::makeNameRanks() const
{
    // One pass over all names in the order of their first sixteen bytes;
    // only names alike that far are compared further.
    struct Entry {
        std::uint64_t head;
        std::uint64_t next;
        int row;
    };
    // Each entry holds bytes 0..7 and 8..15 of the name in small forms, so most comparisons are
    // two integer compares.
    std::vector<Entry> entries(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        entries[i] = {packedFrom(rows_[i].name, 0), packedFrom(rows_[i].name, 8), static_cast<int>(i)};
    auto nameOf = [this](const Entry &e) -> const std::string & { return rows_[static_cast<std::size_t>(e.row)].name; };
    auto compare = [&](const Entry &a, const Entry &b) {
        if (a.head != b.head)
            return a.head < b.head ? -1 : 1;
        if (a.next != b.next)
            return a.next < b.next ? -1 : 1;
        const auto &x = nameOf(a);
        const auto &y = nameOf(b);
        // Names equal in their first sixteen bytes and both at most 16 long are equal. Otherwise
        // the comparison goes on from byte 16, where compareFrom also settles by length.
        return x.size() <= 16 && y.size() <= 16 ? 0 : compareFrom(x, y, 16);
    };
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) { return compare(a, b) < 0; });
    // nameOrder_ holds the row indexes in name order; rankNames turns it into ranks.
    nameOrder_.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        nameOrder_[i] = entries[i].row;
    rankNames();
}

// Ranks densely as ranksOf does, but over nameOrder_, which nameChanged keeps sorted, so renames
// need no fresh sort; empty names keep rank 0. The reset of namesMoved_ marks the ranks as
// matching the order.
void ServiceList::rankNames() const
{
    nameRanks_.assign(rows_.size(), 0);
    std::uint32_t rank = 0;
    const std::string *previous = nullptr;
    for (const int row : nameOrder_) {
        const auto &name = rows_[static_cast<std::size_t>(row)].name;
        if (name.empty())
            continue;
        if (!previous || compareFrom(*previous, name, 0) != 0)
            ++rank;
        previous = &name;
        nameRanks_[static_cast<std::size_t>(row)] = rank;
    }
    namesMoved_ = 0;
}

void ServiceList::nameChanged(int row)
{
    // Before a name sort has made the order there is nothing to keep current; the first sort makes
    // it from all rows.
    if (nameOrder_.empty())
        return;
    // Past a few hundred renames, making the order afresh at the next sort
    // takes less than placing each one.
    if (++namesMoved_ > 256) {
        // With the order cleared, the next Service sort calls makeNameRanks, which also resets the
        // count.
        nameOrder_.clear();
        nameRanks_.clear();
        return;
    }
    // The row is found by a linear search and inserted after every name that compares equal, so
    // the order stays sorted. Each rename costs linear time.
    if (const auto was = std::find(nameOrder_.begin(), nameOrder_.end(), row); was != nameOrder_.end())
        nameOrder_.erase(was);
    const auto &name = rows_[static_cast<std::size_t>(row)].name;
    const auto at = std::upper_bound(nameOrder_.begin(), nameOrder_.end(), name, [this](const std::string &n, int r) {
        return compareFrom(n, rows_[static_cast<std::size_t>(r)].name, 0) < 0;
    });
    nameOrder_.insert(at, row);
}

std::uint64_t ServiceList::sortKey(int index, ServiceColumn column) const
{
    const auto &row = rows_[static_cast<std::size_t>(index)];
    if (column == ServiceColumn::Service)
        return nameRanks_[static_cast<std::size_t>(index)];
    if (!row.hasRecord())
        return 0; // an empty cell
    switch (column) {
    case ServiceColumn::Provider:
        return row.providerId < providerRanks_.size() ? providerRanks_[row.providerId] : 0;
    case ServiceColumn::Type: return row.isTv() ? 2 : 1; // "Radio" before "TV"
    case ServiceColumn::Satellite:
        return row.satellite >= 0 && static_cast<std::size_t>(row.satellite) < satelliteRanks_.size()
                   ? satelliteRanks_[static_cast<std::size_t>(row.satellite)]
                   : 0;
    // Sorts by the packed text, so a number such as "2" comes before "H", which comes before "V".
    case ServiceColumn::Pol: return packedFrom(polText(row.pol), 0);
    default: {
        // Empty cells before every number.
        const auto v = numberOf(row, column);
        // Subtracting INT32_MIN lifts the int32 range to 0 and up, and +1 keeps 0 for empty cells:
        // -1 becomes 0x80000000 and 0 becomes 0x80000001. Larger values, such as a big record
        // offset, still fit and keep their order.
        return v ? static_cast<std::uint64_t>(*v - std::int64_t{INT32_MIN}) + 1 : 0;
    }
    }
}

void ServiceList::sort(std::vector<int> &indexes, ServiceColumn column, bool ascending) const
{
    // Makes only the ranks this column needs. Names are ranked from scratch the first time or
    // after the order was dropped, and ranked again after renames; provider and satellite ranks
    // are made once, the latter again after setSatelliteNames clears them.
    if (column == ServiceColumn::Service) {
        if (nameOrder_.empty())
            makeNameRanks();
        else if (namesMoved_ > 0)
            rankNames();
    } else if (column == ServiceColumn::Provider && providerRanks_.empty()) {
        providerRanks_ = ranksOf(providerNames_);
    } else if (column == ServiceColumn::Satellite && satelliteRanks_.empty()) {
        satelliteRanks_ = ranksOf(satNames_);
    }
    std::vector<Keyed> items(indexes.size());
    std::uint64_t low = UINT64_MAX;
    std::uint64_t high = 0;
    // low and high bound the keys so they can be shifted to start at 0. sortByKey then skips the
    // high bytes that every key leaves at zero.
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        items[i] = {sortKey(indexes[i], column), indexes[i]};
        low = std::min(low, items[i].key);
        high = std::max(high, items[i].key);
    }
    // Keys from 0 up, turned over for a descending sort.
    for (auto &item : items)
        item.key = ascending ? item.key - low : high - item.key;
    // A descending key is high - key rather than a reversed result, so equal cells keep their
    // given order both ways.
    sortByKey(items);
    for (std::size_t i = 0; i < items.size(); ++i)
        indexes[i] = items[i].index;
}

std::vector<int> ServiceList::genreMembers(int genre) const
{
    std::vector<int> out;
    // Genre 0 collects the rows with no genre in range, rows without a record included.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].genre == genre)
            out.push_back(static_cast<int>(i));
    return out;
}

std::vector<int> ServiceList::countryMembers(int country) const
{
    std::vector<int> out;
    // Country 0 likewise collects the rows with no country in range.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].country == country)
            out.push_back(static_cast<int>(i));
    return out;
}

} // namespace kestrovan

// all_channel.dat: the fixed tables and the satellite stream.
//
// Offsets are 0-based file offsets; numbers are little-endian. Every fixed
// table is followed by its count. Bytes the editor does not interpret are
// never touched, so they pass through a load and save unchanged.
#pragma once

#include "byte_image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrovan::allch {

inline constexpr std::size_t kVersion = 0;

inline constexpr std::size_t kNameRecordSize = 104;
inline constexpr std::size_t kNameFieldSize = 98;

inline constexpr std::size_t kProviderTable = 12;
inline constexpr std::size_t kProviderCount = 208012; // u16
inline constexpr std::size_t kProviderRoom = 2000;
inline constexpr std::size_t kGenreTable = 208014;
inline constexpr std::size_t kGenreCount = 239214; // u16
inline constexpr std::size_t kGenreRoom = 300;
inline constexpr std::size_t kCountryTable = 239216;
inline constexpr std::size_t kCountryCount = 270416; // u16
inline constexpr std::size_t kCountryRoom = 300;
inline constexpr std::size_t kBouquetTable = 270418;
inline constexpr std::size_t kBouquetCount = 275618; // u16
inline constexpr std::size_t kBouquetRoom = 50;

inline constexpr std::size_t kServiceRefSize = 24;
inline constexpr std::size_t kAllRefList = 275632;
inline constexpr std::size_t kAllRefCount = 635632; // u32
inline constexpr std::size_t kAllRefRoom = 15000;
inline constexpr std::size_t kTvRefList = 635636;
inline constexpr std::size_t kTvRefCount = 875636; // u32
inline constexpr std::size_t kTvRefRoom = 10000;
inline constexpr std::size_t kRadioRefList = 875640;
inline constexpr std::size_t kRadioRefCount = 995640; // u32
inline constexpr std::size_t kRadioRefRoom = 5000;
inline constexpr std::size_t kBouquetItemBlocks = 995644;
inline constexpr std::size_t kBouquetBlockSize = 4800;
inline constexpr std::size_t kBouquetItemCounts = 1235644; // u16 each
inline constexpr std::size_t kBouquetItemRoom = 200;

// The fixed part ends here; the satellite stream fills the rest.
inline constexpr std::size_t kSatelliteStream = 1596296;
inline constexpr std::size_t kSatelliteHeaderSize = 304;
inline constexpr std::size_t kTpLeadSize = 8;
inline constexpr std::size_t kTransponderHeaderSize = 216;
inline constexpr std::size_t kServiceRecordSize = 200;
inline constexpr std::size_t kServiceNameSize = 96;
inline constexpr std::size_t kStreamSatelliteNameSize = 63;

// Files below this version are refused; below kCurrentVersion they get the
// reference pass and are saved as kCurrentVersion.
inline constexpr int kOldestVersion = 6;
inline constexpr int kCurrentVersion = 9;

// Record offsets inside a ServiceRecord.
namespace rec {
inline constexpr std::size_t link = 0;
inline constexpr std::size_t name = 9;
inline constexpr std::size_t nameLength = 106;
inline constexpr std::size_t uninterpretedWord = 108;
inline constexpr std::size_t countryId = 110;
inline constexpr std::size_t genreId = 112;
inline constexpr std::size_t providerId = 114;
inline constexpr std::size_t satellite = 116;
inline constexpr std::size_t frequency = 120;
inline constexpr std::size_t typeWord = 128;
inline constexpr std::size_t tid = 130;
inline constexpr std::size_t nid = 136;
inline constexpr std::size_t sid = 138;
inline constexpr std::size_t pol = 140;
inline constexpr std::size_t pmt = 142;
inline constexpr std::size_t pcr = 144;
inline constexpr std::size_t videoTag = 146;
inline constexpr std::size_t vpid = 148;
inline constexpr std::size_t audioTag = 152;
inline constexpr std::size_t apid = 154;
inline constexpr std::size_t txt = 164;
inline constexpr std::size_t flags = 184;
} // namespace rec

// ServiceFlags bits (low byte of the u16 at record offset 184).
namespace flag {
inline constexpr int hd = 64;
inline constexpr int dsmcc = 32;
inline constexpr int autoPid = 16;
inline constexpr int skip = 8;
inline constexpr int scrambled = 4;
inline constexpr int locked = 2;
inline constexpr int valid = 1;
} // namespace flag

// The refusal an all_channel.dat gets at open, or an empty text when it can
// be loaded: shorter than the fixed part, or older than version 6.
std::string refusal(const ByteImage &image);

// Raises the version byte to at least 9, running the reference pass on files
// below 9 first. Returns the version now in the image; the savers write it
// again just before writing the file.
int normalizeVersion(ByteImage &image);

// Rewrites the source flag of every service reference from its satellite
// number (1 above 240, else 0); counts are capped at the room of their table.
void recalcRefSourceFlags(ByteImage &image);

struct NameRecord {
    std::uint16_t field0 = 0;
    std::uint16_t id = 0;
    std::uint16_t length = 0;
    std::string name; // raw single-byte text
};
// Reads a 104-byte name record. The name is the non-zero bytes among the
// first `length` bytes of the 98-byte field.
NameRecord readNameRecord(const ByteImage &image, std::size_t offset);

// A name table of all_channel.dat, with its count capped at the room.
struct NameTable {
    std::size_t table;
    std::size_t countOffset;
    std::size_t room;
};
inline constexpr NameTable kProviders{kProviderTable, kProviderCount, kProviderRoom};
inline constexpr NameTable kGenres{kGenreTable, kGenreCount, kGenreRoom};
inline constexpr NameTable kCountries{kCountryTable, kCountryCount, kCountryRoom};
inline constexpr NameTable kBouquets{kBouquetTable, kBouquetCount, kBouquetRoom};
std::size_t nameCount(const ByteImage &image, const NameTable &t);
// Provider names by provider id (0..2000); an id no record names is empty.
// The name length is read from its low byte.
std::vector<std::string> providerNames(const ByteImage &image);
inline constexpr std::size_t kMaxProviderId = 2000;
std::vector<NameRecord> readNameTable(const ByteImage &image, const NameTable &t);

// The 24-byte entry through which the order lists and bouquets point to a
// service. A service is found by its FLAG alone.
struct ServiceRef {
    std::uint16_t source = 0; // 1 for cable and terrestrial services
    std::uint16_t channel = 0; // 1-based position; 0 in a free slot
    std::uint16_t field4 = 0;
    std::uint16_t satellite = 0;
    std::uint32_t frequency = 0;
    std::uint16_t pol = 0;
    std::uint16_t sid = 0;
    std::uint16_t nid = 0;
    std::uint16_t tid = 0;
    std::uint32_t flag = 0;

    bool operator==(const ServiceRef &) const = default;
};
ServiceRef readServiceRef(const ByteImage &image, std::size_t offset);
void writeServiceRef(ByteImage &image, std::size_t offset, const ServiceRef &ref);

// A table of service references with its stored count.
struct RefTable {
    std::size_t entries;
    std::size_t countOffset;
    int countWidth; // 4 for the order lists, 2 for bouquet items
    std::size_t room;

    std::size_t entry(std::size_t i) const { return entries + kServiceRefSize * i; }
};
inline constexpr RefTable kAllRefs{kAllRefList, kAllRefCount, 4, kAllRefRoom};
inline constexpr RefTable kTvRefs{kTvRefList, kTvRefCount, 4, kTvRefRoom};
inline constexpr RefTable kRadioRefs{kRadioRefList, kRadioRefCount, 4, kRadioRefRoom};
RefTable bouquetItems(std::size_t bouquet); // bouquet 0..49
// The stored count, capped at the room of its table.
std::size_t refCount(const ByteImage &image, const RefTable &t);

// The fields of a ServiceRecord the editor reads. Numbers are as the
// all_channel.dat reader returns them: 4-byte fields of 2^31 or more are
// negative.
struct ServiceFields {
    std::uint32_t link = 0;
    std::string name; // raw single-byte text
    std::uint16_t nameLength = 0;
    std::uint16_t uninterpretedWord = 0;
    std::uint16_t countryId = 0;
    std::uint16_t genreId = 0;
    std::uint16_t providerId = 0;
    std::int32_t satellite = 0;
    std::int32_t frequency = 0;
    std::uint16_t typeWord = 0;
    std::uint16_t tid = 0;
    std::uint16_t nid = 0;
    std::uint16_t sid = 0;
    std::uint16_t pol = 0;
    std::uint16_t pmt = 0;
    std::uint16_t pcr = 0;
    std::uint16_t videoTag = 0;
    std::uint16_t vpid = 0;
    std::uint16_t audioTag = 0;
    std::uint16_t apid = 0;
    std::uint16_t txt = 0;
    std::uint16_t flags = 0;
};
ServiceFields readServiceRecord(const ByteImage &image, std::size_t offset);

// The satellite stream, walked record by record.
struct StreamSatellite {
    std::size_t offset = 0;
    std::string name; // non-zero bytes of the 63-byte name field
    std::uint32_t transponderCount = 0;
};
// A transponder header of all_channel.dat's satellite stream: where its
// services lie, not its tuning values (those are DVBS.dat's).
struct StreamTransponder {
    std::size_t offset = 0; // of the TransponderHeader (after its 8-byte lead)
    std::size_t satellite = 0; // index into StreamWalk::satellites
    std::uint16_t serviceCount = 0;
    std::uint32_t firstAddress = 0;
    std::uint32_t lastAddress = 0;
};
struct StreamService {
    std::size_t offset = 0; // the record's file offset
    std::uint32_t flag = 0; // the service key
    std::size_t transponder = 0; // index into StreamWalk::transponders
};
struct StreamWalk {
    std::vector<StreamSatellite> satellites;
    std::vector<StreamTransponder> transponders;
    std::vector<StreamService> services;
    // Empty when the stream was read to its end; otherwise what stopped the
    // walk (the records before it are kept).
    std::string problem;
};
// Walks the stream from kSatelliteStream. A service's FLAG is the
// transponder's first-service address for the first record, its last-service
// address for the last one (so a lone service gets the last address), and the
// link of the record before it otherwise. The walk goes on while at least 202
// bytes remain.
StreamWalk walkSatelliteStream(const ByteImage &image);

} // namespace kestrovan::allch

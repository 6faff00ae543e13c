// What the developer tab shows: of the loaded set the satellite table as
// lines of text, an extract of the visible service list, the two tests of
// the satellite filter, the antenna records and the transponder counts; and
// the fixed tables of an all_channel.dat read into an image of its own. None
// of them changes an image.
#pragma once

#include "allch_format.h"
#include "antenna_format.h"
#include "dvbs_format.h"
#include "service_list.h"
#include "settings_set.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan::devaids {

// The satellite the filter test narrows the service list to.
inline constexpr const char *kFilterTestSatellite = "EUTELSAT W2 - Europe";
// How many rows after the selected one the extract holds at most.
inline constexpr std::size_t kExtractRows = 101;

// A position in tenths of a degree as "19.2E", "5.0W", "0.0E".
std::string positionText(std::int32_t tenths);

// Three lines per satellite, in DVBS.dat order: its name, its position in
// tenths of a degree, and positionText of it.
std::vector<std::string> satelliteTableLines(const dvbs::Tables &tables);

// The extract of up to kExtractRows visible rows after the selected one
// (`selected` is 0-based): per row its satellite number, the previous row's
// number minus its own (the first row's previous number is 0), its name and
// its type, joined by " - ", each line ended by CR LF. A row without a
// record counts as satellite 0 with no type. `list` may be null when no row
// holds a record. Raw single-byte text.
std::string serviceExtract(const ServiceList *list, const std::vector<const ServiceRow *> &visible,
                           std::size_t selected);

// The row the satellite filter test shows for the chosen satellite text:
// that text as a name, unless the first service whose name equals it
// without regard to case has exactly that name (then no row).
std::optional<std::string> filterTestRow(const ServiceList *list, const std::string &choice);

// The list rows among `rows` whose satellite is `satellite`, in their order.
std::vector<int> rowsOnSatellite(const ServiceList &list, const std::vector<int> &rows,
                                 const std::string &satellite);

// One line per antenna record: its net index as at least three digits and
// a full stop ("005.", "65535.").
std::vector<std::string> antennaLines(const antenna::Settings &settings);

// One line per transponder of the satellites read, in file order: the two
// receiver-memory links of the record (the next node, then the previous
// one) in upper-case hexadecimal without leading zeros, joined by " - ".
// After the link pass these are the values it wrote.
std::vector<std::string> linkLines(const dvbs::Tables &tables);

// One line per satellite read: its transponder count.
std::vector<std::string> transponderCountLines(const dvbs::Tables &tables);

// Why an all_channel.dat read for the developer cannot be listed: an empty
// file ("Empty file !!!"), or the refusal an open gives (too short for the
// fixed tables, a version below 6). Nothing when it can be listed.
std::optional<Refusal> allChannelRefusal(const ByteImage &image);

// The fixed tables of an all_channel.dat, one line per record in use, the
// record's fields joined by " * ". Numbers are shown as the all_channel.dat
// reader returns them (4-byte fields of 2^31 or more negative); names are
// raw single-byte text. Counts are capped at the room of their table; a
// table whose count lies outside the image lists nothing, and no record is
// read outside the image.
struct AllChannelListing {
    // The header: the u32 at 0, the u16 at 4, the bytes at 6 and 7, the u16s
    // at 8 and 10, and the u16 after the bouquet count (275620); as far as
    // the image holds them.
    std::string header;
    std::vector<std::string> providers; // reserved u16 * id * name length * name
    std::vector<std::string> genres; // id * name length * name
    std::vector<std::string> countries; // id * name length * name
    std::vector<std::string> bouquets; // number * name length * name
    // source flag * channel number * the u16 at +4 * satellite number *
    // frequency * polarisation * SID * NID * TID * FLAG
    std::vector<std::string> allRefs;
};
AllChannelListing listAllChannel(const ByteImage &image);

// The lines of one name table; `withReserved` puts the u16 at record
// offset 0 first.
std::vector<std::string> nameTableLines(const ByteImage &image, const allch::NameTable &table, bool withReserved);
// The lines of one reference table.
std::vector<std::string> refTableLines(const ByteImage &image, const allch::RefTable &table);

} // namespace kestrovan::devaids

// What the developer tab shows of the loaded set: the satellite table as
// lines of text, an extract of the visible service list, and the two tests
// of the satellite filter. None of them changes an image.
#pragma once

#include "dvbs_format.h"
#include "service_list.h"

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

} // namespace kestrovan::devaids

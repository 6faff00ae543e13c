// Every change a user makes to the loaded files, one function each. A
// function only describes its edit: which images it works on, which of
// their records it may add, delete or move, and the function over them that
// does it (in lists/, services/ and satellites/). A widget runs it with
// EditRunner (ui/edit_runner.h), which runs it through the document and
// shows a refusal; the tests and benchmarks may run it with Edit::runOn.
//
// The satellite imports change the files too; they are read and fetched
// away from the window and applied by satellites::ImportRunner
// (satellites/import_runner.h), at the end of this list.
#pragma once

#include "core/document.h"
#include "lists/bouquet_edit.h"
#include "lists/group_edit.h"
#include "lists/ref_edit.h"
#include "satellites/satellite_edits.h"
#include "services/service_edit.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrovan {

// One user edit, ready to run through the document.
class Edit {
public:
    using ChannelFunction = std::function<EditResult(ByteImage &allCh)>;
    using SatelliteFunction = std::function<EditResult(SatelliteImages images)>;

    // An edit of all_channel.dat.
    explicit Edit(ChannelFunction edit) : channels_(std::move(edit)) {}
    // An edit of DVBS.dat and antenna_list.dat that adds, deletes or moves
    // the records `moves` names.
    Edit(RecordMoves moves, SatelliteFunction edit) : moves_(moves), satellites_(std::move(edit)) {}

    // Runs the edit on the document's images; they change only when it
    // succeeds.
    EditResult runOn(Document &document) const;

private:
    ChannelFunction channels_;
    RecordMoves moves_ = RecordMoves::None;
    SatelliteFunction satellites_;
};

// Each edit keeps copies of its arguments; an `outcome` or `notice` it
// fills must outlive the run.
namespace edits {

// --- "All Ch.": the TV and radio order ---------------------------------------
// Rows of the list dragged and dropped on row `hit`; `outcome` gets the row to select.
Edit reorderOrderList(lists::OrderList list, std::vector<int> selected, int dragRow, int hit,
                      std::vector<std::string> satNames, lists::ListOutcome *outcome);

// --- "FAV.": the bouquets ----------------------------------------------------
// "Insert Bouquets": a new empty bouquet before the one at `before`.
Edit insertBouquet(int before, std::string name);
// "Add Bouquets": a new empty bouquet at the end.
Edit appendBouquet(std::string name);
// "Rename Bouquets".
Edit renameBouquet(int position, std::string name);
// "Remove Bouquet", and "Cut Bouquet" after its copy.
Edit removeBouquet(int position);
// A bouquet dragged to another place.
Edit moveBouquet(int from, int to);
// "Up" and "Down": a bouquet and its neighbour change places.
Edit exchangeBouquets(int a, int b);
// "Paste Bouquet": the clipboard's bouquet before the one at `before`.
Edit pasteBouquet(int before, lists::BouquetClip clip);
// "Update Ch. in FAV": the bouquet's items written back as they read.
Edit rewriteBouquetItems(int position, std::vector<std::string> satNames);

// --- "FAV.": the items of a bouquet ------------------------------------------
// Services dropped on the items, or "Paste": rows added before row `before`.
Edit addToBouquet(int position, int before, std::vector<lists::RefItem> rows, std::vector<std::string> satNames,
                  lists::ListOutcome *outcome);
// Items dragged within their bouquet and dropped on row `hit`.
Edit moveBouquetItems(int position, std::vector<int> selected, int dragRow, int hit, std::vector<std::string> satNames,
                      lists::ListOutcome *outcome);
// "Delete Item", and "Cut" after its copy.
Edit removeBouquetItems(int position, std::vector<int> rows, std::vector<std::string> satNames);

// --- "Genre" and "Country" ---------------------------------------------------
// "Add Genre": a new genre at the end.
Edit addGenre(std::string name);
// "Insert Genre": a new genre before `before`, the services of the genres
// after it numbered one higher.
Edit insertGenre(int before, std::string name, std::vector<std::size_t> records);
// "Rename Genre".
Edit renameGenre(int genre, std::string name);
// "Remove Genre": its services have none, those after it are numbered one lower.
Edit removeGenre(int genre, std::vector<std::size_t> records);
// Services dropped on a genre or country, or "Paste (from FAV)": they take it.
Edit assignGroup(lists::Group group, int id, std::vector<std::size_t> records);
// "Delete Item" of a genre's or country's service: it has none any more.
Edit removeFromGroup(lists::Group group, std::size_t record);

// --- The service list ----------------------------------------------------------
// OK in the service properties dialog: its values written into the service.
Edit editService(services::ServiceTarget target, services::ServiceValues values);
// "LOCK", "UnLOCK", "Insert HD Flag", "Remove HD Flag" on the selected services.
Edit changeServiceFlag(std::vector<services::ServiceTarget> targets, int bit, bool on);

// --- "Organize Sat && TP" ------------------------------------------------------
// "Add Sat": a new last satellite with its antenna record.
Edit addSatellite(satellites::SatelliteEdit fields);
// "Update SAT": satellite s and its antenna record in place; `notice` says
// when it has no antenna record to write.
Edit updateSatellite(int s, satellites::SatelliteEdit fields, std::string *notice);
// "Del Sat": satellite s with its transponders and its antenna record.
Edit deleteSatellite(int s);
// "Add TP": a new last transponder of satellite s.
Edit addTransponder(int s, satellites::TransponderEdit fields);
// "Update TP": transponder t of satellite s in place.
Edit updateTransponder(int s, int t, satellites::TransponderEdit fields);
// "Del TP": transponder t of satellite s.
Edit deleteTransponder(int s, int t);

// --- The satellite imports (satellites::ImportRunner) --------------------------
// "Import from satellites.xml" and "Import from KingOfSat" replace both
// files by what they read; "Import OLD" adds what it reads as "Add Sat" and
// "Add TP" would; "Update TPs from KingOfSat" replaces the transponders of
// the chosen satellite.

} // namespace edits
} // namespace kestrovan

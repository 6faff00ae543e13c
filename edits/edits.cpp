/*
 * Turns each user edit into an Edit that captures copies of its arguments in a lambda. The lambda
 * calls the matching function in lists, services or satellites when the edit runs. An Edit holds
 * either an all_channel.dat function or a satellite-files function, together with the RecordMoves
 * it declares. runOn hands it to the matching Document method. Because the work is deferred, any
 * `outcome` or `notice` pointer is only dereferenced at run time.
 */
#include "edits.h"

namespace kestrovan {

EditResult Edit::runOn(Document &document) const
{
    // A satellite Edit leaves channels_ empty, so this test alone picks the Document method. The
    // declared moves go with the satellite function.
    return channels_ ? document.editChannels(channels_) : document.editSatellites(moves_, satellites_);
}

namespace edits {

using lists::ListOutcome;
using Names = std::vector<std::string>;

Edit reorderOrderList(lists::OrderList list, std::vector<int> selected, int dragRow, int hit, Names satNames,
                      ListOutcome *outcome)
{
    // [=] copies list, dragRow, hit and the outcome pointer, while the two vectors are moved in.
    // The ListOutcome must be alive whenever the edit runs.
    return Edit([=, selected = std::move(selected), satNames = std::move(satNames)](ByteImage &allCh) {
        return lists::reorderOrderList(allCh, list, selected, dragRow, hit, satNames, *outcome);
    });
}

Edit insertBouquet(int before, std::string name)
{
    // The name is moved into the lambda, and each run passes that same stored copy.
    return Edit(
        [before, name = std::move(name)](ByteImage &allCh) { return lists::insertBouquet(allCh, before, name); });
}

Edit appendBouquet(std::string name)
{
    return Edit([name = std::move(name)](ByteImage &allCh) { return lists::appendBouquet(allCh, name); });
}

Edit renameBouquet(int position, std::string name)
{
    return Edit(
        [position, name = std::move(name)](ByteImage &allCh) { return lists::renameBouquet(allCh, position, name); });
}

Edit removeBouquet(int position)
{
    return Edit([position](ByteImage &allCh) { return lists::removeBouquet(allCh, position); });
}

Edit moveBouquet(int from, int to)
{
    return Edit([from, to](ByteImage &allCh) { return lists::moveBouquet(allCh, from, to); });
}

Edit exchangeBouquets(int a, int b)
{
    return Edit([a, b](ByteImage &allCh) { return lists::exchangeBouquets(allCh, a, b); });
}

Edit pasteBouquet(int before, lists::BouquetClip clip)
{
    // The clipboard bouquet is moved into the edit, so later clipboard changes do not alter it.
    return Edit(
        [before, clip = std::move(clip)](ByteImage &allCh) { return lists::pasteBouquet(allCh, before, clip); });
}

Edit rewriteBouquetItems(int position, Names satNames)
{
    return Edit([position, satNames = std::move(satNames)](ByteImage &allCh) {
        return lists::rewriteBouquetItems(allCh, position, satNames);
    });
}

Edit addToBouquet(int position, int before, std::vector<lists::RefItem> rows, Names satNames, ListOutcome *outcome)
{
    // The dropped rows and the satellite names are stored in the edit, and `outcome` is filled on
    // each run.
    return Edit([=, rows = std::move(rows), satNames = std::move(satNames)](ByteImage &allCh) {
        return lists::addToBouquet(allCh, position, before, rows, satNames, *outcome);
    });
}

Edit moveBouquetItems(int position, std::vector<int> selected, int dragRow, int hit, Names satNames,
                      ListOutcome *outcome)
{
    return Edit([=, selected = std::move(selected), satNames = std::move(satNames)](ByteImage &allCh) {
        return lists::moveBouquetItems(allCh, position, selected, dragRow, hit, satNames, *outcome);
    });
}

Edit removeBouquetItems(int position, std::vector<int> rows, Names satNames)
{
    return Edit([position, rows = std::move(rows), satNames = std::move(satNames)](ByteImage &allCh) {
        return lists::removeBouquetItems(allCh, position, rows, satNames);
    });
}

Edit addGenre(std::string name)
{
    return Edit([name = std::move(name)](ByteImage &allCh) { return lists::addGenre(allCh, name); });
}

Edit insertGenre(int before, std::string name, std::vector<std::size_t> records)
{
    // The record indexes are passed through unchanged, and lists::insertGenre decides how they are
    // renumbered.
    return Edit([before, name = std::move(name), records = std::move(records)](ByteImage &allCh) {
        return lists::insertGenre(allCh, before, name, records);
    });
}

Edit renameGenre(int genre, std::string name)
{
    return Edit([genre, name = std::move(name)](ByteImage &allCh) { return lists::renameGenre(allCh, genre, name); });
}

Edit removeGenre(int genre, std::vector<std::size_t> records)
{
    // Like insertGenre, this function forwards the caller's record list unchanged.
    return Edit(
        [genre, records = std::move(records)](ByteImage &allCh) { return lists::removeGenre(allCh, genre, records); });
}

Edit assignGroup(lists::Group group, int id, std::vector<std::size_t> records)
{
    return Edit([group, id, records = std::move(records)](ByteImage &allCh) {
        return lists::assignGroup(allCh, group, id, records);
    });
}

Edit removeFromGroup(lists::Group group, std::size_t record)
{
    return Edit([group, record](ByteImage &allCh) { return lists::removeFromGroup(allCh, group, record); });
}

Edit editService(services::ServiceTarget target, services::ServiceValues values)
{
    // The target and the dialog values are both stored by value in the edit.
    return Edit([target = std::move(target), values = std::move(values)](ByteImage &allCh) {
        return services::editService(allCh, target, values);
    });
}

Edit changeServiceFlag(std::vector<services::ServiceTarget> targets, int bit, bool on)
{
    // The bit number and its new state are given as they are to services::changeServiceFlag for
    // every target.
    return Edit([targets = std::move(targets), bit, on](ByteImage &allCh) {
        return services::changeServiceFlag(allCh, targets, bit, on);
    });
}

Edit addSatellite(satellites::SatelliteEdit fields)
{
    // Adding a satellite creates records, so this edit declares RecordMoves::Satellites.
    return Edit(RecordMoves::Satellites, [fields = std::move(fields)](SatelliteImages images) {
        return satellites::addSatellite(images, fields);
    });
}

Edit updateSatellite(int s, satellites::SatelliteEdit fields, std::string *notice)
{
    // The satellite is updated in place and no record moves; the notice pointer is captured to be
    // written on the run.
    return Edit(RecordMoves::None, [s, fields = std::move(fields), notice](SatelliteImages images) {
        return satellites::updateSatellite(images, s, fields, notice);
    });
}

Edit deleteSatellite(int s)
{
    // Deleting a satellite removes its records, so it declares RecordMoves::Satellites like
    // addSatellite.
    return Edit(RecordMoves::Satellites,
                [s](SatelliteImages images) { return satellites::deleteSatellite(images, s); });
}

Edit addTransponder(int s, satellites::TransponderEdit fields)
{
    // A new transponder record is added, so the edit declares RecordMoves::Transponders.
    return Edit(RecordMoves::Transponders, [s, fields = std::move(fields)](SatelliteImages images) {
        return satellites::addTransponder(images, s, fields);
    });
}

Edit updateTransponder(int s, int t, satellites::TransponderEdit fields)
{
    // Transponder t is changed in place, so RecordMoves::None is declared.
    return Edit(RecordMoves::None, [s, t, fields = std::move(fields)](SatelliteImages images) {
        return satellites::updateTransponder(images, s, t, fields);
    });
}

Edit deleteTransponder(int s, int t)
{
    // The removed transponder shifts the ones after it, so RecordMoves::Transponders is declared.
    return Edit(RecordMoves::Transponders,
                [s, t](SatelliteImages images) { return satellites::deleteTransponder(images, s, t); });
}

} // namespace edits
} // namespace kestrovan

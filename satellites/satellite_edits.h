// The hand edits of the satellite page as functions over DVBS.dat and
// antenna_list.dat: add, update and delete a satellite with its antenna
// record, add, update and delete a transponder.
//
// Each takes the two images (the document's working copies) and the edited
// fields as the page holds them, changes the images and says what changed,
// or refuses with a message and leaves them as they were. After every edit
// that moves or adds records the receiver-memory links are computed again.
#pragma once

#include "core/document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrovan::satellites {

// The satellite and antenna fields. Choices are list positions as the page's
// option lists hold them; a stored code outside a list comes back as the
// position that stores that code again (see satellite_texts.h), so the
// bytes of a field the user left alone stay as they were.
struct SatelliteEdit {
    std::string name; // single-byte text; cut to the 64-byte field
    std::string position; // degrees, "19.2"
    bool west = false;
    std::string longitude = "0"; // site position, stored by an update only
    std::string latitude = "0";
    int nitSearch = 0;
    std::string tsel = "0";
    int lnbType = 0; // stored as position + 1
    std::string lnbFreq = "0"; // stored for "USER DEF." only
    int power = 1;
    int tone22k = 0;
    int switch12v = 0;
    int diseqc = 0;
    bool combination = false; // "Combination" chosen: the switches below count
    int committed = 0;
    int uncommitted = 0;
    int order = 0; // 0 "Commit/Uncomm" (adds 16 to the motor), 1 "Uncomm/Commit" (adds 32)
    int motor = 0;
    std::string motorPosition = "0";
};

// A transponder as the page's fields hold it for "Add TP" and "Update TP":
// typed texts, not yet checked, and list positions; its position is the
// satellite's (its fields).
struct TransponderEdit {
    std::string frequency; // kHz; a fraction is dropped
    std::string nid = "0";
    std::string tid = "0";
    std::string symbolRate;
    int fec = 0;
    int pol = 0;
    std::string weFlag = "0";
    int pilot = 0;
    int system = 0;
    int modulation = 0; // stored as position + 1
    std::string satellitePosition; // the satellite's fields
    bool west = false;
};

// The most satellites, antenna records and transponders of one satellite
// the editors make: their counts were single bytes to the receiver.
inline constexpr int kMaxEditCount = 255;

// Where satellite s and its transponders lie, read from the counts.
struct SatelliteBlock {
    std::size_t start = 0; // its record
    std::size_t stop = 0; // after its last transponder
    int tpCount = 0;
};
// The blocks of every satellite the header announces (at most 256) that fit
// the image.
std::vector<SatelliteBlock> satelliteBlocks(const ByteImage &dvbs);

// "Add Sat": a new satellite after the last one, with its antenna record
// in the slot of its number. Nothing happens while no satellite is listed.
EditResult addSatellite(SatelliteImages images, const SatelliteEdit &edit);
// "Update SAT": satellite s and its antenna record rewritten in place, and
// the site position. Without an antenna record for it only DVBS.dat is
// written, and `notice` says so.
EditResult updateSatellite(SatelliteImages images, int s, const SatelliteEdit &edit, std::string *notice);
// "Del Sat": satellite s with its transponders and its antenna record; the
// last satellite is never deleted.
EditResult deleteSatellite(SatelliteImages images, int s);

// "Add TP": a new transponder after the last one of satellite s.
EditResult addTransponder(SatelliteImages images, int s, const TransponderEdit &edit);
// "Update TP": transponder t of satellite s rewritten in place.
EditResult updateTransponder(SatelliteImages images, int s, int t, const TransponderEdit &edit);
// "Del TP": transponder t of satellite s.
EditResult deleteTransponder(SatelliteImages images, int s, int t);

// "Add Sat" and "Add TP" one after another, as the import through the edit
// fields presses them: each record written as the button writes it, a
// transponder to the satellite added last. The links come out as after
// every single add, computed once when the run finishes.
class AddRun {
public:
    explicit AddRun(SatelliteImages images);
    // The satellites the DVBS.dat image holds now.
    std::size_t satellites() const { return count_; }
    // As addSatellite: nothing happens while no satellite is listed.
    EditResult addSatellite(const SatelliteEdit &edit);
    // As addTransponder to the last satellite.
    EditResult addTransponder(const TransponderEdit &edit);
    // The link pass after the last add.
    void finish();

private:
    SatelliteImages images_;
    std::size_t count_ = 0;
    SatelliteBlock last_;
    bool added_ = false;
};

// The refusals the editors share.
std::string tooManySatellitesText();
std::string tooManyTranspondersText();

} // namespace kestrovan::satellites

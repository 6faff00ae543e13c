// What the satellite page shows of DVBS.dat and antenna_list.dat, as texts
// and choices, made without a window.
#pragma once

#include "core/antenna_format.h"
#include "core/dvbs_format.h"

#include <string>
#include <vector>

namespace kestrovan::satellites {

// A field shown as a choice: its position in the option list and the text
// of that item. A stored code outside the list has no position (-1); its
// text is then the code itself, and `value` is the position that stores
// that code again, so that the page can offer it as a choice of its own
// and an update writes back what was there.
struct Choice {
    int index = -1;
    std::string text;
    int value = -1;
};

struct SatelliteFields {
    std::string name; // raw single-byte text
    std::string position; // "19.2"
    Choice eastWest;
};

// A stored transponder as the page shows it: texts, and choices that keep a
// code outside the option lists.
struct TransponderFields {
    std::string frequency;
    std::string nid;
    std::string tid;
    std::string symbolRate;
    Choice fec;
    Choice pol;
    Choice pilot;
    Choice system;
    Choice modulation;
    std::string weFlag;
    std::string position;
    Choice eastWest;
};

struct AntennaFields {
    std::string netIndex;
    Choice nitSearch;
    std::string tsel;
    Choice lnbType;
    std::string lnbFreq;
    Choice power;
    Choice tone22k;
    Choice switch12v;
    Choice diseqc;
    // The switch combination; only meaningful when `switchesEnabled`.
    bool switchesEnabled = false;
    Choice committed;
    Choice uncommitted;
    Choice order;
    Choice motor;
    std::string motorPosition;
};

struct SiteFields {
    std::string longitude;
    std::string latitude;
    std::string maxSat; // the stored antenna record count
};

// The satellite list: one name per satellite, raw single-byte text.
std::vector<std::string> satelliteListTexts(const dvbs::Tables &tables);

SatelliteFields satelliteFields(const dvbs::Satellite &satellite);
TransponderFields transponderFields(const dvbs::Transponder &transponder);
AntennaFields antennaFields(const antenna::Record &record);
SiteFields siteFields(const antenna::Settings &settings);

} // namespace kestrovan::satellites

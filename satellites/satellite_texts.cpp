/*
 * Turns stored DVBS.dat satellites and transponders, antenna_list.dat records and the site
 * settings into the texts and choices the satellite page shows. Numbers become decimal strings.
 * Coded fields go through choice(), which takes a code table's item by position and, outside the
 * table, keeps the code itself as the text. Fields stored from 1 are looked up one position lower.
 * The antenna DiSEqC, motor and switch fields are unpacked from the combination encoding described
 * inside antennaFields.
 */
#include "satellite_texts.h"

#include "core/code_tables.h"

namespace kestrovan::satellites {

namespace {

// The choice at `index`; outside the list, the stored `code` as its text.
template <std::size_t N>
Choice choice(const std::array<std::string_view, N> &table, long long index, long long code)
{
    // Example: modulation stored as 3 in a two-item table gives index 2, which is outside. The
    // index stays -1, the text is "3" and the value is 2, which an update stores back as 2 + 1 =
    // 3.
    Choice c;
    c.value = static_cast<int>(index);
    if (index >= 0 && static_cast<std::size_t>(index) < N) {
        c.index = static_cast<int>(index);
        c.text = std::string(table[static_cast<std::size_t>(index)]);
    } else {
        c.text = std::to_string(code);
    }
    return c;
}

template <std::size_t N>
Choice choice(const std::array<std::string_view, N> &table, long long code)
{
    return choice(table, code, code);
}

} // namespace

std::vector<std::string> satelliteListTexts(const dvbs::Tables &tables)
{
    std::vector<std::string> out;
    out.reserve(tables.satellites.size());
    for (const auto &s : tables.satellites)
        out.push_back(s.name);
    return out;
}

SatelliteFields satelliteFields(const dvbs::Satellite &satellite)
{
    const auto position = dvbs::formatPosition(satellite.position);
    // The east/west choice is position 1 for west and 0 for east, taken from the formatted
    // position.
    return {satellite.name, position.degrees, choice(codes::kEastWest, position.west ? 1 : 0)};
}

TransponderFields transponderFields(const dvbs::Transponder &t)
{
    TransponderFields f;
    f.frequency = std::to_string(t.frequency);
    f.nid = std::to_string(t.nid);
    f.tid = std::to_string(t.tid);
    f.symbolRate = std::to_string(t.symbolRate);
    f.fec = choice(codes::kFec, t.fec);
    f.pol = choice(codes::kPolarisation, t.pol);
    f.pilot = choice(codes::kPilot, t.pilot);
    f.system = choice(codes::kSystem, t.system);
    // Stored from 1: 1 QPSK, 2 8PSK.
    f.modulation = choice(codes::kModulation, static_cast<long long>(t.modulation) - 1, t.modulation);
    f.weFlag = std::to_string(t.weFlag);
    const auto position = dvbs::formatPosition(t.position);
    f.position = position.degrees;
    f.eastWest = choice(codes::kEastWest, position.west ? 1 : 0);
    return f;
}

AntennaFields antennaFields(const antenna::Record &record)
{
    AntennaFields f;
    f.netIndex = std::to_string(record.netIndex);
    f.nitSearch = choice(codes::kOnOff, record.nitSearch);
    f.tsel = std::to_string(record.tsel);
    // Stored from 1.
    f.lnbType = choice(codes::kLnbType, static_cast<long long>(record.lnbType) - 1, record.lnbType);
    f.lnbFreq = std::to_string(record.lnbFreq);
    f.power = choice(codes::kOnOff, record.power);
    f.tone22k = choice(codes::kOnOff, record.tone22k);
    f.switch12v = choice(codes::kSwitch12V, record.switch12v);
    f.motorPosition = std::to_string(record.motorPos);
    // A motor byte below 3 carries no combination: the DiSEqC byte is a plain choice.
    if (record.motor < 3) {
        // "Combination" is shown only, never stored as such.
        f.diseqc = record.diseqc < codes::kDiseqcCombination ? choice(codes::kDiseqc, record.diseqc)
                                                             : choice(codes::kDiseqc, -1, record.diseqc);
        // Overwritten because choice() with index -1 leaves the value at -1; the stored byte then
        // writes back unchanged.
        f.diseqc.value = record.diseqc;
        f.motor = choice(codes::kMotor, record.motor);
        // Without a combination the switch fields rest on their first items.
        f.committed = choice(codes::kCommittedSwitch, 0);
        f.uncommitted = choice(codes::kUncommittedSwitch, 0);
        f.order = choice(codes::kCombinationOrder, 0);
        return f;
    }
    // A combination: 16 added to the motor setting for "Commit/Uncomm", 32
    // for "Uncomm/Commit" (any other value adds nothing: order 0 of its
    // own), the committed switch x 16 + the uncommitted one in the DiSEqC
    // byte.
    f.switchesEnabled = true;
    f.diseqc = choice(codes::kDiseqc, codes::kDiseqcCombination);
    // Example: motor 33 gives order 1 and motor 1; motor 17 gives order 0 and motor 1.
    int m = record.motor;
    if (record.motor >= 32) {
        f.order = choice(codes::kCombinationOrder, 1);
        m = record.motor - 32;
    } else if (record.motor >= 16 && record.motor < 19) {
        f.order = choice(codes::kCombinationOrder, 0);
        m = record.motor - 16;
    } else {
        // Motor 3 to 15, or 19 to 31: the order has no position, and the motor is shown as stored.
        f.order = choice(codes::kCombinationOrder, -1, 0);
    }
    f.motor = choice(codes::kMotor, m);
    // Example: DiSEqC byte 35 gives committed switch 2 and uncommitted switch 3.
    f.committed = choice(codes::kCommittedSwitch, record.diseqc / 16);
    f.uncommitted = choice(codes::kUncommittedSwitch, record.diseqc % 16);
    return f;
}

SiteFields siteFields(const antenna::Settings &settings)
{
    // The stored record count is shown in the max-satellite field.
    return {std::to_string(settings.longitude), std::to_string(settings.latitude),
            std::to_string(settings.storedCount)};
}

} // namespace kestrovan::satellites

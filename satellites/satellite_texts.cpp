#include "satellite_texts.h"

#include "core/code_tables.h"

namespace kestrovan::satellites {

namespace {

template <std::size_t N>
Choice choice(const std::array<std::string_view, N> &table, long long index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return {};
    return {static_cast<int>(index), std::string(table[static_cast<std::size_t>(index)])};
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

std::vector<std::string> transponderListTexts(const dvbs::Satellite &satellite)
{
    std::vector<std::string> out;
    out.reserve(satellite.transponders.size());
    for (const auto &t : satellite.transponders)
        out.push_back(std::to_string(t.frequency));
    return out;
}

SatelliteFields satelliteFields(const dvbs::Satellite &satellite)
{
    const auto position = dvbs::formatPosition(satellite.position);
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
    f.modulation = choice(codes::kModulation, static_cast<long long>(t.modulation) - 1);
    f.weFlag = std::to_string(t.weFlag);
    const auto position = dvbs::formatPosition(t.position);
    f.position = position.degrees;
    f.eastWest = choice(codes::kEastWest, position.west ? 1 : 0);
    return f;
}

AntennaFields antennaFields(const antenna::Record &record)
{
    const auto shown = antenna::display(record);
    AntennaFields f;
    f.netIndex = std::to_string(record.netIndex);
    f.nitSearch = choice(codes::kOnOff, shown.nitSearch);
    f.tsel = std::to_string(record.tsel);
    f.lnbType = choice(codes::kLnbType, shown.lnbType);
    f.lnbFreq = std::to_string(record.lnbFreq);
    f.power = choice(codes::kOnOff, shown.power);
    f.tone22k = choice(codes::kOnOff, shown.tone22k);
    f.switch12v = choice(codes::kSwitch12V, shown.switch12v);
    f.diseqc = choice(codes::kDiseqc, shown.diseqc);
    f.switchesEnabled = shown.switchesEnabled;
    // Without a combination the switch fields rest on their first items.
    f.committed = choice(codes::kCommittedSwitch, shown.switchesEnabled ? shown.committed : 0);
    f.uncommitted = choice(codes::kUncommittedSwitch, shown.switchesEnabled ? shown.uncommitted : 0);
    f.order = choice(codes::kCombinationOrder, shown.switchesEnabled ? shown.order : 0);
    f.motor = choice(codes::kMotor, shown.motor);
    f.motorPosition = std::to_string(record.motorPos);
    return f;
}

SiteFields siteFields(const antenna::Settings &settings)
{
    return {std::to_string(settings.longitude), std::to_string(settings.latitude),
            std::to_string(settings.storedCount)};
}

} // namespace kestrovan::satellites

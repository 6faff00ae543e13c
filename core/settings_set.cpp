#include "settings_set.h"

namespace kestrovan {

std::vector<std::string> SettingsSet::satelliteNames() const
{
    std::vector<std::string> names;
    names.reserve(satellites.satellites.size());
    for (const auto &s : satellites.satellites)
        names.push_back(s.name);
    return names;
}

namespace {

Refusal damaged(const char *file, const std::string &problem)
{
    return {file, "Failure", std::string("The file is damaged: ") + problem + "."};
}

} // namespace

LoadResult loadSet(std::optional<ByteImage> allCh, std::optional<ByteImage> dvbsImage,
                   std::optional<ByteImage> antImage)
{
    SettingsSet set;
    if (dvbsImage) {
        set.dvbs = std::move(*dvbsImage);
        set.hasDvbs = true;
        set.satellites = dvbs::parse(set.dvbs);
        if (!set.satellites.problem.empty())
            return {std::nullopt, damaged(kDvbsFile, set.satellites.problem)};
    }
    if (allCh) {
        set.allCh = std::move(*allCh);
        set.hasAllCh = true;
        if (auto why = allch::refusal(set.allCh); !why.empty()) {
            // The version refusal keeps the program's own title.
            const bool old = set.allCh.size() >= allch::kSatelliteStream;
            return {std::nullopt, Refusal{kAllChannelFile, old ? "Kestrovan" : "Failure", why}};
        }
    }
    if (antImage) {
        set.ant = std::move(*antImage);
        set.hasAnt = true;
        antenna::upgradeLayout(set.ant);
        set.antenna = antenna::parse(set.ant);
        if (!set.antenna.problem.empty())
            return {std::nullopt, damaged(kAntennaFile, set.antenna.problem)};
    }
    if (set.hasAllCh) {
        set.allChVersion = allch::normalizeVersion(set.allCh);
        set.services = ServiceList::build(set.allCh, allch::providerNames(set.allCh), set.satelliteNames());
        if (!set.services.problem().empty())
            return {std::nullopt, damaged(kAllChannelFile, set.services.problem())};
    }
    return {std::move(set), std::nullopt};
}

std::optional<ByteImage> imageToWrite(const SettingsSet &set, const std::string &file)
{
    if (file == kAllChannelFile && set.hasAllCh) {
        auto image = set.allCh;
        image.put8(allch::kVersion, static_cast<std::uint8_t>(set.allChVersion));
        return image;
    }
    if (file == kDvbsFile && set.hasDvbs)
        return set.dvbs;
    if (file == kAntennaFile && set.hasAnt)
        return set.ant;
    return std::nullopt;
}

} // namespace kestrovan

// Writes seed inputs for the fuzz targets from the test fixtures.
#include "core/allch_format.h"
#include "tests/fixtures/fixture.h"

#include <filesystem>
#include <fstream>

using namespace kestrovan;

namespace {

void write(const std::filesystem::path &path, const char *data, std::size_t size)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(data, static_cast<std::streamsize>(size));
}

void write(const std::filesystem::path &path, const ByteImage &image)
{
    write(path, reinterpret_cast<const char *>(image.data()), image.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path out = argv[1];
    auto set = fixture::small();
    write(out / "dvbs" / "small", fixture::buildDvbs(set));
    write(out / "antenna" / "small", fixture::buildAntenna(set));
    set.oldAntennaLayout = true;
    write(out / "antenna" / "old", fixture::buildAntenna(set));
    set.version = 7;
    // The all_channel.dat target reads the version and the counts, a tile
    // for the fixed tables' records (here the set's first order-list
    // entries), then the stream.
    const auto image = fixture::buildAllChannel(set);
    std::string seed(71, '\0');
    seed[0] = 7;
    seed[1] = 4; // providers
    seed[7] = 2; // bouquets
    seed[9] = 5; // all services
    seed[13] = 4; // TV
    seed[17] = 1; // radio
    seed[21] = 2; // items of bouquet 1
    seed[22] = 1; // items of bouquet 2
    seed.append(reinterpret_cast<const char *>(image.data()) + allch::kAllRefList, 240);
    seed.append(reinterpret_cast<const char *>(image.data()) + allch::kSatelliteStream,
                image.size() - allch::kSatelliteStream);
    write(out / "allch" / "small", seed.data(), seed.size());
    return 0;
}

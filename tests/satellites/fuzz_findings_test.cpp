// The fuzz targets of the imported text files, run as the fuzzers run them:
// on short and odd inputs, on the real files where they are here, and on
// every finding saved in fuzz/crashes/ under a target's name. Each ends
// normally: no check of its own fails and no sanitizer reports.
#include "fuzz/fuzz_targets.h"
#include "fuzz/import_targets.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace kestrovan;

namespace {

using Target = void (*)(const std::uint8_t *, std::size_t);

struct Named {
    const char *name; // as fuzz.sh names its findings
    Target run;
};
const Named kTargets[] = {
    {"satellites_xml", fuzz::runSatellitesXml},
    {"kingofsat", fuzz::runKingOfSatPage},
    {"lamedb", fuzz::runLamedb},
};

void run(Target target, const std::string &input)
{
    target(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
}

TEST(ImportFuzzTargets, RunOnShortAndOddInputs)
{
    const std::string inputs[] = {
        "",
        "<",
        "\xFF\xFE",
        std::string(1, '\0'),
        "<satellites/>",
        "<satellites><sat name=\"A\" position=\"1\"><transponder frequency=\"11000000\"/></sat></satellites>",
        "<satellites><sat position=\"1\"><transponder frequency=\"99999999999\" symbol_rate=\"-1\"/></sat></satellites>",
        std::string(400, '<'),
        "[SATTYPE]\n1=0192\n2=Astra\n[DVB]\n0=1\n1=10714,H,22000,56,DVB-S\n",
        "[SATTYPE]\r1=9999\r2=\xFF\r[DVB]\r0=300\r1=1,V,1,1\r",
        "eDVB services /4/\ntransponders\n/\nend\nservices\na\nb\np:x,p:y\nend\n",
        "eDVB services /4/\r\nservices\r\n1\r\n2\r\n",
    };
    for (const auto &[name, target] : kTargets) {
        for (const auto &input : inputs) {
            SCOPED_TRACE(std::string(name) + ": " + input.substr(0, 40));
            EXPECT_NO_THROW(run(target, input));
        }
    }
}

TEST(ImportFuzzTargets, RunOnTheRealFiles)
{
    const std::filesystem::path data = KESTROVAN_TESTDATA;
    const std::pair<Target, std::filesystem::path> files[] = {
        {fuzz::runSatellitesXml, data / "satellites-xml" / "satellites.xml"},
        {fuzz::runLamedb, data / "lamedb" / "lamedb"},
        {fuzz::runKingOfSatPage, data / "transponder-ini" / "0192.ini"},
        {fuzz::runKingOfSatPage, data / "transponder-ini" / "0130-old.ini"},
    };
    for (const auto &[target, path] : files) {
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "no " << path << " here";
        const auto bytes = test::readBytes(path);
        EXPECT_NO_THROW(target(bytes.data(), bytes.size())) << path;
    }
}

TEST(ImportFuzzTargets, SavedFuzzerFindings)
{
    const std::filesystem::path dir = std::filesystem::path(KESTROVAN_SOURCE_DIR) / "fuzz" / "crashes";
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "no saved findings";
    // A finding is named after the target that found it
    // ("satellites_xml-crash-..."); the binary parsers' are the core tests'.
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        const auto file = entry.path().filename().string();
        for (const auto &[name, target] : kTargets) {
            if (file.rfind(std::string(name) + "-", 0) != 0)
                continue;
            const auto bytes = test::readBytes(entry.path());
            EXPECT_NO_THROW(target(bytes.data(), bytes.size())) << file;
        }
    }
}

} // namespace

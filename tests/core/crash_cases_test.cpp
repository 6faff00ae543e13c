// Inputs the fuzzers found or that stand for a class of them: every parser
// must end with a partial result or a refusal, never read outside the image.
#include "core/allch_format.h"
#include "core/antenna_format.h"
#include "core/dvbs_format.h"
#include "fuzz/fuzz_targets.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kestrovan;

namespace {

void parseAll(ByteImage image)
{
    dvbs::parse(image);
    auto d = image;
    dvbs::recomputeLinks(d);
    auto a = image;
    antenna::upgradeLayout(a);
    antenna::parse(a);
    if (allch::refusal(image).empty()) {
        allch::normalizeVersion(image);
        const auto walk = allch::walkSatelliteStream(image);
        for (const auto &s : walk.services)
            allch::readServiceRecord(image, s.offset);
    }
}

} // namespace

TEST(CrashCases, SmallImagesOfEveryLength)
{
    for (std::size_t n = 0; n < 300; ++n) {
        std::vector<std::uint8_t> bytes(n, 0xFF);
        EXPECT_NO_THROW(parseAll(ByteImage(bytes))) << n;
        std::fill(bytes.begin(), bytes.end(), 0);
        EXPECT_NO_THROW(parseAll(ByteImage(bytes))) << n;
    }
}

TEST(CrashCases, TheFuzzTargetsRunOnEmptyAndShortInputs)
{
    const std::vector<std::uint8_t> bytes(400, 0x07);
    for (auto run : {fuzz::runAllCh, fuzz::runDvbs, fuzz::runAntenna})
        for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(71), std::size_t(400)})
            EXPECT_NO_THROW(run(bytes.data(), n)) << n;
}

TEST(CrashCases, SavedFuzzerFindings)
{
    const std::filesystem::path dir = std::filesystem::path(KESTROVAN_SOURCE_DIR) / "fuzz" / "crashes";
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "no saved findings";
    // A finding is named after the target that found it ("allch-crash-..."),
    // and is run again through that target.
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        const auto name = entry.path().filename().string();
        const auto bytes = test::readBytes(entry.path());
        auto run = name.rfind("allch", 0) == 0 ? fuzz::runAllCh
                 : name.rfind("dvbs", 0) == 0  ? fuzz::runDvbs
                 : name.rfind("antenna", 0) == 0 ? fuzz::runAntenna
                                                 : nullptr;
        if (run)
            EXPECT_NO_THROW(run(bytes.data(), bytes.size())) << name;
        else
            EXPECT_NO_THROW(parseAll(ByteImage(bytes))) << name;
    }
}

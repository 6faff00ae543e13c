/*
 * Runs each input as antenna_list.dat: upgrades the layout, traps if an upgraded image has the
 * wrong size, then parses and displays each record.
 */
#include "core/antenna_format.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kestrovan::ByteImage image(data, size);
    if (kestrovan::antenna::upgradeLayout(image) && image.size() != kestrovan::antenna::kUpgradedSize)
        __builtin_trap();
    const auto settings = kestrovan::antenna::parse(image);
    for (const auto &r : settings.records)
        kestrovan::antenna::display(r);
    return 0;
}

/*
 * Runs the lamedb checks on each input, trapping when one throws a Finding.
 */
#include "import_targets.h"
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        kestrovan::fuzz::runLamedb(data, size);
    } catch (const kestrovan::fuzz::Finding &) {
        __builtin_trap();
    }
    return 0;
}

// The libFuzzer entry of every target: it runs the body the target is
// built with (KESTROVAN_FUZZ_RUN, from fuzz_targets.h or import_targets.h)
// and stops at a failed check of its own as at a crash.
#include "fuzz_targets.h"
#include "import_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        kestrovan::fuzz::KESTROVAN_FUZZ_RUN(data, size);
    } catch (const kestrovan::fuzz::Finding &) {
        __builtin_trap();
    }
    return 0;
}

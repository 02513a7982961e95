// The integer and "x" column conversions of the parameter files.
#include "core/params.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string t = tarvik::fuzz::text(data, size);
    long v = 0;
    tarvik::parseParamInt(t, v);
    uint8_t m = 0;
    int err = 0;
    if (tarvik::parseMultiplier(t, m, err)) {
        // Every stored value writes back to a form that reads back the same.
        uint8_t again = 0;
        if (!tarvik::parseMultiplier(tarvik::formatMultiplier(m), again, err) || again != m)
            __builtin_trap();
    }
    return 0;
}

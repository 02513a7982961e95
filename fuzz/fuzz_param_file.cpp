// The parameter file parser, on any bytes, into a fresh table each time.
#include "core/params.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvik::fuzz::quietRuntime();
    if (size > tarvik::ParamFileBufferSize) return 0;  // refused before parsing
    tarvik::TParams p("/nonexistent", "x.kvx");
    p.ParseParamFile(tarvik::fuzz::text(data, size), "fuzz", false);
    // What was parsed must write back without trouble.
    (void)p.ParamFileText(false);
    (void)p.BuildParamImage();
    return 0;
}

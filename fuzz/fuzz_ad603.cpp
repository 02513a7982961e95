// The AD603 table file parser.
#include "core/params.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvik::fuzz::quietRuntime();
    // A fresh object for each input keeps one text's table from reaching the next.
    tarvik::TParams p("/nonexistent", "x.kvx");
    p.ParseAd603Text(tarvik::fuzz::text(data, size));
    return 0;
}

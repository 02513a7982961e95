// The DSP code file parser.
#include "dspload/load_image.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image;
    tarvik::WordSum sum;
    tarvik::ParseFailure f;
    // A refused text ends the run unchecked; an accepted one must fit LoadImageMax and sum to
    // 32767 at most.
    if (tarvik::parseCodeFile(tarvik::fuzz::text(data, size), image, sum, f)) {
        if (image.size() > tarvik::LoadImageMax || sum.value() > 32767) __builtin_trap();
    }
    return 0;
}

// The filter file parser.
#include "dspload/load_image.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> words;
    tarvik::ParseFailure f;
    if (tarvik::parseFilterFile(tarvik::fuzz::text(data, size), words, f)) {
        // Three bytes make one word, so a remainder means a torn word; the size limit is
        // FilterLinesMax such words.
        if (words.size() % 3 != 0 || words.size() > 3u * tarvik::FilterLinesMax) __builtin_trap();
    }
    return 0;
}

// The filter list parser.
#include "dspload/load_image.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<tarvik::FilterEntry> entries;
    tarvik::ParseFailure f;
    if (tarvik::parseFilterList(tarvik::fuzz::text(data, size), entries, f)) {
        if (entries.size() > size_t(tarvik::FilterEntriesMax)) __builtin_trap();
        // An accepted name carries no folder part: one like sub/a or sub\a must not come out with
        // its separator.
        for (const auto& e : entries)
            if (e.name.find_first_of("/\\") != std::string::npos) __builtin_trap();
    }
    return 0;
}

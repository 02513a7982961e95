// The QueltaEemem.ini reader on any text: it never fails, and what it read, written
// into the same text and read again, is the same image (the writer keeps every line it
// does not own and never lets a value break its line).
#include <cstdlib>

#include "config/eemem_blocks.h"
#include "core/eemem_ini.h"
#include "fuzz/fuzz_support.h"

namespace {
// What the writer does to a text that cannot stand on one line as it is.
std::string oneLine(std::string s)
{
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvik::fuzz::quietRuntime();
    if (size > 1 << 16) return 0;  // a settings file, not a disc image
    const std::string text = tarvik::fuzz::text(data, size);
    tarvik::EememIniData_type d;
    tarvik::ReadEememIniText(text, d);
    const std::string written = tarvik::WriteEememIniText(text, d);
    tarvik::EememIniData_type again;
    tarvik::ReadEememIniText(written, again);
    for (auto& t : d.PCA9555tasks) t.Label = oneLine(t.Label);
    d.LocalTimeOffset = oneLine(d.LocalTimeOffset);
    if (!(again == d)) std::abort();
    // The blocks a Load would send, from whatever was read.
    (void)tarvik::eememLoadImage(d);
    return 0;
}

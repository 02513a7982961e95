#include "trxpanel/frequency_text.h"

#include <cstdio>
#include <cstdlib>

namespace tarvik {

std::string frequencyText(int32_t hz)
{
    // A negative value can only come from a garbled block; show it with its sign
    // rather than as a run of negative digit groups.
    const bool negative = hz < 0;
    const int64_t f = std::llabs(static_cast<int64_t>(hz));
    const int64_t m = f / 1000000, k = (f / 1000) % 1000, h = f % 1000;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%s%lld.%03lld.%03lld", m < 10 ? "   " : " ",
                  negative ? "-" : "", static_cast<long long>(m), static_cast<long long>(k),
                  static_cast<long long>(h));
    return buf;
}

}  // namespace tarvik

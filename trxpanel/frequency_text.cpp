#include "trxpanel/frequency_text.h"

#include <cstdio>
#include <cstdlib>

namespace tarvik {

bool parseFrequencyText(const std::string& text, int64_t& hz)
{
    if (text.empty() || text.size() > 16 || text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    const size_t first = text.find('.');
    auto digits = [](const std::string& s, int64_t& v) {
        if (s.empty()) return false;
        v = 0;
        for (char c : s) v = v * 10 + (c - '0');
        return true;
    };
    if (first == std::string::npos) return text.size() <= 10 && digits(text, hz);
    int64_t mhz = 0;
    if (first == 0 || first > 2 || !digits(text.substr(0, first), mhz)) return false;
    std::string rest = text.substr(first + 1);
    const size_t second = rest.find('.');
    if (second != std::string::npos) {
        // The display's form: exactly three kHz digits and three Hz digits.
        if (second != 3 || rest.size() != 7 || rest.find('.', second + 1) != std::string::npos) return false;
        rest.erase(second, 1);
    }
    if (rest.empty() || rest.size() > 6) return false;
    int64_t frac = 0;
    digits(rest, frac);
    for (size_t i = rest.size(); i < 6; ++i) frac *= 10;
    hz = mhz * 1000000 + frac;
    return true;
}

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

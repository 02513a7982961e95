/*
 * Converts doubles to and from text with std::to_chars and std::from_chars, which ignore the
 * locale; failure shows as an empty string or false.
 */
#include "common/decimal.h"

#include <charconv>
#include <system_error>

namespace tarvik {

std::string fixedDecimal(double v, int decimals)
{
    char buf[352];  // the longest double in fixed notation with a few decimals
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    // The widest value takes 311 characters (sign, 309 digits, point), which leaves room for 41
    // decimals.
    if (ec != std::errc()) return std::string();
    return std::string(buf, end);
}

bool parseDecimal(std::string_view text, double& value, int maxDigits)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::string_view t = text.substr(b, e - b);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        // std::from_chars accepts no '+', so the sign is taken off here and applied at the end; a
        // second one, as in "-+5", fails below.
        t.remove_prefix(1);
    }
    int digits = 0, points = 0;
    for (char c : t) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && ++points == 1) continue;
        else return false;
    }
    // Leading zeros count as digits too.
    if (digits == 0 || digits > maxDigits) return false;
    double v = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || p != t.data() + t.size()) return false;
    value = negative ? -v : v;
    return true;
}

}  // namespace tarvik

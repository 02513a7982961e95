#pragma once
// How a frequency reads on the VFO displays: "M.kkk.hhh", padded so that the MHz
// digits line up in the fixed-width display (three spaces before one MHz digit, one
// before two).
#include <cstdint>
#include <string>

namespace tarvik {

std::string frequencyText(int32_t hz);

// A frequency as a user types it: whole hertz ("7074000"), megahertz with a point as
// the panel's keyboard entry takes them ("7.074", up to six decimals), or the display's
// own form ("7.074.000"). "." whatever the locale. False for anything else.
bool parseFrequencyText(const std::string& text, int64_t& hz);

}  // namespace tarvik

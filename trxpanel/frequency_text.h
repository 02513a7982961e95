#pragma once
// How a frequency reads on the VFO displays: "M.kkk.hhh", padded so that the MHz
// digits line up in the fixed-width display (three spaces before one MHz digit, one
// before two).
#include <cstdint>
#include <string>

namespace tarvik {

std::string frequencyText(int32_t hz);

}  // namespace tarvik

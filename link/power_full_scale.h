#pragma once
// The three labels of a power meter's scale for a full scale read with "$$$SWR_F".
// The DSP panel and the DDS panel show the same scales.
#include <array>
#include <cstdint>
#include <string>

namespace tarvik {

// 75, 150, 300 and 750 have their own labels; anything else reads "50", "100", "150".
std::array<std::string, 3> powerFullScaleLabels(uint16_t fullScale);

}  // namespace tarvik

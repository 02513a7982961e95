/*
 * Picks labels at one, two and three thirds of full scale, counting fs in tenths: 75 gives 7.5.
 */
#include "link/power_full_scale.h"

namespace tarvik {

std::array<std::string, 3> powerFullScaleLabels(uint16_t fs)
{
    switch (fs) {
    case 75: return {"2.5", "5.0", "7.5"};
    case 150: return {"5", "10", "15"};
    case 300: return {"10", "20", "30"};
    case 750: return {"25", "50", "75"};
    default: return {"50", "100", "150"};
    }
}

}  // namespace tarvik

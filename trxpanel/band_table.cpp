/*
 * Looks wavelengths up in a fixed table; the label builds on that lookup, turning its 0 into "--".
 */
#include "trxpanel/band_table.h"

namespace tarvik {

int bandMetres(int index)
{
    static constexpr int metres[BandCount] = {160, 80, 60, 40, 30, 20, 17, 15, 12, 10};
    return index >= 0 && index < BandCount ? metres[index] : 0;
}

std::string bandText(int index)
{
    const int m = bandMetres(index);
    return m == 0 ? std::string("--") : std::to_string(m) + "m";
}

}  // namespace tarvik

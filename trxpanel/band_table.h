#pragma once
// Band index (as the controller numbers the bands) to the band in metres.
#include <cstdint>
#include <string>

namespace tarvik {

constexpr int BandCount = 10;
// Metres of band index i, 0 when the index is not a band.
int bandMetres(int index);
// The band label ("20m"); an index the table does not know shows "--".
std::string bandText(int index);

}  // namespace tarvik

/*
 * Converts signal levels and power readings into lit-segment counts, clamped to 0..MeterSegments
 * so that an out-of-range reading cannot overrun the bar.
 */
#include "core/meter_scale.h"

#include <algorithm>

namespace tarvik {

int smeterSegments(int levelDb)
{
    const int l = std::max(levelDb, 0);
    // 64 dB gives 18 + 10 / 5 = 20 segments; the bar is full from 119 dB.
    const int n = std::min(l, 54) / 3 + (l > 54 ? (l - 54) / 5 : 0);
    return std::clamp(n, 0, MeterSegments);
}

// Needs six readable bytes, low byte first: 0x78 0x05 is 1400.
PowerReading PowerReading::decode(const uint8_t* b)
{
    auto le16 = [&](int i) { return static_cast<uint16_t>(b[i] | (b[i + 1] << 8)); };
    return {le16(0), le16(2), le16(4)};
}

PowerBars powerBars(const PowerReading& r, uint16_t fsFwd, uint16_t fsRef)
{
    auto bar = [](int v) { return std::clamp(v, 0, MeterSegments); };
    PowerBars b;
    b.Forward = fsFwd == 0 ? 0 : bar(int(r.Forward) * 30 / fsFwd);
    b.Reflected = fsRef == 0 ? 0 : bar(int(r.Reflected) * 30 / fsRef);
    // Signed: an SWR below 1.00:1 must leave the bar empty, not wrap.
    b.Swr = bar((int(r.Swr) * 30 - 3000) / 300);
    return b;
}

}  // namespace tarvik

/*
 * Turns raw meter readings into lit segment counts and scale labels, clamping each count to
 * 0..MeterSegments so that an extreme reading cannot overrun its bar.
 */
#include "trxpanel/meter_scale.h"

#include <algorithm>

namespace tarvik {

int smeterSegments(int levelDb)
{
    const int l = std::max(levelDb, 0);
    // 3 dB a segment up to 54, then 5 dB: 64 gives 18 + 2 = 20.
    const int n = std::min(l, 54) / 3 + (l > 54 ? (l - 54) / 5 : 0);
    return std::clamp(n, 0, MeterSegments);
}

PowerReading PowerReading::decode(const uint8_t* b)
{
    // Low byte first; the three values need six readable bytes at b.
    auto le16 = [&](int i) { return static_cast<uint16_t>(b[i] | (b[i + 1] << 8)); };
    return {le16(0), le16(2), le16(4)};
}

PowerBars powerBars(const PowerReading& r, uint16_t fsFwd, uint16_t fsRef)
{
    auto bar = [](int v) { return std::clamp(v, 0, MeterSegments); };
    PowerBars b;
    // A zero full scale leaves the bar empty instead of dividing by zero.
    b.Forward = fsFwd == 0 ? 0 : bar(int(r.Forward) * 30 / fsFwd);
    b.Reflected = fsRef == 0 ? 0 : bar(int(r.Reflected) * 30 / fsRef);
    // Signed: an SWR below 1.00:1 must leave the bar empty, not wrap.
    b.Swr = bar((int(r.Swr) * 30 - 3000) / 300);
    return b;
}

std::array<std::string, 3> fullScaleLabels(uint16_t fs)
{
    switch (fs) {
    case 75: return {"2.5", "5.0", "7.5"};
    case 150: return {"5", "10", "15"};
    case 300: return {"10", "20", "30"};
    case 750: return {"25", "50", "75"};
    // Also taken for an unlisted full scale, zero included.
    default: return {"50", "100", "150"};
    }
}

}  // namespace tarvik

#pragma once
// Meter scaling of the transceiver panel: the S-meter from the signal level, the
// power bars from "$$$SWR_S" against the full scales of "$$$SWR_F", and the labels
// of the power scales.
#include <array>
#include <cstdint>
#include <string>

#include "link/power_full_scale.h"

namespace tarvik {

constexpr int MeterSegments = 31;

// 3 dB a segment up to S9 (54 dB, 18 segments), 5 dB a segment above; 0..31.
int smeterSegments(int levelDb);

// Full scales when "$$$SWR_F" cannot be read (tenths of a watt).
constexpr uint16_t DdsFallbackFullScaleFwd = 1400;
constexpr uint16_t DdsFallbackFullScaleRef = 200;

struct PowerReading {
    uint16_t Forward = 0;    // tenths of a watt
    uint16_t Reflected = 0;  // tenths of a watt
    uint16_t Swr = 0;        // SWR times 100
    static PowerReading decode(const uint8_t* b6);
};

struct PowerBars {
    int Forward = 0, Reflected = 0, Swr = 0;
};
// A full scale of 0 (a controller that was never calibrated) lights nothing rather
// than dividing by it.
PowerBars powerBars(const PowerReading& r, uint16_t fullScaleFwd, uint16_t fullScaleRef);


}  // namespace tarvik

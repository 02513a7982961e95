#pragma once
// The DSP telemetry block and the meter rules: test-point levels in dB, the S-meter
// text and bar, the receiver's gain distribution, power and SWR bars, and the frame
// search of the serial route.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "link/power_full_scale.h"

namespace tarvik {

constexpr int DspTelemetrySize = 30;
constexpr int DspTelemetryFrameSize = 24;
constexpr int Ad603Entries = 42;
constexpr int PowerSegments = 31;
constexpr int GainPositions = 123;

struct DspTelemetryBlock {
    std::array<uint8_t, DspTelemetrySize> b{};

    // Test point 1..8 (big-endian, 32768 is full scale).
    uint16_t testPoint(int tp) const;
    bool transmitting() const { return (b[4] & 0x80) != 0; }
    bool hang() const { return (b[4] & 0x40) != 0; }
    uint8_t ad603Raw() const { return b[4] & 0x3F; }
    uint8_t smeterDb() const { return b[19]; }
    bool spike() const { return b[20] == 1; }
    int adcSteps() const { return b[21] >> 4; }
    uint16_t barPattern() const { return uint16_t(((b[21] & 0x0F) << 8) | b[22]); }
    uint8_t gainByte() const { return b[23]; }
    uint16_t forward() const { return uint16_t(b[24] | (b[25] << 8)); }
    uint16_t reflected() const { return uint16_t(b[26] | (b[27] << 8)); }
    uint16_t swr() const { return uint16_t(b[28] | (b[29] << 8)); }
};

// Offset of test point tp's high byte in the block.
int testPointOffset(int tp);
// Name of meter row 1..8 while receiving or transmitting.
const char* testPointName(int row, bool transmitting);

// 90 minus the level below full scale, rounded half to even; 0 for 0.
uint8_t levelDb(uint16_t v);
// Four upper-case hex digits, and the level as a fraction of full scale ("0.50").
std::string hexText(uint16_t v);
std::string percentText(uint16_t v);

// "30dB/S0  =  S5", "75dB/S0  =  S9+20dB".
std::string SmeterText(int n);
// Significant bits of the 12-bit bar pattern.
int smeterBars(uint16_t pattern);

struct GainFigures {
    int dac = 0;       // 63 - control value
    int ad603 = 0;     // dB from the calibration table
    int adc = 0;       // dB
    int agc = 0;       // dB, 0..72
    int total = 0;
    int headroom = 0;  // 123 - total, negative when over
    int vogad = 0;     // transmitting: VOGAD gain, signed
};
GainFigures computeGain(const DspTelemetryBlock& t, const std::array<uint8_t, Ad603Entries>& table);

// Run of the gain bar: count segments of one colour from a start position (1-based).
struct GainRun {
    int start;
    int count;
};
struct GainBarLayout {
    GainRun ad603, adc, agc, headroom;
};
GainBarLayout gainBarLayout(int ad603, int adc, int agc);

struct PowerBars {
    int forward = 0;
    int reflected = 0;
    int swr = 0;
};
// While transmitting; a full scale of 0 leaves its bar empty rather than dividing.
PowerBars powerBars(const DspTelemetryBlock& t, uint16_t fullScaleFwd, uint16_t fullScaleRef);

// The serial route's frame search. readByte(): one byte or -1 after its own timeout;
// nowMs(): the clock. Gives up after budgetMs or maxBytes bytes without a frame, so a
// silent or chattering DSP cannot hold the caller. Fills dst[0..23] on success.
struct FrameSearchLimits {
    int budgetMs = 300;
    int maxBytes = 256;
};
bool readTelemetryFrame(const std::function<int()>& readByte,
                        const std::function<int64_t()>& nowMs, uint8_t* dst,
                        FrameSearchLimits limits = {});

}  // namespace tarvik

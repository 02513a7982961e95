/*
 * Turns a raw telemetry block into the figures and bar lengths the meters show. The functions hold
 * no state: readTelemetryFrame cuts a frame out of the serial byte stream, DspTelemetryBlock picks
 * words out of the bytes, and computeGain and powerBars look first at the transmit bit and then
 * derive their figures. gainBarLayout places the three gains end to end.
 */
#include "dsppanel/dsp_telemetry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/decimal.h"

namespace tarvik {

int testPointOffset(int tp)
{
    // Entry 0 is a filler so that tp indexes directly. A tp outside 1..8 falls back to offset 2,
    // the one of test point 1, so the read stays inside the block.
    static constexpr int offsets[9] = {0, 2, 17, 7, 9, 13, 15, 11, 5};
    return tp >= 1 && tp <= 8 ? offsets[tp] : 2;
}

uint16_t DspTelemetryBlock::testPoint(int tp) const
{
    const int o = testPointOffset(tp);
    return uint16_t((b[size_t(o)] << 8) | b[size_t(o + 1)]);
}

const char* testPointName(int row, bool tx)
{
    static const char* const rx[8] = {"Rx input",          "Noise blank",     "After filter",
                                      "After AGC",         "Auto notch output", "Noise reduction",
                                      "Before AF gain",    "Rx AF out"};
    static const char* const txn[8] = {"Mic input",        "After decimation", "After noise gate",
                                       "After filter",     "After VOGAD",    "After compression",
                                       "Tx monitor out",   "Tx IF out"};
    if (row < 1 || row > 8) return "";
    return tx ? txn[row - 1] : rx[row - 1];
}

namespace {
// Round to nearest, halves to even, whatever rounding mode the process runs in.
long roundEven(double x)
{
    const double f = std::floor(x);
    const double d = x - f;
    long r = long(f);
    // 2.5 gives 2 and 3.5 gives 4; starting from floor keeps it right below zero too, where -0.5
    // gives 0.
    if (d > 0.5 || (d == 0.5 && (r % 2 != 0))) ++r;
    return r;
}
}  // namespace

uint8_t levelDb(uint16_t v)
{
    if (v == 0) return 0;
    // Full scale, 32768, gives 90; half of it, 16384, lies 6.02 dB lower and gives 84.
    const long below = roundEven(8.685889638 * std::log(32768.0 / v));
    return uint8_t(90 - below);  // 8-bit, as the DSP's own meters compute it
}

std::string hexText(uint16_t v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", unsigned(v));
    return buf;
}

std::string percentText(uint16_t v)
{
    return fixedDecimal(v / 32768.0, 2);
}

std::string SmeterText(int n)
{
    const int s = std::min(n, 59) / 6;
    // 54 to 63 read as plain S9; the first addition comes at 64, where (64 - 54) / 10 gives +10dB.
    const int over = n >= 60 ? ((n - 54) / 10) * 10 : 0;
    std::string t = std::to_string(n) + "dB/S0  =  S" + std::to_string(s);
    if (over != 0) t += "+" + std::to_string(over) + "dB";
    return t;
}

int smeterBars(uint16_t pattern)
{
    int n = 0;
    // Finds the place of the highest set bit, not the number of set bits: 0x008 gives 4.
    for (uint16_t p = pattern & 0x0FFF; p != 0; p >>= 1) ++n;
    return n;
}

GainFigures computeGain(const DspTelemetryBlock& t, const std::array<uint8_t, Ad603Entries>& table)
{
    GainFigures g;
    if (t.transmitting()) {
        g.vogad = int(t.gainByte()) - 64;
        return g;
    }
    const int raw = t.ad603Raw();
    g.dac = 63 - raw;
    g.ad603 = 0;
    // Takes the first entry not below raw, so the table must rise with its index; that index is
    // the gain in dB. With no such entry the gain stays 0.
    for (int i = 0; i < Ad603Entries; ++i)
        if (table[size_t(i)] >= raw) {
            g.ad603 = i;
            break;
        }
    g.adc = int(roundEven(1.5 * t.adcSteps()));
    g.agc = std::clamp(int(t.gainByte()) - 28, 0, 72);
    g.total = g.adc + g.ad603 + g.agc;
    g.headroom = GainPositions - g.total;
    return g;
}

GainBarLayout gainBarLayout(int ad603, int adc, int agc)
{
    GainBarLayout l;
    int p = 1;
    l.ad603 = {p, std::max(ad603, 0)};
    p += l.ad603.count;
    l.adc = {p, std::max(adc, 0)};
    p += l.adc.count;
    l.agc = {p, std::max(agc, 0)};
    p += l.agc.count;
    // Gains of 20, 6 and 30 start at 1, 21 and 27; the headroom then starts at 57 with 67
    // segments, which fills the 123 positions.
    l.headroom = {p, std::max(GainPositions - p + 1, 0)};
    return l;
}

PowerBars powerBars(const DspTelemetryBlock& t, uint16_t fsFwd, uint16_t fsRef)
{
    PowerBars p;
    if (!t.transmitting()) return p;
    auto clampBar = [](long v) { return int(std::clamp<long>(v, 0, PowerSegments)); };
    p.forward = fsFwd == 0 ? 0 : clampBar(long(t.forward()) * 30 / fsFwd);
    p.reflected = fsRef == 0 ? 0 : clampBar(long(t.reflected()) * 30 / fsRef);
    // The word counts hundredths: 100 lights nothing, 200 lights 10 segments and 400 lights 30.
    p.swr = clampBar((long(t.swr()) - 100) * 30 / 300);
    return p;
}

bool readTelemetryFrame(const std::function<int()>& readByte,
                        const std::function<int64_t()>& nowMs, uint8_t* dst,
                        FrameSearchLimits limits)
{
    const int64_t start = nowMs();
    int seen = 0;
    for (;;) {
        // Both limits bound the hunt for the first marker byte; after it, a missing byte ends the
        // read through readByte's -1.
        if (seen >= limits.maxBytes || nowMs() - start > limits.budgetMs) return false;
        const int c = readByte();
        if (c < 0) return false;  // the port's own timeout: the DSP is silent
        ++seen;
        if (c == 0x7E) break;
    }
    const int second = readByte();
    if (second != 0x7E) return false;
    // A frame cut short leaves the caller's block as it was.
    std::array<uint8_t, DspTelemetryFrameSize> f{};
    f[0] = 0x7E;
    f[1] = 0x7E;
    for (size_t i = 2; i < f.size(); ++i) {
        const int c = readByte();
        if (c < 0) return false;
        f[i] = uint8_t(c);
    }
    std::copy(f.begin(), f.end(), dst);
    return true;
}

}  // namespace tarvik

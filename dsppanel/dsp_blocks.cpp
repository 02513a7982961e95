/*
 * Holds the fixed rules between controller bytes and panel text: which parameter a grid row shows,
 * how a raw byte is scaled for display, and how an edited number becomes a byte again. The
 * functions keep no state, so a result depends on the arguments and the constant row table alone.
 * Display and editing share the scale multiplier / 100, with multiplier 100 meaning the raw value.
 */
#include "dsppanel/dsp_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/decimal.h"

namespace tarvik {

namespace {
// For rows whose user number and parameter number agree in both mode groups.
constexpr DspRow same(uint8_t n, uint8_t x = 0) { return {n, n, n, x}; }
}  // namespace

// Order matters: the position gives the row number that gridOfRow and firstRowOfGrid split into
// grids. Row 34 shows why three numbers are kept: the user sees 61, but the value is parameter 62
// in SSB and 61 in CW.
const std::array<DspRow, DspRowCount> DspRowTable = {{
    same(11), same(12), same(13),                                              // 1-3
    same(21), same(22), same(23), same(24), same(25, 1), same(26, 1),          // 4-9
    same(31), same(32), same(33), same(34), same(35, 1), same(36, 1),          // 10-15
    same(37, 1), same(38, 1), same(39, 1),                                     // 16-18
    same(41), same(42), same(43), same(44), same(45), same(46), same(47),      // 19-25
    same(51), same(52), same(53), same(54), same(55), same(56), same(57),      // 26-32
    same(58),                                                                  // 33
    {61, 62, 61, 0}, {62, 63, 64, 0}, {63, 65, 66, 0}, {64, 67, 67, 0},        // 34-37
    {65, 68, 68, 0},                                                           // 38
    same(71),                                                                  // 39
    {72, 72, 73, 0}, {73, 74, 74, 0}, {74, 75, 75, 0}, {75, 76, 76, 0},        // 40-43
    {76, 77, 77, 0}, {77, 78, 78, 1}, {78, 79, 79, 1},                         // 44-46
    same(81), same(82), same(83), same(84), same(85), same(86, 1),             // 47-52
    {91, 91, 93, 0}, {92, 92, 94, 0}, {93, 95, 95, 0},                         // 53-55
}};

int gridOfRow(int r) { return r <= 19 ? 0 : (r <= 38 ? 1 : 2); }
int firstRowOfGrid(int grid) { return grid == 0 ? 1 : (grid == 1 ? 20 : 39); }
int rowCountOfGrid(int grid) { return grid == 2 ? 17 : 19; }

uint8_t paramNoOf(const DspRow& row, int paramColumn)
{
    switch (paramColumn) {
    case 1: return row.ssbParam;
    case 2: return row.cwParam;
    default: return row.userNo;
    }
}

// Fills entries 11 to 100 and leaves 0 to 10 as they were; block90 must hold 90 bytes.
void storeSetValues(DspSetValues& values, const uint8_t* block90)
{
    for (int i = 0; i < DspSetValuesSize; ++i) values[size_t(11 + i)] = block90[i];
}

DspControlFrame makeControlFrame(uint8_t index, uint8_t value)
{
    return {0x7E, index, value, 0x7E, 0x7E};
}

// Checks markers by position, so an index or value of 0x7E is still accepted. On false, index and
// value are left untouched.
bool parseControlFrame(const uint8_t* f, uint8_t& index, uint8_t& value)
{
    if (f[0] != 0x7E || f[3] != 0x7E || f[4] != 0x7E) return false;
    index = f[1];
    value = f[2];
    return true;
}

std::string displayValue(int multiplier, int value)
{
    if (multiplier == 100) return std::to_string(value);
    const double x = multiplier * value / 100.0;
    // Three significant digits first, then two decimals.
    double rounded = x;
    // log10 of zero is undefined, hence the test. Multiplier 75 and value 17 give 12.75: two
    // digits before the point, scale 10, rounded to 12.8 and shown as "12.80".
    if (x != 0) {
        const int digits = int(std::floor(std::log10(std::fabs(x)))) + 1;
        const double scale = std::pow(10.0, 3 - digits);
        rounded = std::round(x * scale) / scale;
    }
    return fixedDecimal(rounded, 2);
}

bool isLockedParam(int n)
{
    return (n >= 15 && n <= 19) || (n >= 26 && n <= 29) || n == 77 || n == 78 || n == 86;
}

int effectiveMultiplier(int multiplier) { return multiplier == 0 ? 100 : multiplier; }

ValueEditorSetup editorSetup(int multiplier, int minValue, int maxValue, int value, int paramNo,
                             bool lockXparams)
{
    ValueEditorSetup s;
    const int m = effectiveMultiplier(multiplier);
    // A locked parameter returns early with the editor disabled and its range and value still at
    // zero, so callers should look at enabled first.
    if (lockXparams && isLockedParam(paramNo)) {
        s.enabled = false;
        return s;
    }
    if (m == 100) {
        s.decimals = 0;
        s.step = 1;
    } else {
        s.decimals = 2;
        s.step = m / 100.0;
    }
    // Limits and value are scaled alike: multiplier 50 with a raw maximum of 40 and a value of 7
    // gives 20.00 and 3.50, in steps of 0.50.
    s.maximum = m * maxValue / 100.0;
    s.minimum = m * minValue / 100.0;
    s.value = m * value / 100.0;
    return s;
}

uint8_t rawFromEdit(double shown, double multiplier)
{
    const double m = multiplier == 0 ? 100 : multiplier;
    // The small addition guards floor against binary fractions: 0.29 with multiplier 1 computes as
    // just under 29 and would otherwise become 28.
    const double raw = std::floor(shown * 100.0 / m + 0.001);
    return uint8_t(std::clamp(raw, 0.0, 255.0));
}

std::string encoderText(int encoder)
{
    if (encoder <= 0) return "";
    if (encoder == 9) return "A";
    if (encoder == 10) return "B";
    return std::to_string(encoder);
}

}  // namespace tarvik

#pragma once
// The DSP panel's wire blocks and the fixed rules that turn them into what the panel
// shows: the grid row layout, the 113-byte status block, the 90 stored set values,
// the 5-byte control frame of the serial route, and the value display of a row.
#include <array>
#include <cstdint>
#include <string>

namespace tarvik {

constexpr int DspStatusSize = 113;
constexpr int DspSetValuesSize = 90;
constexpr int DspRowCount = 55;

// One grid row: user number, parameter number in SSB modes and in CW modes, and the
// extended-parameter flag (shown red).
struct DspRow {
    uint8_t userNo;
    uint8_t ssbParam;
    uint8_t cwParam;
    uint8_t xparam;
};
// Row r (1..55) is DspRowTable[r - 1].
extern const std::array<DspRow, DspRowCount> DspRowTable;

// Grid of row r: 0 left (1..19), 1 middle (20..38), 2 right (39..55).
int gridOfRow(int r);
int firstRowOfGrid(int grid);
int rowCountOfGrid(int grid);
// Column 1 SSB, 2 CW; 0 (before the first status) takes the user number.
uint8_t paramNoOf(const DspRow& row, int paramColumn);

// The status block as the controller sends it; byte n holds parameter n for 11..100.
struct DspStatus {
    std::array<uint8_t, DspStatusSize> b{};
    bool metersBlue() const { return b[0] == 1; }
    uint8_t mode() const { return b[2]; }
    uint8_t filterWidth() const { return b[6]; }
    uint8_t qroQrp() const { return b[9]; }
    uint8_t colourSet() const { return b[10]; }
    bool switchOn(int index) const { return index >= 1 && index <= 10 && b[size_t(index)] != 0; }
    // 0 for numbers outside the block's parameter range.
    uint8_t param(int n) const { return n >= 1 && n <= 100 ? b[size_t(n)] : 0; }
    // Encoder k (1..10) carries this user number.
    uint8_t encoder(int k) const { return b[size_t(100 + k)]; }
};

// Stored values of the active colour set, indexed by parameter number (1..100).
using DspSetValues = std::array<uint8_t, 101>;
// The 90 bytes of "$$$DSP_G": byte 0 is parameter 11.
void storeSetValues(DspSetValues& values, const uint8_t* block90);

// Switch write indexes shared by "$$$DSP_Q" and the control frame.
enum DspSwitch : uint8_t {
    SwDenoiser = 1,
    SwMode = 2,
    SwNoiseBlank = 3,
    SwAutoNotch = 4,
    SwManualNotch = 5,
    SwWidthSpot = 6,
    SwVoxQsk = 7,
    SwSpeechComp = 9,
};

// "~", index, value, "~", "~".
using DspControlFrame = std::array<uint8_t, 5>;
DspControlFrame makeControlFrame(uint8_t index, uint8_t value);
// Decodes one frame; false when the markers are not where they belong.
bool parseControlFrame(const uint8_t* five, uint8_t& index, uint8_t& value);

// The value column's text: the raw value for multiplier 100, else the scaled value
// with two decimals, rounded to three significant digits (50 and 7 show "3.50").
std::string displayValue(int multiplier, int value);

// Parameters the "Lock xparams" box keeps from being edited. The panel's own list:
// it is not the extended-parameter set and not the row's xparam flag.
bool isLockedParam(int paramNo);

// The value editor of a row.
struct ValueEditorSetup {
    bool enabled = true;
    int decimals = 0;
    double step = 1;
    double minimum = 0;
    double maximum = 0;
    double value = 0;
};
// A multiplier of 0 would make every edit divide by zero; it is edited as 100.
int effectiveMultiplier(int multiplier);
ValueEditorSetup editorSetup(int multiplier, int minValue, int maxValue, int value, int paramNo,
                             bool lockXparams);
// The raw byte an edited display value stands for (3.5 with multiplier 50 is 7),
// limited to a byte.
uint8_t rawFromEdit(double shown, double multiplier);

// Encoder column text: "" for 0, "1".."8", "A" for 9, "B" for 10.
std::string encoderText(int encoder);

}  // namespace tarvik

#pragma once
// The controller's 96-byte hardware block ("$$$CFG_R" / "$$$CFG_W"): which front-panel
// hardware is fitted. The block is kept exactly as read; Save changes only the bytes
// the window edits, so reserved bytes and text bytes after a NUL go back untouched.
//
//   off  len  field                 shown in
//     0    1  Display               RzCombo_Display (item index)
//     1    1  Keypad                RzCombo_Keypad
//     2    1  TuningEncoder         RzCombo_TuningEncoder
//     3    1  TouchPanel            RzCombo_TouchPanel
//     4    1  ClockMultiplier       0 = none, else 4..20
//     5    1  ClockMultiplierCheck  ClockMultiplier XOR 0xFF
//     6    1  Flags                 bit 0 PWM meter, bit 3 nine BPFs
//     7    1  Eeprom                RzCombo_Eeprom (EEMEM partition 0..3)
//     8   11  Callsign              at most 10 characters + NUL
//    19   29  WelcomeText1          at most 28 characters + NUL
//    48   29  WelcomeText2          at most 28 characters + NUL
//    77    1  MultipleDisplay       RzCombo_MultipleDisplay
//    78    1  MenuEncoder           RzCombo_MenuEncoder
//    79    1  KeyMatrix             RzCombo_KeyMatrix
//    80    1  RTC                   bits 0..3 RzCombo_RTC, bits 4..7 kept as read
//    81   15  reserved
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

struct HardwareSettings {
    static constexpr size_t Size = 96;
    static constexpr size_t Display = 0, Keypad = 1, TuningEncoder = 2, TouchPanel = 3,
                            ClockMultiplier = 4, ClockMultiplierCheck = 5, Flags = 6, Eeprom = 7,
                            Callsign = 8, WelcomeText1 = 19, WelcomeText2 = 48,
                            MultipleDisplay = 77, MenuEncoder = 78, KeyMatrix = 79, RTC = 80;
    static constexpr size_t CallsignField = 11, WelcomeField = 29;
    static constexpr size_t CallsignMax = 10, WelcomeMax = 28;
    static constexpr uint8_t FlagPwmMeter = 0x01, FlagNineBpfs = 0x08;
    static constexpr int MultiplierMin = 4, MultiplierMax = 20;

    std::array<uint8_t, Size> bytes{};
};

// One list of the window: the byte it stores its item index in, and its items.
struct HardwareList {
    const char* field;    // the block's field name, also the tarvik-cli name
    const char* control;  // the window's combo box
    const char* caption;
    size_t offset;
    std::vector<const char*> items;
};
// The nine lists in the window's order.
const std::vector<HardwareList>& hardwareLists();
const HardwareList* findHardwareList(const std::string& field);

// What the window shows for a block.
struct HardwareView {
    // Item index per list of hardwareLists(), -1 when the stored index is beyond it.
    std::vector<int> listIndex;
    bool useMultiplier = false;
    int multiplier = HardwareSettings::MultiplierMin;  // 4 while unused
    bool pwmMeter = false;
    bool nineBpfs = false;
    std::string callsign, welcome1, welcome2;

    static HardwareView from(const HardwareSettings& s);
    int list(const char* field) const;
    void setList(const char* field, int index);
};

// The touch-panel list belongs to the two 320x240 panels only.
bool touchPanelVisible(int displayIndex);
// The pair is valid and in 4..20; anything else means no multiplier.
int validMultiplier(uint8_t value, uint8_t check);

// Save: the controls stored into the block as read. A list showing no selection keeps
// the byte read; Flags keeps every bit but the PWM meter's and the nine BPFs'.
HardwareSettings storeView(const HardwareSettings& read, const HardwareView& v);

// Texts of a field: up to the first NUL (the whole field when there is none), and back
// cut to max characters with a NUL after them inside the field. Latin-1 both ways.
std::string fieldText(const HardwareSettings& s, size_t offset, size_t field);
void storeFieldText(HardwareSettings& s, size_t offset, size_t max, const std::string& text);

// Text form for tarvik-cli and the notes: one "Field: value" line per field.
std::string hardwareText(const HardwareSettings& s);

}  // namespace tarvik

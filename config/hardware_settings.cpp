/*
 * Translates between the raw 96-byte hardware block and the values the window and the command line
 * show. A table ties each list to its byte offset and its items, and its row order is also the
 * order of HardwareView::listIndex. HardwareView::from decodes a block, and storeView puts an
 * edited view back on top of the block that was read. Bytes and bits that no control covers
 * therefore survive a read, edit and save.
 */
#include "config/hardware_settings.h"

#include <QString>
#include <algorithm>

namespace tarvik {

const std::vector<HardwareList>& hardwareLists()
{
    using H = HardwareSettings;
    // Built on the first call and kept until the program ends, so references and pointers into it
    // stay valid. An item's position is the value stored in the block: inserting one in the middle
    // would change the meaning of settings already saved. Row order is free of the offsets; the
    // second row, for instance, stores at 77. The blank last TouchPanel item makes a stored 5 a
    // valid selection.
    static const std::vector<HardwareList> lists = {
        {"Display", "RzCombo_Display", "Display panel selection", H::Display,
         {"NT3881/HD44780 character display 40x2", "NT3881/HD44780 character display 20x4",
          "S1D13700 mono graphics panel 320x240  8080", "S1D13700 mono graphics panel 320x240  6800",
          "480x272 TFT colour display (I2C interface)",
          "KS0108 128x64 mono graphics display CS1 & CS2 high",
          "KS0108 128x64 mono graphics display CS1 & CS2 low"}},
        {"MultipleDisplay", "RzCombo_MultipleDisplay", "Multiple display", H::MultipleDisplay,
         {"- no dual display", "Main display + char 40x2", "Main display + char 20x4",
          "Main display + EATFT colour", "Main display + char 40x2 + EATFT colour",
          "Main display + char 20x4 + EATFT colour"}},
        {"TouchPanel", "RzCombo_TouchPanel", "320x240 display touch panel & button label selection",
         H::TouchPanel,
         {"No touch panel & no button labels", "No touch panel & 8 button labels (right side)",
          "No touch panel & 7 button labels (bottom)",
          "No touch panel & 15 button labels (right side and bottom)",
          "Touch panel installed (15 buttons)", ""}},
        {"Keypad", "RzCombo_Keypad", "Key pad selection", H::Keypad,
         {"16 key  4x4 hex key pad + optional 9 other buttons",
          "18 button Quelta-Brenvale keypad + optional 8 other buttons  ",
          "25 button keypad with on 320x240 S1D13700 motherboard",
          "18 button keypad - no display nor stacks (but soft keys C,M & N)",
          "User defined keypad - modify taKeys"}},
        {"KeyMatrix", "RzCombo_KeyMatrix", "Key matrix dimensions", H::KeyMatrix,
         {"5 x 5", "5 x 6", "5 x 7", "6 x 5", "6 x 6", "6 x 7", "7 x 5", "7 x 6", "7 x 7", "8 x 5",
          "8 x 6", "8 x 7"}},
        {"TuningEncoder", "RzCombo_TuningEncoder", "Tuning encoder selection", H::TuningEncoder,
         {"quad/phase   &  Vantu home brew - clock and direction", "quad/phase reversed "}},
        {"MenuEncoder", "RzCombo_MenuEncoder", "Menu encoder selection", H::MenuEncoder,
         {"standard direction", "reverse direction"}},
        {"Eeprom", "RzCombo_Eeprom", "Internal eeprom start address", H::Eeprom,
         {"1k block starting at  hex 0000 (default)", "1k block starting at  hex 0400",
          "1k block starting at  hex 0800", "1k block starting at  hex 0C00"}},
        {"RTC", "RzCombo_RTC", "Real Time Clock", H::RTC,
         {" no RTC  ", "ISL12220", "PCF8563 / RTC-8564", "DS3231 / DS3232"}},
    };
    return lists;
}

const HardwareList* findHardwareList(const std::string& field)
{
    for (const HardwareList& l : hardwareLists())
        if (field == l.field) return &l;
    return nullptr;
}

namespace {
// The stored item index of a list: the RTC keeps its index in the low nibble.
int storedIndex(const HardwareSettings& s, const HardwareList& l)
{
    const uint8_t b = s.bytes[l.offset];
    // A stored RTC byte of 0x53 gives index 3; the high nibble is not part of the selection.
    return l.offset == HardwareSettings::RTC ? (b & 0x0F) : b;
}

size_t listPos(const char* field)
{
    const auto& lists = hardwareLists();
    for (size_t i = 0; i < lists.size(); ++i)
        if (std::string(field) == lists[i].field) return i;
    // An unknown name gives the table size, which callers reject by comparing with
    // listIndex.size(). That comparison also covers a view whose listIndex is still empty.
    return lists.size();
}
}  // namespace

int validMultiplier(uint8_t value, uint8_t check)
{
    // Value 10 (0x0A) needs check 0xF5, as the two XOR to 0xFF. The pair 0 and 0xFF passes this
    // test but falls to the range test, so "no multiplier" and a damaged pair both return 0.
    if ((value ^ check) != 0xFF) return 0;
    if (value < HardwareSettings::MultiplierMin || value > HardwareSettings::MultiplierMax) return 0;
    return value;
}

// Indices 2 and 3 are the two S1D13700 rows of the Display list. No selection (-1) hides the list
// too.
bool touchPanelVisible(int displayIndex) { return displayIndex == 2 || displayIndex == 3; }

std::string fieldText(const HardwareSettings& s, size_t offset, size_t field)
{
    // The length is bounded by field, so text without a NUL cannot run on into the next field.
    const char* p = reinterpret_cast<const char*>(s.bytes.data() + offset);
    size_t n = 0;
    while (n < field && p[n] != 0) ++n;
    return QString::fromLatin1(p, qsizetype(n)).toStdString();
}

void storeFieldText(HardwareSettings& s, size_t offset, size_t max, const std::string& text)
{
    // Cutting happens before the conversion, and Latin-1 gives one byte per QString unit, so at
    // most max bytes result. A full callsign of 10 fills offsets 8 to 17 and its NUL goes to 18,
    // just before WelcomeText1 at 19. Callers must pass a max below the field size.
    const QByteArray b = QString::fromStdString(text).left(qsizetype(max)).toLatin1();
    std::copy(b.begin(), b.end(), s.bytes.begin() + long(offset));
    s.bytes[offset + size_t(b.size())] = 0;
}

HardwareView HardwareView::from(const HardwareSettings& s)
{
    using H = HardwareSettings;
    HardwareView v;
    for (const HardwareList& l : hardwareLists()) {
        const int i = storedIndex(s, l);
        // KeyMatrix has 12 items: a stored 11 selects "8 x 7", while 12 or an erased 0xFF becomes
        // -1.
        v.listIndex.push_back(i < int(l.items.size()) ? i : -1);
    }
    const int m = validMultiplier(s.bytes[H::ClockMultiplier], s.bytes[H::ClockMultiplierCheck]);
    v.useMultiplier = m != 0;
    v.multiplier = m != 0 ? m : H::MultiplierMin;
    v.pwmMeter = (s.bytes[H::Flags] & H::FlagPwmMeter) != 0;
    v.nineBpfs = (s.bytes[H::Flags] & H::FlagNineBpfs) != 0;
    v.callsign = fieldText(s, H::Callsign, H::CallsignField);
    v.welcome1 = fieldText(s, H::WelcomeText1, H::WelcomeField);
    v.welcome2 = fieldText(s, H::WelcomeText2, H::WelcomeField);
    return v;
}

int HardwareView::list(const char* field) const
{
    const size_t i = listPos(field);
    return i < listIndex.size() ? listIndex[i] : -1;
}

void HardwareView::setList(const char* field, int index)
{
    const size_t i = listPos(field);
    if (i < listIndex.size()) listIndex[i] = index;
}

HardwareSettings storeView(const HardwareSettings& read, const HardwareView& v)
{
    using H = HardwareSettings;
    // Starting from the block as read is what preserves the reserved bytes and the unedited bits.
    HardwareSettings s = read;
    const auto& lists = hardwareLists();
    // Both bounds are needed: a view with an empty or short listIndex leaves the remaining list
    // bytes alone.
    for (size_t i = 0; i < lists.size() && i < v.listIndex.size(); ++i) {
        const int idx = v.listIndex[i];
        if (idx < 0) continue;  // no selection: the controller keeps what it had
        uint8_t& b = s.bytes[lists[i].offset];
        // With 0x53 stored and index 1 chosen, the RTC byte becomes 0x51.
        if (lists[i].offset == H::RTC)
            b = static_cast<uint8_t>((b & 0xF0) | (idx & 0x0F));
        else
            b = static_cast<uint8_t>(idx);
    }
    // The clamp keeps the stored pair acceptable to validMultiplier: 25 is saved as 20 with check
    // 0xEB. Unused is saved as 0 with check 0xFF.
    const int m = v.useMultiplier ? std::clamp(v.multiplier, H::MultiplierMin, H::MultiplierMax) : 0;
    s.bytes[H::ClockMultiplier] = static_cast<uint8_t>(m);
    s.bytes[H::ClockMultiplierCheck] = static_cast<uint8_t>(m ^ 0xFF);
    // Both edited bits are cleared first so that an unchecked box really turns its bit off. Flags
    // 0x89 becomes 0x80, and a checked PWM meter makes it 0x81.
    uint8_t flags = s.bytes[H::Flags] & ~(H::FlagPwmMeter | H::FlagNineBpfs);
    if (v.pwmMeter) flags |= H::FlagPwmMeter;
    if (v.nineBpfs) flags |= H::FlagNineBpfs;
    s.bytes[H::Flags] = flags;
    storeFieldText(s, H::Callsign, H::CallsignMax, v.callsign);
    storeFieldText(s, H::WelcomeText1, H::WelcomeMax, v.welcome1);
    storeFieldText(s, H::WelcomeText2, H::WelcomeMax, v.welcome2);
    return s;
}

std::string hardwareText(const HardwareSettings& s)
{
    const HardwareView v = HardwareView::from(s);
    std::string out;
    const auto& lists = hardwareLists();
    for (size_t i = 0; i < lists.size(); ++i) {
        out += std::string(lists[i].field) + ": ";
        const int idx = v.listIndex[i];
        // A recognised index prints like KeyMatrix: 11 "8 x 7"; otherwise the stored number is
        // printed, so an unknown setting stays visible.
        if (idx >= 0)
            out += std::to_string(idx) + " \"" + lists[i].items[size_t(idx)] + "\"";
        else
            out += "(no selection, stored " + std::to_string(storedIndex(s, lists[i])) + ")";
        // The selection is still printed because its byte stays in the block whatever the display
        // is.
        if (std::string(lists[i].field) == "TouchPanel" &&
            !touchPanelVisible(v.list("Display")))
            out += " (hidden: not a 320x240 display)";
        out += "\n";
    }
    out += "ClockMultiplier: " +
           (v.useMultiplier ? std::to_string(v.multiplier) : std::string("none")) + "\n";
    out += std::string("PwmMeter: ") + (v.pwmMeter ? "1" : "0") + "\n";
    out += std::string("NineBpfs: ") + (v.nineBpfs ? "1" : "0") + "\n";
    out += "Callsign: \"" + v.callsign + "\"\n";
    out += "WelcomeText1: \"" + v.welcome1 + "\"\n";
    out += "WelcomeText2: \"" + v.welcome2 + "\"\n";
    return out;
}

}  // namespace tarvik

#pragma once
// One slot's five values as the memories window, its files and tarvik-cli show and take
// them: the frequency in MHz, the mode, filter, front end and colour set under the DDS
// panel's names where the program knows the code, and as numbers where it does not.
//
// What the controller can hold decides what is refused: the frequency of a band or
// channel memory lies in the receiver's range, 1.8 to 54 MHz; the four codes travel
// as one byte each. A byte the program has no name for is kept as the number it is
// and marked, so a code a newer controller uses survives an edit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fm_slots.h"

namespace tarvik {

enum class SlotField { Freq, Mode, Filter, IP3, Colour };
constexpr int SlotFieldCount = 5;

// The column titles: "Frequency (MHz)", "Mode", "Filter", "IP3/NF", "Colour".
const char* slotFieldTitle(SlotField f);

constexpr int32_t TunedLowHz = 1'800'000;
constexpr int32_t TunedHighHz = 54'000'000;

struct ValueCheck {
    enum Level { Ok, Marked, Refused };
    Level level = Ok;
    std::string reason;  // empty when Ok
    static ValueCheck ok() { return {}; }
    static ValueCheck marked(std::string why) { return {Marked, std::move(why)}; }
    static ValueCheck refused(std::string why) { return {Refused, std::move(why)}; }
};

// "14.074000": the frequency in MHz with six decimals (a negative value, which no slot
// should hold, keeps its sign).
std::string mhzText(int32_t hz);
// A frequency as typed: MHz by default ("7.074", "14.074000", " 7 "), or with a unit
// ("7074 kHz", "7074000 Hz", "7.074 MHz", any case). At most 1 Hz resolution. A
// decimal comma is taken only when decimalComma is set (a semicolon-separated file).
// nullopt with the reason when it is not a frequency.
std::optional<int32_t> parseFrequency(std::string_view text, std::string* why = nullptr,
                                      bool decimalComma = false);

// A value as the window shows it: "USB", "Narrow", "Best IP3", "Green", or the number.
std::string fieldText(SlotField f, int32_t value);
// The names the program has for a field's codes, in code order of the panel's buttons.
std::vector<std::string> fieldNames(SlotField f);
// Whether the program has a name for the value.
bool fieldKnown(SlotField f, int32_t value);
// A typed value: a name (any case; "CW" and "CWR" are taken as CWH and CWL, as CHIRP
// and Hamlib call them) or a number. The frequency goes through parseFrequency.
std::optional<int32_t> parseField(SlotField f, std::string_view text, std::string* why = nullptr,
                                  bool decimalComma = false);

// Whether the controller can hold the value in a slot of this group, and why not.
ValueCheck checkField(FmGroup g, SlotField f, int32_t value);
// The worst check of the slot's five values (the first reason at that level).
ValueCheck checkSlot(FmGroup g, const FmSlot& s);

int32_t fieldOf(const FmSlot& s, SlotField f);
void setField(FmSlot& s, SlotField f, int32_t value);

// A typed cell checked for its slot: the value, or the reason it is refused. A value
// that is marked is taken (the check says why it is marked).
struct CellInput {
    std::optional<int32_t> value;
    ValueCheck check;
};
CellInput parseCell(FmGroup g, SlotField f, std::string_view text, bool decimalComma = false);

}  // namespace tarvik

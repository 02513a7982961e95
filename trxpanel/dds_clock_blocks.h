#pragma once
// The DDS clock window's values on the wire and on screen. Each "send" is one command
// and, at once, its block: a 32-bit value low byte first, and for the CW offset the
// enable byte after it. Negative values go as two's complement, so an offset below
// zero reaches the controller as the number it is.
#include <array>
#include <cstdint>
#include <string>

namespace tarvik {

class TUsb;

constexpr int32_t DdsClockMin = 5000000;
constexpr int32_t DdsClockMax = 500000000;

// The send buffer: the value, then the enable byte (used by the CW offset only).
std::array<uint8_t, 5> ddsClockSendBuffer(int32_t value, bool enable = false);

bool sendDdsClock(TUsb& usb, int32_t hz);                     // "$$$CFG_D", 4 bytes
bool sendUsbOffset(TUsb& usb, int32_t hz);                    // "$$$CFG_U", 4 bytes
bool sendLsbOffset(TUsb& usb, int32_t hz);                    // "$$$CFG_L", 4 bytes
bool sendCwOffset(TUsb& usb, int32_t hz, bool enable);        // "$$$CFG_C", 5 bytes

// The offsets' numeric edits: thousands separators, negative values in parentheses
// ("10,751,000", "(1,500)").
std::string offsetText(int32_t hz);
// Typed text back: digits with or without separators, a leading minus or enclosing
// parentheses, a fraction that is cut off. False when it is not such a number or does
// not fit 32 bits.
bool parseOffsetText(const std::string& text, int32_t& hz);

// One click of the spin buttons: the down (left) button adds the increment and the up
// (right) button subtracts it, as on the controller's own setup pages; the value stays
// within 32 bits.
int32_t stepOffset(int32_t hz, int increment, bool downButton);

}  // namespace tarvik

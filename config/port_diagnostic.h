#pragma once
// The port diagnostic's eleven port bytes, A B C D E F G H J K L (the ATmega2560 has
// no port I): bit n of a byte is pin n, 1 high. Only the pins with a box in the window
// are driven or shown; the rest go out as 0 and are ignored when read. No widgets.
#include <array>
#include <cstdint>
#include <string>

namespace tarvik {

constexpr int PortCount = 11;
using PortBytes = std::array<uint8_t, PortCount>;

struct PortInfo {
    char letter;
    uint8_t boxes;  // the bits that have a box
};
// Port D's bits 2 to 6 serve the USB interface; port G has pins 0 to 5 only.
const std::array<PortInfo, PortCount>& portTable();
// The port's position in PortBytes, or -1.
int portIndex(char letter);

// Only the pins with a box: what Write sends and what Read shows.
PortBytes portsMasked(const PortBytes& b);
// A click on this box only changes the box (it does not write the ports).
bool boxOnlyChangesItself(char letter, int bit);

// The eleven bytes in hex, "FF 00 ...".
std::string portsHexText(const PortBytes& b);
// Eleven hex bytes of one or two digits ("FF 0 3c ..."), or the 22 digits in one
// piece; false on anything else.
bool parsePortsHex(const std::string& text, PortBytes& out);

}  // namespace tarvik

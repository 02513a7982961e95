#pragma once
// The Yant display adapter as the controller relays it: its 7-bit I2C address and
// bytes 0 to 15 of its ATxmega128 User Signature Row. No widgets.
#include <array>
#include <cstdint>
#include <string>

namespace tarvik {

struct EememIniData_type;

constexpr int YantAddressMax = 111;  // hex 6F
constexpr int UserSigRowBytes = 16;

// Why an address cannot be given to the adapter, in words that name the conflict, or
// "" when it can: above 111 (hex 6F), the bus's reserved addresses (hex 00 - 07), the
// controller's own 24LC512 EEPROM (hex 50 - 57), and, when the EEMEM image is given,
// the I2C devices it sets up (PCA9555 ports, PCF8574A roofer switch, AD5321 DACs).
std::string yantAddressConflict(int address, const EememIniData_type* image = nullptr);

// Two upper-case hex digits ("6B").
std::string hexLabel(int value);
// The byte between single quotes when it is 32 to 127, else empty.
std::string charLabel(int value);
// Eight binary digits, bit 7 first.
std::string binaryLabel(int value);

// UserSigRowWrite, the block after "$$$CFG_N": the byte's index (1..15) as a 16-bit
// number, low byte first, then the new value.
std::array<uint8_t, 3> userSigRowWrite(int index, uint8_t value);

}  // namespace tarvik

#pragma once
// The Yant display adapter as the controller relays it: its 7-bit I2C address and
// bytes 0 to 15 of its ATxmega128 User Signature Row. No widgets.
#include <array>
#include <cstdint>
#include <string>

namespace tarvik {

constexpr int YantAddressMax = 111;  // hex 6F
constexpr int UserSigRowBytes = 16;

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

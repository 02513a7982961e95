/*
 * Packs the two DAC values into bytes and back, low byte first, so 0x0123 travels as 0x23 0x01; a
 * failed read leaves the caller's values as they were.
 */
#include "config/i2c_link.h"

#include <string>

#include "link/exchange.h"

namespace tarvik {

bool readDacs(TUsb& usb, DacValues& v)
{
    uint8_t b[4];
    if (!readExchange(usb, "$$$S_I2C_C", 200, b, sizeof b)) return false;
    v.Mixer = static_cast<uint16_t>(b[0] | b[1] << 8);
    v.Squarer = static_cast<uint16_t>(b[2] | b[3] << 8);
    return true;
}

bool sendDac(TUsb& usb, char which, int value)
{
    const uint8_t b[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
    return writeExchange(usb, std::string("$$$L_I2C_") + which, 0, b, sizeof b);
}

}  // namespace tarvik

#pragma once
// The I2C devices window's two exchanges: the DAC values read from the controller's
// EEMEM when the window opens, and a DAC value sent live on every change.
#include <cstdint>

namespace tarvik {

class TUsb;

struct DacValues {
    uint16_t Mixer = 0;
    uint16_t Squarer = 0;
};

// "$$$S_I2C_C", 200 ms, 4 bytes: mixer then squarer, each low byte first.
bool readDacs(TUsb& usb, DacValues& v);
// "$$$L_I2C_M" (mixer) or "$$$L_I2C_S" (squarer) and the value, 2 bytes low first.
bool sendDac(TUsb& usb, char which, int value);

}  // namespace tarvik

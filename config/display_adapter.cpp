/*
 * Decides whether an I2C address is free for the adapter and formats byte values for display,
 * without keeping any state. yantAddressConflict() tests the fixed limits first and then the
 * devices in the image, and returns the first conflict it finds as text; an empty string means
 * there is none.
 */
#include "config/display_adapter.h"

#include <cstdio>

#include "core/eemem_ini.h"

namespace tarvik {

namespace {
// Gives both notations, so 107 reads "107 (hex 6B)".
std::string named(int address) { return std::to_string(address) + " (hex " + hexLabel(address) + ")"; }
}  // namespace

std::string yantAddressConflict(int address, const EememIniData_type* image)
{
    const std::string a = "The Yant I2C address " + named(address);
    if (address < 0 || address > YantAddressMax)
        return a + " is out of range: the highest address Quelta takes is 111 (hex 6F).";
    if (address <= 0x07)
        return a + " is reserved on every I2C bus (hex 00 - 07: general call, start byte and "
                   "bus modes), so no device may use it.";
    if (address >= 0x50 && address <= 0x57)
        return a + " belongs to Quelta's own 24LC512 EEPROM (hex 50 - 57). Giving it to Yant "
                   "would make both answer and spoil the EEPROM's data.";
    // Without an image only the fixed limits above can be tested.
    if (!image) return {};
    // A device answers at its base plus its address pins: base hex 20 with pins 5 conflicts with
    // hex 25 only. A pin setting outside 0 to 7 matches nothing.
    auto used = [&](int base, int pins, const std::string& device) -> std::string {
        if (pins < 0 || pins > 7 || address != base + pins) return {};
        return a + " is already used by " + device + " (set up in QueltaEemem.ini).";
    };
    std::string why;
    // Tasks with Operation 0 take no address. As in the checks below, why.empty() keeps the first
    // conflict from being replaced.
    if (image->EnablePCA9555 == 1)
        for (const IniPCAtask_type& t : image->PCA9555tasks)
            if (why.empty() && t.Operation != 0)
                why = used(0x20, t.Address, "the PCA9555 I/O port of the soft-key tasks");
    if (why.empty() && image->PCA9555BpfType > 0)
        why = used(0x20, image->PCA9555BpfAddress, "the PCA9555 of the band-pass filter switching");
    if (why.empty() && image->RooferSwitchEnable > 0)
        why = used(0x38, image->RooferAddress, "the PCF8574A of the SSB/CW roofer switching");
    // The DACs count only with settings 0 to 3, that is hex 0C to 0F; used() alone would accept up
    // to 7.
    if (why.empty() && image->MixerEnable > 0 && image->SquarerAddress <= 3)
        why = used(0x0C, image->SquarerAddress, "the AD5321 DAC of the squarer symmetry");
    if (why.empty() && image->MixerEnable > 0 && image->MixerAddress <= 3)
        why = used(0x0C, image->MixerAddress, "the AD5321 DAC of the H-mode mixer bias");
    return why;
}

std::string hexLabel(int value)
{
    char buf[8];
    // The mask keeps the result at two digits, which fit the buffer: hex 16B gives "6B" and -1
    // gives "FF".
    std::snprintf(buf, sizeof buf, "%02X", value & 0xFF);
    return buf;
}

std::string charLabel(int value)
{
    if (value < 32 || value > 127) return {};
    return std::string("'") + char(value) + "'";
}

std::string binaryLabel(int value)
{
    std::string s(8, '0');
    // Bit 0 goes to the last character, so 5 gives "00000101"; bits above 7 are ignored.
    for (int bit = 0; bit < 8; ++bit)
        if (value & (1 << bit)) s[size_t(7 - bit)] = '1';
    return s;
}

std::array<uint8_t, 3> userSigRowWrite(int index, uint8_t value)
{
    // Index 10 with value 65 gives the bytes 10, 0, 65. Keeping the index in range is up to the
    // caller.
    return {uint8_t(index & 0xFF), uint8_t((index >> 8) & 0xFF), value};
}

}  // namespace tarvik

/*
 * Translates mode numbers to Hamlib names and back by searching one table in either direction, and
 * converts between a filter setting and a passband in Hz.
 */
#include "cat/cat_modes.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tarvik {

namespace {
struct ModeName {
    const char* name;
    uint8_t mode;
};
// The names a status answers with come first for each mode.
constexpr ModeName Names[] = {
    {"LSB", 0}, {"USB", 1}, {"CWR", 2}, {"CW", 3}, {"PKTLSB", 0}, {"PKTUSB", 1},
};

bool isSsb(uint8_t mode) { return mode <= 1; }
}  // namespace

const char* hamlibModeName(uint8_t mode)
{
    for (const ModeName& n : Names)
        if (n.mode == mode) return n.name;
    return nullptr;
}

std::optional<uint8_t> modeFromHamlib(std::string_view name)
{
    std::string upper(name);
    // std::toupper is undefined for negative char values, hence the unsigned char parameter.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const ModeName& n : Names)
        if (upper == n.name) return n.mode;
    return std::nullopt;
}

int passbandHz(uint8_t mode, uint8_t filter)
{
    if (!isSsb(mode)) return CwPassbandHz;
    return filter != 0 ? SsbNarrowHz : SsbWideHz;
}

std::optional<uint8_t> filterForPassband(uint8_t mode, long passband)
{
    // On nullopt the rig's set-mode job sends no filter command and counts the filter as right.
    if (!isSsb(mode) || passband < 0) return std::nullopt;
    if (passband == 0) return uint8_t(0);
    // The midpoint, 2100 Hz, falls to wide: 2099 gives 1, 2100 gives 0.
    return uint8_t(passband < (SsbWideHz + SsbNarrowHz) / 2 ? 1 : 0);
}

const char* hamlibModeList() { return "USB LSB CW CWR"; }

}  // namespace tarvik

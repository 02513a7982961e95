#pragma once
// Tarvik's four modes under Hamlib's names, and the passband a VFO's filter gives.
//
//   Tarvik      Hamlib   passband
//   0 LSB       LSB      wide 2400 Hz, narrow 1800 Hz
//   1 USB       USB      wide 2400 Hz, narrow 1800 Hz
//   2 CWL       CWR      500 Hz (the CW filter; the wide/narrow choice is SSB's only)
//   3 CWH       CW       500 Hz
//
// CW "high" puts the carrier above the beat note as Hamlib's normal CW does; CW "low"
// is the reverse sideband. The transceiver has no separate data modes: a client's
// PKTUSB and PKTLSB set USB and LSB.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvik {

// The frequencies a client may set and that `\dump_state` offers: the receiver's range.
constexpr int32_t CatLowHz = 1'800'000;
constexpr int32_t CatHighHz = 54'000'000;

constexpr int SsbWideHz = 2400;
constexpr int SsbNarrowHz = 1800;
constexpr int CwPassbandHz = 500;

// The Hamlib name of a Tarvik mode; nullptr for a value no status should hold.
const char* hamlibModeName(uint8_t mode);
// The Tarvik mode of a Hamlib name (as a client sends it, any case).
std::optional<uint8_t> modeFromHamlib(std::string_view name);
// The passband the VFO's filter gives in its mode.
int passbandHz(uint8_t mode, uint8_t filter);
// The filter a client's passband asks for in an SSB mode: nullopt keeps the filter
// (-1, or any passband in CW), 0 wide (0 is the default), 1 narrow (the nearer one).
std::optional<uint8_t> filterForPassband(uint8_t mode, long passband);
// "USB LSB CW CWR" as `M ?` answers.
const char* hamlibModeList();

}  // namespace tarvik

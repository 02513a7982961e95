#pragma once
// The calibration arithmetic: resampling the entered points to 32 points at ADC steps
// of 32 ("normalised"), the two threshold tables, and the 72-byte "$$$SWR_C" packet.
// All of it is 32-bit integer arithmetic with truncating division, as the controller's
// tables have always been made; values from a damaged file wrap rather than overflow,
// and a division by a zero difference is never made (see the README).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "calib/cal_record.h"
#include "common/messages.h"

namespace tarvik {

// An error box of the normalisation: its text and its one button.
struct CalBox {
    std::string text;
    MsgButton button = BtnOk;
};

// Normalises entered into normalised. On success normalised holds the resampled points
// and bytes 0..271 of entered, and entered gets the normalised powers and both threshold
// tables; returns nothing. On failure returns the box to show and changes neither; a
// power the packet cannot carry (an entered one, or the one extrapolated beyond the
// last point, outside 0 to 655.35 W) is such a failure.
std::optional<CalBox> Normalise(CalRecord& entered, CalRecord& normalised);

// The threshold table of a normalised record for a divisor (1: table A, 10: table B).
std::array<int32_t, CalRecord::TableSize> ThresholdTable(const CalRecord& normalised, int divisor);

// "$$$SWR_C" packet, 16-bit values low byte first:
//   0  64  32 normalised powers (low 16 bits)
//  64   2  full scale, whole watts
//  66   2  mismatch power, tenths of a watt
//  68   2  mismatch time, seconds
//  70   1  'F' forward, 'R' reflected
//  71   1  0
using CalPacket = std::array<uint8_t, 72>;
// The most a power of the packet can be, in hundredths of a watt (655.35 W).
constexpr int32_t CalPacketMaxPower = 65535;
CalPacket BuildCalPacket(const CalRecord& normalised, CalChannel channel);
// What the PC reports: the byte sum plus the length 72, modulo 65536.
uint16_t calPacketChecksum(const CalPacket& packet);

}  // namespace tarvik

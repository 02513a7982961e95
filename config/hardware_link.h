#pragma once
// The exchanges of the controller hardware windows, as free functions over the
// session: the windows run them from their slots, tarvik-cli runs them directly.
// Nothing here shows anything; every wait is one of the pauses below, and every read
// ends within the driver's read timeout.
#include <array>
#include <cstdint>
#include <string>

#include "config/hardware_settings.h"
#include "config/port_diagnostic.h"
#include "config/rtc_logic.h"
#include "link/request_slots.h"

namespace tarvik {

class TUsb;

// Where an exchange stopped.
enum class XferResult { Ok, CommandFailed, BlockFailed };
inline bool ok(XferResult r) { return r == XferResult::Ok; }

// The slots of these windows are named in link/request_slots.h.

// "$$$CFG_R", 200 ms, 96 bytes (the hardware window and the RTC window's kind read).
XferResult readHardwareBlock(TUsb& usb, HardwareSettings& s);
// "$$$CFG_W" and the 96 bytes at once.
XferResult writeHardwareBlock(TUsb& usb, const HardwareSettings& s);

// The clock's one-byte registers: the command that sets one, the command that reads it
// back, and how long the chip needs between the two.
struct RtcRegister {
    const char* name;
    const char* sendCommand;
    const char* readCommand;
    int sendSlot, readSlot;
    int settleMs;
    const char* sendFailed;  // error box of a failed send
    const char* readFailed;  // error box of a failed read
};
enum class RtcReg { Fout, Atr, Aging, Offset };
const RtcRegister& rtcRegister(RtcReg r);

// "$$$RTC_S", 40 ms, the 7-byte date and time.
XferResult sendRtcTime(TUsb& usb, const RtcDateTime& t);
// "$$$RTC_R", 50 ms, 7 bytes.
XferResult readRtcTime(TUsb& usb, RtcDateTime& t);
// Send one register byte (40 ms after the command).
XferResult sendRtcByte(TUsb& usb, RtcReg r, uint8_t value);
// Read one register byte (50 ms after the command).
XferResult readRtcByte(TUsb& usb, RtcReg r, uint8_t& value);

// "$$$CFG_P", 200 ms, 1 byte / "$$$CFG_Q" and 1 byte at once.
XferResult readYantAddress(TUsb& usb, uint8_t& address);
XferResult writeYantAddress(TUsb& usb, uint8_t address);
// "$$$CFG_M", 100 ms, 16 bytes / "$$$CFG_N" and the 3-byte UserSigRowWrite at once.
XferResult readUserSigRow(TUsb& usb, std::array<uint8_t, 16>& row);
XferResult writeUserSigRowByte(TUsb& usb, int index, uint8_t value);
// The moment the controller needs after the Yant address and signature row windows
// open, before their read.
constexpr int YantOpeningPauseMs = 200;
// What the signature row window waits after a byte went out, so the adapter can
// write its flash row before anything else reaches the controller.
constexpr int SigRowWriteSettleMs = 1000;

// "$$$DIA_W" and the eleven port bytes at once (only the pins with a box).
XferResult writePorts(TUsb& usb, const PortBytes& ports);
// "$$$DIA_R", then the eleven bytes at once: no pause, the driver's read timeout
// covers the reply.
XferResult readPorts(TUsb& usb, PortBytes& ports);
// The pause after a port write or read: the controller switches its ports.
constexpr int PortSettleMs = 500;

}  // namespace tarvik

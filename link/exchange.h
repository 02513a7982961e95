#pragma once
// The frame every exchange follows: purge the receive queue, send the command and
// its NUL, pause, then the command's block. Exchanges of all windows use these.
#include <cstdint>
#include <string>

namespace tarvik {

class TUsb;

// Command, pause, then read exactly n bytes into dst (untouched on failure).
bool readExchange(TUsb& usb, const std::string& command, int pauseMs, uint8_t* dst, uint32_t n);
// Command, pause, then write n bytes.
bool writeExchange(TUsb& usb, const std::string& command, int pauseMs, const uint8_t* src,
                   uint32_t n);
// The command alone.
bool commandExchange(TUsb& usb, const std::string& command);

// The MOX exchange: read the 24-byte telemetry block and switch the transceiver to
// the other state ("$$$CTL_R" while it transmits, "$$$CTL_T" while it receives).
// Does nothing unless the DSP is reached through the controller ('U'). Runs on the
// link's thread (slot 17).
enum class MoxResult { NotOnUsb, ReadFailed, SentReceive, SentTransmit, SendFailed };
MoxResult runMoxExchange(TUsb& usb, char telemetrySource);

// The same exchange towards a wanted state, for callers that say which one they want
// (a CAT client's PTT): the switch command goes out only when the telemetry shows the
// transceiver in the other state.
enum class MoxSetResult { NotOnUsb, ReadFailed, AlreadyThere, Switched, SendFailed };
MoxSetResult runMoxExchangeTo(TUsb& usb, char telemetrySource, bool transmit);

}  // namespace tarvik

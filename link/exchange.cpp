/*
 * Runs exchanges over the session in a fixed order and stops at the first failed step, so no block
 * follows a command that could not be sent. The two MOX functions first read fresh telemetry
 * through readTransmitting(), then choose the switch command from it and send it behind a purge of
 * its own.
 */
#include "link/exchange.h"

#include "common/runtime.h"
#include "link/usb_session.h"

namespace tarvik {

bool readExchange(TUsb& usb, const std::string& command, int pauseMs, uint8_t* dst, uint32_t n)
{
    // Bytes left from an earlier answer would otherwise be read as the start of this block.
    usb.device().PurgeRx();
    if (!usb.SendCommand(command)) return false;
    appClock().pause(pauseMs);
    return usb.ReadBlock(dst, n);
}

bool writeExchange(TUsb& usb, const std::string& command, int pauseMs, const uint8_t* src,
                   uint32_t n)
{
    usb.device().PurgeRx();
    if (!usb.SendCommand(command)) return false;
    appClock().pause(pauseMs);
    return usb.WriteBlock(src, n);
}

bool commandExchange(TUsb& usb, const std::string& command)
{
    usb.device().PurgeRx();
    return usb.SendCommand(command);
}

namespace {
// The first half of the MOX exchange: the 24-byte telemetry block. Byte 4 is the DSP
// status byte; bit 7 is set while the transceiver transmits.
bool readTransmitting(TUsb& usb, bool& transmitting)
{
    uint8_t block[24];
    if (!readExchange(usb, "$$$DSP_T", 50, block, sizeof block)) return false;
    // Set only after a complete read. A status byte of 0x85 gives 0x80 and means transmitting,
    // 0x05 gives 0.
    transmitting = (block[4] & 0x80) != 0;
    return true;
}
}  // namespace

MoxResult runMoxExchange(TUsb& usb, char telemetrySource)
{
    if (telemetrySource != 'U') return MoxResult::NotOnUsb;
    bool transmitting = false;
    if (!readTransmitting(usb, transmitting)) return MoxResult::ReadFailed;
    usb.device().PurgeRx();
    if (!usb.SendCommand(transmitting ? "$$$CTL_R" : "$$$CTL_T")) return MoxResult::SendFailed;
    // Names the command that went out; no telemetry is read afterwards to confirm the switch.
    return transmitting ? MoxResult::SentReceive : MoxResult::SentTransmit;
}

MoxSetResult runMoxExchangeTo(TUsb& usb, char telemetrySource, bool transmit)
{
    if (telemetrySource != 'U') return MoxSetResult::NotOnUsb;
    bool transmitting = false;
    if (!readTransmitting(usb, transmitting)) return MoxSetResult::ReadFailed;
    if (transmitting == transmit) return MoxSetResult::AlreadyThere;
    usb.device().PurgeRx();
    if (!usb.SendCommand(transmit ? "$$$CTL_T" : "$$$CTL_R")) return MoxSetResult::SendFailed;
    return MoxSetResult::Switched;
}

}  // namespace tarvik

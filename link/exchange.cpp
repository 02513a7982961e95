#include "link/exchange.h"

#include "common/runtime.h"
#include "link/usb_session.h"

namespace tarvik {

bool readExchange(TUsb& usb, const std::string& command, int pauseMs, uint8_t* dst, uint32_t n,
                  ExchangeOptions opt)
{
    usb.device().PurgeRx();
    if (!usb.SendCommand(command)) return false;
    appClock().pause(pauseMs);
    if (opt.processMessages) appClock().processMessages();
    return usb.ReadBlock(dst, n);
}

bool writeExchange(TUsb& usb, const std::string& command, int pauseMs, const uint8_t* src,
                   uint32_t n, ExchangeOptions opt)
{
    usb.device().PurgeRx();
    if (!usb.SendCommand(command)) return false;
    appClock().pause(pauseMs);
    if (opt.processMessages) appClock().processMessages();
    return usb.WriteBlock(src, n);
}

bool commandExchange(TUsb& usb, const std::string& command)
{
    usb.device().PurgeRx();
    return usb.SendCommand(command);
}

MoxResult runMoxExchange(TUsb& usb, char telemetrySource)
{
    appClock().processMessages();
    if (telemetrySource != 'U') return MoxResult::NotOnUsb;
    uint8_t block[24];
    if (!readExchange(usb, "$$$DSP_T", 50, block, sizeof block, {true}))
        return MoxResult::ReadFailed;
    // Byte 4 is the DSP status byte; bit 7 is set while the transceiver transmits.
    const bool transmitting = (block[4] & 0x80) != 0;
    usb.device().PurgeRx();
    if (!usb.SendCommand(transmitting ? "$$$CTL_R" : "$$$CTL_T")) return MoxResult::SendFailed;
    return transmitting ? MoxResult::SentReceive : MoxResult::SentTransmit;
}

}  // namespace tarvik

/*
 * Runs single exchanges with the controller over TUsb, each pairing a command string with a block
 * read back or a payload written; runDdsCommand joins two of them, a write and then the status
 * read.
 */
#include "core/trx_exchanges.h"

#include "common/runtime.h"
#include "link/exchange.h"
#include "link/usb_session.h"

namespace tarvik {

bool readDdsStatusBlock(TUsb& usb, uint8_t* block)
{
    return readExchange(usb, "$$$DDS_S", 50, block, DdsStatus::Size);
}

bool runDdsCommand(TUsb& usb, const DdsCommand& cmd, uint8_t* block, bool* statusRead)
{
    const auto bytes = cmd.encode();
    if (!writeExchange(usb, "$$$DDS_B", 0, bytes.data(), DdsCommand::Size)) return false;
    appClock().pause(50);
    const bool ok = readDdsStatusBlock(usb, block);
    if (statusRead) *statusRead = ok;
    return true;
}

bool writeFrequency(TUsb& usb, const FrequencyWrite& fw)
{
    const auto bytes = fw.encode();
    return writeExchange(usb, "$$$DDS_F", 0, bytes.data(), FrequencyWrite::Size);
}

FullScales readFullScales(TUsb& usb, bool* ok)
{
    uint8_t b[4];
    const bool good = readExchange(usb, "$$$SWR_F", 50, b, sizeof b);
    if (ok) *ok = good;
    if (!good) return {};
    // Each value comes low byte first: b[0] = 0x10 and b[1] = 0x27 give 0x2710, or 10000. The
    // casts are needed because the expressions are int, which braces refuse to narrow.
    return {static_cast<uint16_t>(b[0] | (b[1] << 8)), static_cast<uint16_t>(b[2] | (b[3] << 8))};
}

bool readPowerBlock(TUsb& usb, uint8_t* block)
{
    return readExchange(usb, "$$$SWR_S", 50, block, 6);
}

}  // namespace tarvik

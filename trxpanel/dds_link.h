#pragma once
// The transceiver panel's exchanges with the controller. The window's run on the
// link's thread (their results go back to the window), tarvik-cli runs them directly;
// neither shows anything from here.
#include <array>
#include <cstdint>

#include "trxpanel/dds_command.h"
#include "trxpanel/dds_status.h"
#include "trxpanel/meter_scale.h"

namespace tarvik {

class TUsb;

// "$$$DDS_S": 28 bytes into block. On a failed read block keeps what it held, which
// the panel shows again.
bool readDdsStatusBlock(TUsb& usb, uint8_t* block);
// "$$$DDS_B" and the command; when the write went through, the status that follows
// it into block (statusRead says whether that read succeeded). Returns whether the
// command was written.
bool runDdsCommand(TUsb& usb, const DdsCommand& cmd, uint8_t* block, bool* statusRead = nullptr);
// "$$$DDS_F" and the frequency.
bool writeFrequency(TUsb& usb, const FrequencyWrite& fw);

struct FullScales {
    uint16_t Fwd = DdsFallbackFullScaleFwd;
    uint16_t Ref = DdsFallbackFullScaleRef;
};
// "$$$SWR_F"; a failed read gives the fallback full scales. ok says which it was.
FullScales readFullScales(TUsb& usb, bool* ok = nullptr);
// "$$$SWR_S": 6 bytes into block (kept on failure, as the status block is).
bool readPowerBlock(TUsb& usb, uint8_t* block);

// A status exchange as the panel takes it: the block, and whether it may be shown. A
// read that failed may not, nor a block no controller sends (read late, or another
// command's answer in its place): the wire trace says why.
struct DdsStatusRead {
    bool ok = false;
    std::array<uint8_t, DdsStatus::Size> block{};
};
DdsStatusRead readDdsStatus(TUsb& usb);
// The panel's command exchange (slot 19): the command, 50 ms, the status after it.
struct DdsCommandResult {
    bool written = false;
    DdsStatusRead status;  // only when written
};
DdsCommandResult runDdsCommandExchange(TUsb& usb, const DdsCommand& cmd);

}  // namespace tarvik

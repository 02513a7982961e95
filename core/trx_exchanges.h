#pragma once
// The transceiver's exchanges with the controller, as the DDS panel, the CAT server and
// tarvik-cli run them (each on the link's thread, or directly in tarvik-cli); nothing
// here shows anything.
#include <cstdint>

#include "core/dds_command.h"
#include "core/dds_status.h"
#include "core/meter_scale.h"

namespace tarvik {

class TUsb;

// "$$$DDS_S": 28 bytes into block. On a failed read block keeps what it held, which
// the panel shows again.
bool readDdsStatusBlock(TUsb& usb, uint8_t* block);
// "$$$DDS_B" and the command; when the write went through, 50 ms and the status that
// follows it into block (statusRead says whether that read succeeded). Returns whether
// the command was written.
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

}  // namespace tarvik

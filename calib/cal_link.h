#pragma once
// The calibration exchanges with the controller, shared by the window and tarvik-cli:
// the live ADC readings ("$$$SWR_A", slot 27) and the sending of a curve ("$$$SWR_C",
// slot 38).
#include <cstdint>
#include <string>

#include "calib/cal_normalise.h"

namespace tarvik {

class TUsb;

// Live readings of "$$$SWR_A": forward then reflected ADC reading, LE16 each.
struct SwrAdc {
    uint16_t Forward = 0;
    uint16_t Reflected = 0;
};
// Command, 50 ms, 4 bytes. False (adc untouched) on a failed read.
bool ReadLiveAdc(TUsb& usb, SwrAdc& adc);

enum class CalSendStage { HeaderFailed, ChunkFailed, Sent };
struct CalSendResult {
    CalSendStage Stage = CalSendStage::HeaderFailed;
    uint16_t PcChecksum = 0;
    bool WordRead = false;  // the controller's checksum word arrived
    uint16_t ControllerChecksum = 0;
};
// "$$$SWR_C", 40 ms, the length 72 high byte first, 40 ms, the packet as 64 + 8 bytes,
// 200 ms, the controller's checksum word.
CalSendResult SendCalPacket(TUsb& usb, const CalPacket& packet);
// The information box that reports a send.
std::string calSendText(const CalSendResult& r);

}  // namespace tarvik

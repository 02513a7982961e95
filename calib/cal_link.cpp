/*
 * Carries out the two calibration exchanges on an open USB session and words the outcome of a
 * send. A send moves forward through its stages and returns at the first failed write, so the
 * result always tells how far it got. The pauses and purges are part of the sequence and keep
 * their order.
 */
#include "calib/cal_link.h"

#include <algorithm>

#include "common/runtime.h"
#include "link/exchange.h"
#include "link/usb_session.h"

namespace tarvik {

bool ReadLiveAdc(TUsb& usb, SwrAdc& adc)
{
    uint8_t b[4];
    if (!readExchange(usb, "$$$SWR_A", 50, b, sizeof b)) return false;
    adc.Forward = static_cast<uint16_t>(b[0] | (b[1] << 8));
    adc.Reflected = static_cast<uint16_t>(b[2] | (b[3] << 8));
    return true;
}

CalSendResult SendCalPacket(TUsb& usb, const CalPacket& packet)
{
    CalSendResult r;
    // Computed before anything is sent, so a result with a failed stage carries it too.
    r.PcChecksum = calPacketChecksum(packet);
    usb.device().PurgeRx();
    if (!usb.SendCommand("$$$SWR_C")) return r;
    appClock().pause(40);
    // The high byte is fixed at 0 because the 72-byte size fits in the low one; a packet over 255
    // bytes would need both.
    const uint8_t length[2] = {0x00, static_cast<uint8_t>(packet.size())};
    if (!usb.WriteBlock(length, sizeof length)) return r;
    appClock().pause(40);
    usb.device().PurgeRx();
    // Pieces of at most 64 bytes, back to back; the first that fails ends the send.
    for (size_t at = 0; at < packet.size(); at += 64) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(64, packet.size() - at));
        if (!usb.WriteBlock(packet.data() + at, n)) {
            r.Stage = CalSendStage::ChunkFailed;
            return r;
        }
    }
    r.Stage = CalSendStage::Sent;
    appClock().pause(200);
    // A missing word does not undo the Sent stage; WordRead alone separates a real checksum of 0
    // from no answer.
    r.WordRead = usb.ReadWord(r.ControllerChecksum);
    return r;
}

std::string calSendText(const CalSendResult& r)
{
    switch (r.Stage) {
    case CalSendStage::HeaderFailed: return "SWR calibation header transmission by USB failed";
    case CalSendStage::ChunkFailed: return "SWR calibration transmission failed";
    case CalSendStage::Sent: break;
    }
    // No checksum word is reported as such, never as a number the controller did not send.
    return "Calibration data sent to Quelta ... yes its fast!!\r\n\r\nChecksum on bytes sent from PC  =  " +
           std::to_string(r.PcChecksum) + "\r\nChecksum on bytes as received by Qeulta  =  " +
           (r.WordRead ? std::to_string(r.ControllerChecksum) : std::string("no answer"));
}

}  // namespace tarvik

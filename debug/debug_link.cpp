/*
 * Sends a debug command and turns the answer into a DebugReply, polling the receive queue until a
 * first byte, the closing callback or the time limit ends the wait.
 */
#include "debug/debug_link.h"

#include "common/runtime.h"
#include "link/device_layer.h"
#include "link/usb_session.h"

namespace tarvik {

DebugReply receiveDebugReply(TUsb& usb, const std::function<bool()>& closing)
{
    DeviceLayer& dev = usb.device();
    Clock& clock = appClock();
    const int64_t start = clock.nowMs();
    for (;;) {
        if (closing && closing()) {
            DebugReply r;
            r.Outcome = DebugOutcome::Closed;
            return r;
        }
        // A failed queue call counts as an empty queue.
        if (dev.QueueStatus() == FT_OK && dev.RxQueueBytes > 0) break;
        if (clock.nowMs() - start > DebugReplyWaitMs) {
            DebugReply r;
            r.Outcome = DebugOutcome::EmptyQueue;
            return r;
        }
        clock.pause(DebugPollMs);
    }
    // The wait shows only that something has arrived, so the read asks for a full buffer; parsing
    // is bounded by got, which keeps bytes beyond this reply out of the rows.
    const uint32_t got = dev.ReadDevice(UsbBufferSize);
    return parseDebugReply(dev.UsbInBuffer.data(), got);
}

DebugReply requestDebugReply(TUsb& usb, const std::string& command,
                             const std::function<bool()>& closing)
{
    usb.device().PurgeRx();
    usb.SendCommand(command);
    return receiveDebugReply(usb, closing);
}

}  // namespace tarvik

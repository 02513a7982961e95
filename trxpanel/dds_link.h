#pragma once
// The transceiver panel's exchanges with the controller as the panel takes them: the
// status read and the command with the block checked before it may be shown. The
// window's run on the link's thread (their results go back to the window), tarvik-cli
// runs them directly; neither shows anything from here. The plain exchanges are the
// ones the CAT server runs too (core/trx_exchanges.h).
#include <array>
#include <cstdint>

#include "core/trx_exchanges.h"

namespace tarvik {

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

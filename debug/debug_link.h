#pragma once
// The monitor's exchanges: "$$$DBG_V" / "$$$DBG_P" and the reply read as it arrives.
// The window runs them on the link's thread through slot 37, tarvik-cli directly;
// nothing here shows anything.
#include <functional>
#include <string>

#include "debug/debug_reply.h"

namespace tarvik {

class TUsb;

constexpr const char* DebugVarsCommand = "$$$DBG_V";
constexpr const char* DebugPortsCommand = "$$$DBG_P";
// The wait for the first byte looks at the receive queue this often (sleeping between
// looks), and asks each time whether it is to end.
constexpr int DebugPollMs = 2;

// Waits up to 4 seconds for the first byte, then reads what arrives within the read
// timeout. closing() is asked at every turn of the wait (from the thread the exchange
// runs on); true ends it at once.
DebugReply receiveDebugReply(TUsb& usb, const std::function<bool()>& closing = {});

// Purge, the command, the reply. A failed purge or send is not an end in itself: the
// wait that follows finds nothing and ends as an empty queue.
DebugReply requestDebugReply(TUsb& usb, const std::string& command,
                             const std::function<bool()>& closing = {});

}  // namespace tarvik

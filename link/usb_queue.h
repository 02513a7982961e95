#pragma once
// The 52 request slots. A window marks its slot "W"; the link's queue tick serves at
// most one pending slot, scanning round robin from the slot after the last one served,
// and runs the exchange that belongs to it. The slots are marked on the user-interface
// thread and served on the link's own thread (usb_link.h), so every operation here is
// safe from either.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include "link/request_slots.h"

namespace tarvik {

class UsbQueue {
public:
    static constexpr int SlotCount = Slots::Count;
    static constexpr char Pending = 'W';
    static constexpr char Idle = 'X';

    UsbQueue() { clearAll(); }
    UsbQueue(const UsbQueue&) = delete;
    UsbQueue& operator=(const UsbQueue&) = delete;

    void request(int slot);
    void cancel(int slot);
    bool isPending(int slot) const;
    bool anyPending() const;
    char state(int slot) const;
    void clearAll();

    // One scan of the queue timer. With the session closed the scan starts again at
    // slot 0. Returns the slot served, or -1. The slot is set idle before its
    // exchange runs. While an exchange is on the wire it serves nothing.
    int tick(bool sessionOpen, const std::function<void(int)>& runSlot);

    // A slot's exchange is on the wire (tick() is running it).
    bool onWire() const;

    // Called after every request (the link's thread sleeps until there is work).
    void setOnRequest(std::function<void()> fn);

    uint8_t UsbQueuePos = 0;

private:
    mutable std::mutex m_;
    std::array<char, SlotCount> slots_{};
    int onWire_ = 0;
    std::function<void()> onRequest_;
};

}  // namespace tarvik

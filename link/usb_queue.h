#pragma once
// The 52 request slots. A window marks its slot "W"; the main window's 10 ms queue
// timer serves at most one pending slot per tick, scanning round robin from the slot
// after the last one served, and runs the exchange that belongs to it.
#include <array>
#include <cstdint>
#include <functional>

namespace tarvik {

class UsbQueue {
public:
    static constexpr int SlotCount = 52;
    static constexpr char Pending = 'W';
    static constexpr char Idle = 'X';

    UsbQueue() { clearAll(); }

    void request(int slot);
    void cancel(int slot);
    bool isPending(int slot) const;
    char state(int slot) const;
    void clearAll();

    // One scan of the queue timer. With the session closed the scan starts again at
    // slot 0. Returns the slot served, or -1. The slot is set idle before its
    // exchange runs. While an exchange is on the wire it serves nothing.
    int tick(bool sessionOpen, const std::function<void(int)>& runSlot);

    // An exchange is on the wire: a slot's, while tick() runs it, or one a window
    // runs at once from a button under a LinkHold.
    bool onWire() const { return onWire_ > 0; }

    uint8_t UsbQueuePos = 0;

private:
    friend class LinkHold;
    std::array<char, SlotCount> slots_{};
    int onWire_ = 0;
};

// Held by an exchange that runs outside the slots: the queue serves no slot until it
// is released, so the two never share the wire. Take it only when !onWire().
class LinkHold {
public:
    explicit LinkHold(UsbQueue& q) : q_(q) { ++q_.onWire_; }
    ~LinkHold() { --q_.onWire_; }
    LinkHold(const LinkHold&) = delete;
    LinkHold& operator=(const LinkHold&) = delete;

private:
    UsbQueue& q_;
};

// Exchanges registered per slot by the windows that own them. A slot with no
// exchange registered (its window is closed) is consumed without effect.
class SlotExchanges {
public:
    using Exchange = std::function<void()>;
    void set(int slot, Exchange fn);
    void clear(int slot);
    bool has(int slot) const;
    void run(int slot) const;

private:
    std::array<Exchange, UsbQueue::SlotCount> fns_{};
};

}  // namespace tarvik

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

namespace tarvik {

class UsbQueue {
public:
    static constexpr int SlotCount = 52;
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

    // An exchange is on the wire: a slot's, while tick() runs it, or one a window
    // runs at once from a button under a LinkHold.
    bool onWire() const;

    // Called after every request (the link's thread sleeps until there is work).
    void setOnRequest(std::function<void()> fn);

    uint8_t UsbQueuePos = 0;

private:
    friend class LinkHold;
    mutable std::mutex m_;
    std::array<char, SlotCount> slots_{};
    int onWire_ = 0;
    std::function<void()> onRequest_;
};

// Held by an exchange that runs outside the slots: the queue serves no slot until it
// is released, so the two never share the wire. The plain form takes the wire as it
// is (for a caller that knows it is free); the try form takes it only when no
// exchange is on it, in one step, so nothing can start in between.
class LinkHold {
public:
    explicit LinkHold(UsbQueue& q);
    LinkHold(UsbQueue& q, std::try_to_lock_t);
    ~LinkHold();
    bool held() const { return held_; }
    LinkHold(const LinkHold&) = delete;
    LinkHold& operator=(const LinkHold&) = delete;

private:
    UsbQueue& q_;
    bool held_ = false;
};

// Exchanges registered per slot by the windows that own them, run on the user-
// interface thread (the link hands the slot over and waits). A slot with no exchange
// registered (its window is closed) is consumed without effect. Windows that run
// their exchanges on the link's thread request their slots with the work instead
// (UsbLink::request) and register nothing here.
class SlotExchanges {
public:
    using Exchange = std::function<void()>;
    void set(int slot, Exchange fn);
    void clear(int slot);
    bool has(int slot) const;
    void run(int slot) const;

private:
    mutable std::mutex m_;
    std::array<Exchange, UsbQueue::SlotCount> fns_{};
};

}  // namespace tarvik

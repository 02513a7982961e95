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
    // exchange runs.
    int tick(bool sessionOpen, const std::function<void(int)>& runSlot);

    uint8_t UsbQueuePos = 0;

private:
    std::array<char, SlotCount> slots_{};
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

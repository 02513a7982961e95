/*
 * Keeps one pending mark per slot and hands out at most one marked slot per tick(). request() sets
 * a mark and then calls the wake callback; tick() clears it before running the exchange. m_ guards
 * the marks and the wire count, and is free while either callback runs.
 */
#include "link/usb_queue.h"

namespace tarvik {

namespace {
bool valid(int slot) { return slot >= 0 && slot < UsbQueue::SlotCount; }
}  // namespace

void UsbQueue::request(int slot)
{
    // Copied and called after the unlock: the link's callback takes the link's mutex, which its
    // thread holds while asking anyPending(), so calling it under m_ could deadlock.
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> g(m_);
        if (!valid(slot)) return;
        slots_[static_cast<size_t>(slot)] = Pending;
        wake = onRequest_;
    }
    if (wake) wake();
}

void UsbQueue::cancel(int slot)
{
    std::lock_guard<std::mutex> g(m_);
    if (valid(slot)) slots_[static_cast<size_t>(slot)] = Idle;
}

bool UsbQueue::isPending(int slot) const
{
    std::lock_guard<std::mutex> g(m_);
    return valid(slot) && slots_[static_cast<size_t>(slot)] == Pending;
}

bool UsbQueue::anyPending() const
{
    std::lock_guard<std::mutex> g(m_);
    for (char c : slots_)
        if (c == Pending) return true;
    return false;
}

char UsbQueue::state(int slot) const
{
    std::lock_guard<std::mutex> g(m_);
    return valid(slot) ? slots_[static_cast<size_t>(slot)] : Idle;
}

void UsbQueue::clearAll()
{
    std::lock_guard<std::mutex> g(m_);
    slots_.fill(Idle);
}

bool UsbQueue::onWire() const
{
    std::lock_guard<std::mutex> g(m_);
    return onWire_ > 0;
}

void UsbQueue::setOnRequest(std::function<void()> fn)
{
    std::lock_guard<std::mutex> g(m_);
    onRequest_ = std::move(fn);
}

int UsbQueue::tick(bool sessionOpen, const std::function<void(int)>& runSlot)
{
    int served = -1;
    {
        std::lock_guard<std::mutex> g(m_);
        if (onWire_ > 0) return -1;
        // Without a session, slot 0, the status poll's, gets its turn first.
        if (!sessionOpen) UsbQueuePos = 0;
        const uint8_t start = UsbQueuePos;
        // One full circle at most. With the position at 50 and only slot 3 pending, it tries 50,
        // 51, 0, 1, 2 and 3 and leaves the position at 4.
        do {
            const int slot = UsbQueuePos;
            if (slots_[static_cast<size_t>(slot)] == Pending) {
                slots_[static_cast<size_t>(slot)] = Idle;
                served = slot;
            }
            UsbQueuePos = static_cast<uint8_t>((UsbQueuePos + 1) % SlotCount);
        } while (served < 0 && UsbQueuePos != start);
        // On the wire from the moment the slot is taken: a tick reached from inside
        // the exchange serves nothing.
        if (served >= 0 && runSlot) ++onWire_;
    }
    if (served >= 0 && runSlot) {
        // A destructor, so the count drops also when the exchange throws.
        struct Release {
            UsbQueue& q;
            ~Release()
            {
                std::lock_guard<std::mutex> g(q.m_);
                --q.onWire_;
            }
        } release{*this};
        runSlot(served);
    }
    return served;
}

}  // namespace tarvik

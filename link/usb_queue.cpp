#include "link/usb_queue.h"

namespace tarvik {

namespace {
bool valid(int slot) { return slot >= 0 && slot < UsbQueue::SlotCount; }
}  // namespace

void UsbQueue::request(int slot)
{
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
        if (!sessionOpen) UsbQueuePos = 0;
        const uint8_t start = UsbQueuePos;
        do {
            const int slot = UsbQueuePos;
            if (slots_[static_cast<size_t>(slot)] == Pending) {
                slots_[static_cast<size_t>(slot)] = Idle;
                served = slot;
            }
            UsbQueuePos = static_cast<uint8_t>((UsbQueuePos + 1) % SlotCount);
        } while (served < 0 && UsbQueuePos != start);
        // On the wire from the moment the slot is taken: a hold asked for meanwhile
        // is refused rather than started beside it.
        if (served >= 0 && runSlot) ++onWire_;
    }
    if (served >= 0 && runSlot) {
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

LinkHold::LinkHold(UsbQueue& q) : q_(q), held_(true)
{
    std::lock_guard<std::mutex> g(q_.m_);
    ++q_.onWire_;
}

LinkHold::LinkHold(UsbQueue& q, std::try_to_lock_t) : q_(q)
{
    std::lock_guard<std::mutex> g(q_.m_);
    if (q_.onWire_ == 0) {
        ++q_.onWire_;
        held_ = true;
    }
}

LinkHold::~LinkHold()
{
    if (!held_) return;
    std::lock_guard<std::mutex> g(q_.m_);
    --q_.onWire_;
}

void SlotExchanges::set(int slot, Exchange fn)
{
    std::lock_guard<std::mutex> g(m_);
    if (valid(slot)) fns_[static_cast<size_t>(slot)] = std::move(fn);
}

void SlotExchanges::clear(int slot)
{
    Exchange old;  // destroyed outside the lock: it may hold the last reference to a window
    std::lock_guard<std::mutex> g(m_);
    if (valid(slot)) std::swap(old, fns_[static_cast<size_t>(slot)]);
}

bool SlotExchanges::has(int slot) const
{
    std::lock_guard<std::mutex> g(m_);
    return valid(slot) && static_cast<bool>(fns_[static_cast<size_t>(slot)]);
}

void SlotExchanges::run(int slot) const
{
    // A copy: the exchange may close its own window and clear the slot.
    Exchange fn;
    {
        std::lock_guard<std::mutex> g(m_);
        if (valid(slot)) fn = fns_[static_cast<size_t>(slot)];
    }
    if (fn) fn();
}

}  // namespace tarvik

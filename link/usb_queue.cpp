#include "link/usb_queue.h"

namespace tarvik {

namespace {
bool valid(int slot) { return slot >= 0 && slot < UsbQueue::SlotCount; }
}  // namespace

void UsbQueue::request(int slot)
{
    if (valid(slot)) slots_[static_cast<size_t>(slot)] = Pending;
}

void UsbQueue::cancel(int slot)
{
    if (valid(slot)) slots_[static_cast<size_t>(slot)] = Idle;
}

bool UsbQueue::isPending(int slot) const
{
    return valid(slot) && slots_[static_cast<size_t>(slot)] == Pending;
}

char UsbQueue::state(int slot) const { return valid(slot) ? slots_[static_cast<size_t>(slot)] : Idle; }

void UsbQueue::clearAll() { slots_.fill(Idle); }

int UsbQueue::tick(bool sessionOpen, const std::function<void(int)>& runSlot)
{
    if (onWire_ > 0) return -1;
    if (!sessionOpen) UsbQueuePos = 0;
    const uint8_t start = UsbQueuePos;
    int served = -1;
    do {
        const int slot = UsbQueuePos;
        if (slots_[static_cast<size_t>(slot)] == Pending) {
            slots_[static_cast<size_t>(slot)] = Idle;
            served = slot;
            if (runSlot) {
                LinkHold hold(*this);
                runSlot(slot);
            }
        }
        UsbQueuePos = static_cast<uint8_t>((UsbQueuePos + 1) % SlotCount);
    } while (served < 0 && UsbQueuePos != start);
    return served;
}

void SlotExchanges::set(int slot, Exchange fn)
{
    if (valid(slot)) fns_[static_cast<size_t>(slot)] = std::move(fn);
}

void SlotExchanges::clear(int slot)
{
    if (valid(slot)) fns_[static_cast<size_t>(slot)] = nullptr;
}

bool SlotExchanges::has(int slot) const
{
    return valid(slot) && static_cast<bool>(fns_[static_cast<size_t>(slot)]);
}

void SlotExchanges::run(int slot) const
{
    if (has(slot)) {
        // A copy: the exchange may close its own window and clear the slot.
        Exchange fn = fns_[static_cast<size_t>(slot)];
        fn();
    }
}

}  // namespace tarvik

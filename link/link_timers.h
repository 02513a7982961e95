#pragma once
// The timers that drive a link, written once for the frame and for a server without
// the frame: the status poll (slot 0) every 500 ms, and the queue's tick for an inline
// link, single-shot and re-armed UsbLink::TickMs after each tick ended. A link on its
// own thread ticks there; startQueue() starts that thread instead.
#include <QObject>
#include <functional>

class QTimer;

namespace tarvik {

class UsbLink;

class LinkTimers final : public QObject {
public:
    LinkTimers(UsbLink& link, QObject* parent);

    // While this says no (the frame is closing), the status timer asks nothing.
    void setPollGate(std::function<bool()> mayPoll) { mayPoll_ = std::move(mayPoll); }
    // The queue: the inline link's timer, or the link's own thread.
    void startQueue();
    // The status timer's work: one status poll asked of the link.
    void poll();
    // The queue timer's work: one tick of an inline link (none for a threaded one). Off
    // for the whole tick, so nothing the tick runs can start a second one.
    void tick();

    QTimer* const status;
    QTimer* const queue;

private:
    UsbLink& link_;
    std::function<bool()> mayPoll_;
};

}  // namespace tarvik

/*
 * Turns two Qt timers into calls on the link, one for status polls and one for an inline link's
 * ticks. The constructor only sets them up: startQueue() starts the queue side, while the status
 * timer is left for its user to start.
 */
#include "link/link_timers.h"

#include <QTimer>

#include "link/usb_link.h"

namespace tarvik {

LinkTimers::LinkTimers(UsbLink& link, QObject* parent)
    : QObject(parent), status(new QTimer(this)), queue(new QTimer(this)), link_(link)
{
    status->setInterval(500);
    connect(status, &QTimer::timeout, this, &LinkTimers::poll);
    queue->setInterval(UsbLink::TickMs);
    queue->setSingleShot(true);  // re-armed at the end of each tick
    connect(queue, &QTimer::timeout, this, &LinkTimers::tick);
}

void LinkTimers::startQueue()
{
    if (link_.mode() == UsbLink::Mode::Inline)
        queue->start();
    else
        link_.start();
}

void LinkTimers::poll()
{
    // An unset gate counts as yes.
    if (!mayPoll_ || mayPoll_()) link_.requestStatusPoll();
}

void LinkTimers::tick()
{
    queue->stop();
    if (link_.mode() != UsbLink::Mode::Inline) return;
    link_.tick();
    queue->start();
}

}  // namespace tarvik

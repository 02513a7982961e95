/*
 * Runs controller exchanges one at a time, on a worker thread or inline from tick(). request()
 * stores the work in works_ and then marks the queue's slot; the queue picks a slot, and runSlot()
 * takes the work out and runs it on the session. Results go back through deliver(), which in
 * Thread mode queues them to this object's thread. m_ guards the works, the posted jobs, the idle
 * work and busy_, and is released before callbacks run. It may be held while the queue's mutex is
 * taken, not the other way round.
 */
#include "link/usb_link.h"

#include <QMetaObject>

#include "link/usb_session.h"

namespace tarvik {

UsbLink::UsbLink(TUsb& usb, UsbQueue& queue, Mode mode, QObject* parent)
    : QObject(parent), usb_(usb), queue_(queue), mode_(mode),
      works_(UsbQueue::SlotCount)
{
    qRegisterMetaType<tarvik::LinkPresence>("tarvik::LinkPresence");
    if (mode_ == Mode::Thread) queue_.setOnRequest([this] { wake(); });
}

UsbLink::~UsbLink()
{
    stop();
    queue_.setOnRequest(nullptr);
}

void UsbLink::start()
{
    if (mode_ != Mode::Thread || thread_.joinable() || stopping_) return;
    thread_ = std::thread([this] { loop(); });
}

void UsbLink::stop()
{
    {
        // Set under m_ so the thread cannot test the flag, miss the notification and then sleep
        // for good.
        std::lock_guard<std::mutex> g(m_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void UsbLink::wake()
{
    // Taken and let go, so a request made while the thread decides to sleep is seen.
    { std::lock_guard<std::mutex> g(m_); }
    cv_.notify_all();
}

void UsbLink::request(int slot, QObject* owner, Work work, std::function<void()> dropped)
{
    if (slot < 0 || slot >= UsbQueue::SlotCount) return;
    if (owner && owner != this) {
        bool known = false;
        for (const QObject* w : watched_) known = known || w == owner;
        if (!known) {
            watched_.push_back(owner);
            // A window that goes takes its waiting requests along.
            connect(owner, &QObject::destroyed, this, [this, owner] {
                // Forgotten here so that a later object at the same address is watched again.
                std::erase(watched_, owner);
                // Filled under the lock but destroyed after it, so destructors of captured values
                // do not run with m_ held.
                std::vector<Request> gone;
                {
                    std::lock_guard<std::mutex> g(m_);
                    for (Request& r : works_)
                        if (r.owner == owner) {
                            gone.push_back(std::move(r));
                            r = {};
                        }
                }
            });
        }
    }
    if (dropped) {
        QPointer<QObject> guard(owner);
        // The owner is tested when this runs, not when it is queued, since it may go in between.
        dropped = [guard, fn = std::move(dropped)] {
            if (guard) fn();
        };
    }
    Request old;  // the request it replaces goes outside the lock
    {
        std::lock_guard<std::mutex> g(m_);
        Request& r = works_[size_t(slot)];
        old = std::move(r);
        r = {std::move(work), owner, std::move(dropped)};
    }
    // Marked last, so the thread finds the work in place when it takes the slot, and outside m_,
    // because the queue's callback is wake(), which locks m_ itself.
    queue_.request(slot);
}

void UsbLink::cancel(int slot)
{
    if (slot < 0 || slot >= UsbQueue::SlotCount) return;
    queue_.cancel(slot);
    Request old;
    std::lock_guard<std::mutex> g(m_);
    old = std::move(works_[size_t(slot)]);
    works_[size_t(slot)] = {};
}

void UsbLink::requestStatusPoll()
{
    request(StatusSlot, this, [this](TUsb& usb) { statusPoll(usb); });
}

void UsbLink::deliver(std::function<void()> fn)
{
    if (mode_ == Mode::Inline)
        fn();
    else
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void UsbLink::post(std::function<void()> fn)
{
    // Before start() and after the join nobody would empty posted_, so the caller runs fn itself.
    if (mode_ == Mode::Inline || !thread_.joinable()) {
        fn();
        return;
    }
    {
        std::lock_guard<std::mutex> g(m_);
        posted_.push_back(std::move(fn));
    }
    cv_.notify_all();
}

void UsbLink::setIdleWork(std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> g(m_);
        idleWork_ = std::move(fn);
    }
    cv_.notify_all();
}

int UsbLink::callOnUi(std::function<int()> fn, int fallback)
{
    if (mode_ == Mode::Inline || std::this_thread::get_id() != thread_.get_id()) return fn();
    struct Answer {
        bool done = false;
        int value = 0;
    };
    // Shared, because after a stop this function may return before the queued call runs.
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(
        this,
        [this, answer, fn = std::move(fn)] {
            if (stopping_) return;
            const int v = fn();
            {
                std::lock_guard<std::mutex> g(m_);
                answer->value = v;
                answer->done = true;
            }
            cv_.notify_all();
        },
        Qt::QueuedConnection);
    // The caller must not hold m_. An answer that arrived before the stop still counts; fallback
    // is returned only without one.
    std::unique_lock<std::mutex> lk(m_);
    cv_.wait(lk, [&] { return answer->done || stopping_.load(); });
    return answer->done ? answer->value : fallback;
}

bool UsbLink::idle() const
{
    std::lock_guard<std::mutex> g(m_);
    return !busy_ && posted_.empty() && !queue_.anyPending();
}

int UsbLink::tick()
{
    if (stopping_) return -1;
    std::function<void()> idle;
    {
        std::lock_guard<std::mutex> g(m_);
        idle = idleWork_;
    }
    if (idle) idle();
    return queue_.tick(usb_.Connected, [this](int slot) { runSlot(slot); });
}

void UsbLink::statusPoll(TUsb& usb)
{
    // The frame's status poll: is the controller there, and once per connection its
    // firmware version. A failed poll drops every pending request.
    LinkPresence p;
    if (usb.CheckConnection()) {
        p.present = true;
        p.description = usb.Description;
        p.serialNumber = usb.SerialNumber;
        if (versionPending_) {
            std::string version;
            usb.ReadVersion(version);
            if (!version.empty()) {
                p.version = version;
                versionPending_ = false;
            }
        }
    } else {
        versionPending_ = true;
        // The slots are cleared before the works are taken. A request slipping in between loses
        // its work to the swap and is reported as dropped, its slot later finding nothing to run;
        // in the opposite order its work would stay with an idle slot, neither run nor reported.
        queue_.clearAll();
        // Full size, since the swap makes it the new works_.
        std::vector<Request> dropped(UsbQueue::SlotCount);
        {
            std::lock_guard<std::mutex> g(m_);
            works_.swap(dropped);
        }
        for (Request& r : dropped)
            if (r.dropped) deliver(std::move(r.dropped));
    }
    deliver([this, p] { emit polled(p); });
}

void UsbLink::runSlot(int slot)
{
    Work work;
    {
        // Emptied before the work runs, so a request made during the exchange is kept for a later
        // tick.
        std::lock_guard<std::mutex> g(m_);
        work = std::move(works_[size_t(slot)].work);
        works_[size_t(slot)] = {};
    }
    if (work)
        work(usb_);
    else if (slot == StatusSlot)
        statusPoll(usb_);
    // Otherwise nothing was asked for (its window has gone): consumed without effect.
}

void UsbLink::loop()
{
    using Steady = std::chrono::steady_clock;
    auto next = Steady::now();
    for (;;) {
        std::vector<std::function<void()>> jobs;
        std::function<void()> idle;
        {
            std::unique_lock<std::mutex> lk(m_);
            for (;;) {
                if (stopping_) return;
                if (!posted_.empty()) break;
                const bool due = Steady::now() >= next;
                if (due && (idleWork_ || queue_.anyPending())) break;
                // Nothing to do: sleep until a request, a post or the next tick.
                if (due)
                    cv_.wait(lk);
                else
                    cv_.wait_until(lk, next);
            }
            jobs.swap(posted_);
            idle = idleWork_;
        }
        for (auto& j : jobs) j();
        // A post may wake the loop early: with the last tick ended at 100 ms, one made at 104 runs
        // at once, and the next exchange still waits for 110.
        if (Steady::now() < next) continue;
        if (idle) idle();
        {
            // Raised before the queue gives up the slot, so idle() stays false from pending to
            // finished.
            std::lock_guard<std::mutex> g(m_);
            busy_ = true;
        }
        queue_.tick(usb_.Connected, [this](int slot) { runSlot(slot); });
        {
            std::lock_guard<std::mutex> g(m_);
            busy_ = false;
        }
        // The next tick comes a tick's length after this one ended.
        next = Steady::now() + std::chrono::milliseconds(TickMs);
    }
}

}  // namespace tarvik

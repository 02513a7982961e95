#pragma once
// UsbLink: the controller link on a thread of its own. The request slots are served
// there, one exchange at a time, each as plain sequential code with its pauses as real
// sleeps of that thread; the user-interface thread never waits for the controller.
//
//   UI thread                          link thread
//   ---------                          -----------
//   request(slot, owner, work, done)   every 10 ms after the last tick ended: the next
//     (what to send is taken now;        pending slot, round robin; its work runs over
//      a second request before the       the session (purge, command, pause, block)
//      slot runs replaces the first)     and returns a result
//   done(result) on the owner  <------ the result, queued to the UI thread; dropped
//                                        when the owner is gone
//
// Tests run the same link code inline: Mode::Inline serves one tick on the calling
// thread when tick() is called (the frame's queue timer, or the test itself), with
// the results handed over at once, so window tests stay on virtual time.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/usb_queue.h"
#include "link/request_slots.h"

namespace tarvik {

class TUsb;

// What the status poll (slot 0) found.
struct LinkPresence {
    bool present = false;
    std::string description;
    std::string serialNumber;
    // The firmware version, read once per connection; empty until it has answered.
    std::string version;
};

class UsbLink : public QObject {
    Q_OBJECT
public:
    enum class Mode { Inline, Thread };
    using Work = std::function<void(TUsb&)>;
    // The status poll's slot and the pause between two queue ticks.
    static constexpr int StatusSlot = Slots::StatusPoll;
    static constexpr int TickMs = 10;

    UsbLink(TUsb& usb, UsbQueue& queue, Mode mode, QObject* parent = nullptr);
    ~UsbLink() override;

    Mode mode() const { return mode_; }
    // Thread: starts the link's thread (Inline: nothing).
    void start();
    // Thread: no new exchange starts; a running one finishes (a transfer ends at its
    // next block boundary, see stopping()); returns once the thread has ended.
    void stop();
    // Set by stop(): a transfer running on the link's thread checks it between blocks
    // and ends there, with nothing half sent.
    bool stopping() const { return stopping_.load(); }

    // ---- user-interface thread ----

    // Marks the slot with the work its exchange is to run, in place of one still
    // pending. The work runs on the link's thread and must touch nothing but the
    // session and what it captured. When the owner is destroyed before the slot is
    // served, the work is dropped and the slot consumed without effect. dropped runs
    // (on the user-interface thread, while the owner lives) when a failed status poll
    // drops the request before it ran; a request replaced by a newer one or
    // cancelled is not reported.
    void request(int slot, QObject* owner, Work work, std::function<void()> dropped = {});
    // The same with a result: done(result) runs on the user-interface thread once
    // the exchange has ended, unless the owner has gone by then.
    template <class R>
    void request(int slot, QObject* owner, std::function<R(TUsb&)> work,
                 std::function<void(const R&)> done, std::function<void()> dropped = {})
    {
        auto toOwner = toUi<R>(owner, std::move(done));
        request(slot, owner, [work = std::move(work), toOwner](TUsb& usb) { toOwner(work(usb)); },
                std::move(dropped));
    }
    void cancel(int slot);
    bool isPending(int slot) const { return queue_.isPending(slot); }

    // A function the link's thread calls to hand a value to fn on the user-interface
    // thread, while owner lives: a transfer's progress, an exchange's result. Made on
    // the user-interface thread.
    template <class T>
    std::function<void(const T&)> toUi(QObject* owner, std::function<void(const T&)> fn)
    {
        QPointer<QObject> guard(owner);
        auto shared = std::make_shared<std::function<void(const T&)>>(std::move(fn));
        return [this, guard, shared](const T& value) {
            deliver([guard, shared, value] {
                if (guard) (*shared)(value);
            });
        };
    }

    // The status poll: marks slot 0. Its result comes as polled().
    void requestStatusPoll();

    // Runs fn on the link's thread between exchanges (Inline: at once). For what must
    // never run beside an exchange: the simulated bench's cable and faults.
    void post(std::function<void()> fn);
    // Runs on the link's thread between exchanges, about every tick: the simulated
    // bench's serial side lives there with the rest of the simulated hardware.
    void setIdleWork(std::function<void()> fn);

    // From the link's thread: runs fn on the user-interface thread and waits for its
    // answer (elsewhere: calls it at once). For the one window the session may need in
    // the middle of a status poll, the controller selection when several are attached;
    // fallback when the link stops meanwhile.
    int callOnUi(std::function<int()> fn, int fallback);

    // Inline: one run of the queue timer on the calling thread; the slot served, or -1.
    int tick();

    // Tests: the link's thread is between exchanges with nothing pending.
    bool idle() const;

signals:
    // Every status poll's result, on the user-interface thread.
    void polled(const tarvik::LinkPresence& presence);

private:
    void deliver(std::function<void()> fn);
    void runSlot(int slot);
    void statusPoll(TUsb& usb);
    void loop();
    void wake();

    struct Request {
        Work work;
        const QObject* owner = nullptr;
        std::function<void()> dropped;  // guarded by the owner, run on the UI thread
    };

    TUsb& usb_;
    UsbQueue& queue_;
    const Mode mode_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<Request> works_;                 // per slot, guarded by m_
    std::vector<std::function<void()>> posted_;  // guarded by m_
    std::function<void()> idleWork_;             // guarded by m_
    bool busy_ = false;                          // the link's thread is serving a slot
    std::thread thread_;
    std::vector<const QObject*> watched_;        // owners whose destruction drops works

    // The link thread's own state.
    bool versionPending_ = true;
};

}  // namespace tarvik

#pragma once
// The transceiver's state as the program last heard it from the controller, shared by
// everything that shows or serves it: the DDS panel and the CAT server each publish
// the status blocks they read and hear of the other's, so a change made through one
// shows in the other at once and neither reads the controller again for news the
// other has just fetched.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/dds_status.h"

namespace tarvik {

class DdsShared {
public:
    // Who published; a listener passes over its own publications.
    using Source = const void*;
    using Listener = std::function<void(const DdsStatus& status, Source from)>;

    // Listening lasts as long as this object; it may outlive the shared state.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& o) noexcept;
        ~Subscription();

    private:
        friend class DdsShared;
        struct Listeners;
        Subscription(std::weak_ptr<Listeners> l, int id) : listeners_(std::move(l)), id_(id) {}
        std::weak_ptr<Listeners> listeners_;
        int id_ = 0;
    };

    DdsShared();

    bool known() const { return readAtMs_ >= 0; }
    const DdsStatus& status() const { return status_; }
    // When the controller reported it (clock ms); -1 while nothing is known.
    int64_t readAtMs() const { return readAtMs_; }

    // A status block read from the controller at atMs.
    void publish(const DdsStatus& status, int64_t atMs, Source from);
    // A VFO's frequency changed by a tuning step whose write is on its way: the status
    // keeps its time (the controller has not confirmed it yet) but shows the new value.
    void tuned(Vfo v, int32_t hz, Source from);
    // Nothing more is known (the controller is gone): the next reader asks it again.
    void forget();

    [[nodiscard]] Subscription listen(Listener l);

private:
    void tell(Source from);

    DdsStatus status_;
    int64_t readAtMs_ = -1;
    std::shared_ptr<Subscription::Listeners> listeners_;
};

}  // namespace tarvik

#include "core/dds_shared.h"

#include <vector>

namespace tarvik {

struct DdsShared::Subscription::Listeners {
    std::map<int, Listener> byId;
    int nextId = 1;
};

DdsShared::Subscription& DdsShared::Subscription::operator=(Subscription&& o) noexcept
{
    if (this != &o) {
        Subscription old(std::move(*this));
        listeners_ = std::move(o.listeners_);
        id_ = o.id_;
    }
    return *this;
}

DdsShared::Subscription::~Subscription()
{
    if (auto l = listeners_.lock()) l->byId.erase(id_);
}

DdsShared::DdsShared() : listeners_(std::make_shared<Subscription::Listeners>()) {}

void DdsShared::publish(const DdsStatus& status, int64_t atMs, Source from)
{
    status_ = status;
    readAtMs_ = atMs;
    tell(from);
}

void DdsShared::tuned(Vfo v, int32_t hz, Source from)
{
    if (!known()) return;  // nothing to amend; the next status brings the frequency
    status_.vfo(v).Frequency = hz;
    tell(from);
}

void DdsShared::forget() { readAtMs_ = -1; }

DdsShared::Subscription DdsShared::listen(Listener l)
{
    const int id = listeners_->nextId++;
    listeners_->byId[id] = std::move(l);
    return Subscription(listeners_, id);
}

void DdsShared::tell(Source from)
{
    // A listener may stop listening (its window closes) or publish in turn: work on a
    // copy, and skip one that has gone meanwhile.
    const std::vector<std::pair<int, Listener>> copy(listeners_->byId.begin(), listeners_->byId.end());
    const DdsStatus s = status_;
    for (const auto& [id, l] : copy)
        if (listeners_->byId.count(id)) l(s, from);
}

}  // namespace tarvik

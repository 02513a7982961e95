#include "trxpanel/dds_shared.h"

#include <vector>

namespace tarvik {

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

int DdsShared::listen(Listener l)
{
    const int id = nextId_++;
    listeners_[id] = std::move(l);
    return id;
}

void DdsShared::unlisten(int id) { listeners_.erase(id); }

void DdsShared::tell(Source from)
{
    // A listener may unlisten (its window closes) or publish in turn: work on a copy.
    std::vector<std::pair<int, Listener>> copy(listeners_.begin(), listeners_.end());
    const DdsStatus s = status_;
    for (auto& [id, l] : copy)
        if (listeners_.count(id)) l(s, from);
}

}  // namespace tarvik

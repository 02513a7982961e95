#include "trxpanel/tuning_guard.h"

namespace tarvik {

void TuningGuard::tuned(Vfo v, int32_t hz) { s_[size_t(v)] = {true, hz, -1}; }

void TuningGuard::written(Vfo v, int64_t nowMs)
{
    State& s = s_[size_t(v)];
    if (s.active) s.since = nowMs;
}

void TuningGuard::writeFailed(Vfo v) { s_[size_t(v)].active = false; }

int32_t TuningGuard::settle(Vfo v, int32_t reported, int32_t local, bool writePending,
                            int64_t nowMs)
{
    State& s = s_[size_t(v)];
    if (!s.active) return reported;
    if (writePending) {
        s.since = -1;
        return local;
    }
    // A write dropped from the queue (the controller went away) never went out: the
    // hold counts from the first status that finds nothing pending.
    if (s.since < 0) s.since = nowMs;
    if (reported == s.expected || nowMs - s.since >= HoldMs) {
        s.active = false;
        return reported;
    }
    return local;
}

}  // namespace tarvik

#pragma once
// Keeps the frequency a tuning step builds on until the controller has taken it.
//
// A step changes the VFO's frequency in the panel and queues its write. A status read
// that runs before that write, or one answered late by a slow board (an answer left
// over from before the write), still reports the old frequency; taking it would make
// the next step build on the old frequency again: steps were lost and the same
// frequency written twice. So the panel keeps its own frequency while the write is
// queued or on the wire, and afterwards until a status reports the written frequency.
// A status that keeps reporting another one (the controller did not take the
// frequency, or was tuned at the radio) wins once HoldMs have passed since the write.
// Reads that failed say nothing about the controller and never end the hold.
#include <array>
#include <cstdint>

#include "core/dds_status.h"

namespace tarvik {

class TuningGuard {
public:
    // Longer than any answer of a board that still works is late.
    static constexpr int64_t HoldMs = 1000;

    // The panel's frequency of v became hz (a step or a typed frequency); its write is
    // queued.
    void tuned(Vfo v, int32_t hz);
    // The write for v went out at nowMs.
    void written(Vfo v, int64_t nowMs);
    // The write for v failed: the controller's frequency is shown from the next status.
    void writeFailed(Vfo v);
    // A status read at nowMs reported `reported` for v while the panel shows `local`;
    // writePending: a write for v is still queued or on the wire. Returns the
    // frequency to show.
    int32_t settle(Vfo v, int32_t reported, int32_t local, bool writePending, int64_t nowMs);
    bool holding(Vfo v) const { return s_[size_t(v)].active; }

private:
    struct State {
        bool active = false;
        int32_t expected = 0;
        int64_t since = -1;  // when the write went out; -1 while it is still queued
    };
    std::array<State, 2> s_{};
};

}  // namespace tarvik

#pragma once
// Real time, counting what a transfer asked to pause: the benchmarks compare a
// transfer's wall time with the pauses it is documented to take.
#include <cstdint>

#include "common/clock.h"

namespace tarvik::bench {

class CountingClock final : public Clock {
public:
    int64_t nowMs() const override { return real.nowMs(); }
    void pause(int ms) override
    {
        paused += ms;
        real.pause(ms);
    }
    void processMessages() override {}
    RealClock real;
    int64_t paused = 0;
};

}  // namespace tarvik::bench

#pragma once
// A clock for tests that run the link on its own thread, safe from both threads.
//  - Virtual: pauses add to the time at once (as VirtualClock does), so a test sees the
//    exact documented timing without waiting for it; a pause can be held, and the link's
//    thread waits in it until the test lets it go: "while the exchange is in its pause"
//    becomes a state a test can stand in.
//  - Real: pauses sleep and time is the steady clock (what the program does).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "common/clock.h"

namespace tarvik::test {

class LinkTestClock final : public Clock {
public:
    enum class Mode { Virtual, Real };
    explicit LinkTestClock(Mode mode = Mode::Virtual) : mode_(mode) {}

    int64_t nowMs() const override;
    void pause(int ms) override;
    void processMessages() override {}
    void advance(int64_t ms) { now_ += ms; }

    // The next pause of at least minMs (virtual time) is held until release().
    void holdNextPause(int minMs);
    // A thread waits in a held pause now.
    bool holding() const;
    void release();

private:
    const Mode mode_;
    RealClock real_;
    std::atomic<int64_t> now_{0};
    mutable std::mutex m_;
    std::condition_variable cv_;
    int holdMin_ = -1;
    bool holding_ = false;
    bool released_ = false;
};

}  // namespace tarvik::test

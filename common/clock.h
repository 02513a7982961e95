#pragma once
// One clock for every pause of an exchange (and, for exchanges not yet moved to the
// link's thread, every "let pending messages run").
// The program runs on RealClock, whose pauses are sleeps of the link's thread; tests
// and the simulator share a VirtualClock so a twelve-second transfer is checked in
// milliseconds and with exact timing.
#include <cstdint>
#include <functional>

namespace tarvik {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary origin, monotonic.
    virtual int64_t nowMs() const = 0;
    // The pause of an exchange: "reset the delay event and wait n ms". Blocks the caller
    // (the link's thread). Safe from any thread.
    virtual void pause(int ms) = 0;
    // Let pending window messages run (repaints, timers of other windows). No exchange
    // of the controller link calls it (they run on the link's thread); what is left is
    // work of the user-interface thread that is not the link: the direct DSP load over
    // the DSP's own port, the update window's transfers, the web window, the report
    // window waiting for a data file.
    virtual void processMessages() = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    int64_t nowMs() const override;
    void pause(int ms) override;
    void processMessages() override;

private:
    int64_t origin_;
};

// Time moves only when someone pauses or advances it. processMessages() runs the hook
// (by default nothing), so tests decide whether the event loop runs where the window
// lets it.
// The pause hook runs at the end of every pause: with the link inline, it is where a
// test does what the user-interface thread would do while the link's thread sleeps.
// One thread only (tests run the link inline).
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(int64_t start = 0) : now_(start) {}
    int64_t nowMs() const override { return now_; }
    void pause(int ms) override;
    void processMessages() override;
    void advance(int64_t ms) { now_ += ms; }
    void setMessageHook(std::function<void()> hook) { hook_ = std::move(hook); }
    void setPauseHook(std::function<void(int ms)> hook) { pauseHook_ = std::move(hook); }
    int64_t pausedTotalMs() const { return paused_; }

private:
    int64_t now_;
    int64_t paused_ = 0;
    std::function<void()> hook_;
    std::function<void(int)> pauseHook_;
};

}  // namespace tarvik

/*
 * Lets a test stop another thread inside a virtual pause: holdNextPause arms it, holding tells
 * when it is reached, release ends it.
 */
#include "tests/support/link_clock.h"

namespace tarvik::test {

int64_t LinkTestClock::nowMs() const { return mode_ == Mode::Real ? real_.nowMs() : now_.load(); }

void LinkTestClock::pause(int ms)
{
    if (mode_ == Mode::Real) {
        real_.pause(ms);
        return;
    }
    if (ms > 0) now_ += ms;
    std::unique_lock<std::mutex> lk(m_);
    if (holdMin_ < 0 || ms < holdMin_) return;
    // Disarmed at once, so one holdNextPause holds one pause.
    holdMin_ = -1;
    holding_ = true;
    // Cleared here so that an earlier release cannot end this hold.
    released_ = false;
    cv_.notify_all();
    cv_.wait(lk, [this] { return released_; });
    holding_ = false;
}

void LinkTestClock::holdNextPause(int minMs)
{
    std::lock_guard<std::mutex> g(m_);
    holdMin_ = minMs;
}

bool LinkTestClock::holding() const
{
    std::lock_guard<std::mutex> g(m_);
    return holding_;
}

void LinkTestClock::release()
{
    {
        std::lock_guard<std::mutex> g(m_);
        released_ = true;
        holdMin_ = -1;
    }
    cv_.notify_all();
}

}  // namespace tarvik::test

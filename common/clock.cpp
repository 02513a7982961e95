#include "common/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>

namespace tarvik {

namespace {
int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RealClock::RealClock() : origin_(steadyMs()) {}

int64_t RealClock::nowMs() const { return steadyMs() - origin_; }

void RealClock::pause(int ms)
{
    // The controller needs the gap on the wire; the caller's thread (the link's own)
    // waits, as the board's protocol expects one command at a time with nothing in
    // between.
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void RealClock::processMessages()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void VirtualClock::pause(int ms)
{
    if (ms > 0) {
        now_ += ms;
        paused_ += ms;
    }
    if (pauseHook_) {
        // Once: what the hook does may pause in turn (an exchange it runs inline).
        auto hook = std::move(pauseHook_);
        hook(ms);
        if (!pauseHook_) pauseHook_ = std::move(hook);
    }
}

void VirtualClock::processMessages()
{
    if (hook_) hook_();
}

}  // namespace tarvik

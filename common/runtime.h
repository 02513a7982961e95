#pragma once
// The program-wide clock and message facade. The program installs a RealClock and the
// Qt message boxes at start; tests install a VirtualClock and RecordingMessages with
// ScopedRuntime. Everything that pauses or asks the user reaches them through here.
#include "common/clock.h"
#include "common/messages.h"

namespace tarvik {

Clock& appClock();
Messages& appMessages();
void installRuntime(Clock* clock, Messages* messages);

class ScopedRuntime {
public:
    ScopedRuntime(Clock& clock, Messages& messages);
    ~ScopedRuntime();
    ScopedRuntime(const ScopedRuntime&) = delete;
    ScopedRuntime& operator=(const ScopedRuntime&) = delete;

private:
    Clock* oldClock_;
    Messages* oldMessages_;
};

}  // namespace tarvik

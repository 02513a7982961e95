/*
 * Keeps two global pointers to the current clock and message facade, and falls back to built-in
 * objects while they are null. ScopedRuntime swaps both and puts the old ones back, so nested
 * scopes must end in reverse order.
 */
#include "common/runtime.h"

namespace tarvik {

namespace {
RealClock& defaultClock()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static RealClock c;
    return c;
}
ConsoleMessages& defaultMessages()
{
    static ConsoleMessages m;
    return m;
}
Clock* g_clock = nullptr;
Messages* g_messages = nullptr;
}  // namespace

Clock& appClock() { return g_clock ? *g_clock : defaultClock(); }
Messages& appMessages() { return g_messages ? *g_messages : defaultMessages(); }

void installRuntime(Clock* clock, Messages* messages)
{
    // The pointers are not owned: the objects must outlive their installation. Null brings the
    // default back.
    g_clock = clock;
    g_messages = messages;
}

ScopedRuntime::ScopedRuntime(Clock& clock, Messages& messages)
    : oldClock_(g_clock), oldMessages_(g_messages)
{
    installRuntime(&clock, &messages);
}

ScopedRuntime::~ScopedRuntime() { installRuntime(oldClock_, oldMessages_); }

}  // namespace tarvik

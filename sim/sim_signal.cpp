/*
 * Makes a signal level out of two sine waves, or holds it fixed, and shares one such signal per
 * board.
 */
#include "sim/sim_signal.h"

#include <cmath>

namespace tarvik {

SimSignal::SimSignal(bool deterministic)
{
    if (deterministic) fixed = FixedLevel;
}

int SimSignal::levelAt(int64_t nowMs) const
{
    if (fixed) return *fixed;
    const double t = double(nowMs) / 1000.0;
    // The two periods fall into step again only after 901 s (53 * 17 = 170 * 5.3).
    const double fade = 22 * std::sin(2 * M_PI * t / 17.0) + 6 * std::sin(2 * M_PI * t / 5.3 + 1.0);
    return int(std::lround(48 + fade));
}

SimSignal* shareSimSignal(SimBoard& board, const std::shared_ptr<SimSignal>& own)
{
    if (SimSignal* s = board.model<SimSignal>()) return s;
    board.addModel(own);
    return own.get();
}

}  // namespace tarvik

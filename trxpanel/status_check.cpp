/*
 * Checks a decoded status field by field, VFO A before VFO B and the mode in force last, and
 * returns the first problem found as text.
 */
#include "trxpanel/status_check.h"

#include "trxpanel/band_table.h"

namespace tarvik {

std::string receiverRangeText() { return "1.8 to 54 MHz"; }

std::string statusProblem(const DdsStatus& s)
{
    for (int i = 0; i < 2; ++i) {
        const VfoRecord& r = s.Vfos[size_t(i)];
        const std::string vfo = i == 0 ? "VFO A" : "VFO B";
        // Both limits are inclusive: 1800000 passes, 1799999 is refused.
        if (!inReceiverRange(r.Frequency))
            return vfo + " frequency " + std::to_string(r.Frequency) + " Hz is outside " +
                   receiverRangeText();
        if (r.Mode > 3) return vfo + " mode " + std::to_string(r.Mode) + " is not one of the four modes";
        // Colour sets count from 1, unlike the modes, so 0 is refused too.
        if (r.ColourSet < 1 || r.ColourSet > 3)
            return vfo + " colour set " + std::to_string(r.ColourSet) + " is not 1 to 3";
        // Indexes count from zero, so BandCount itself is already one too far.
        if (s.Band[size_t(i)] >= BandCount)
            return vfo + " band index " + std::to_string(s.Band[size_t(i)]) + " is beyond the band table";
    }
    if (s.ModeInForce > 3)
        return "mode in force " + std::to_string(s.ModeInForce) + " is not one of the four modes";
    return {};
}

}  // namespace tarvik

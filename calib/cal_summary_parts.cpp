/*
 * Number formatting, loading of a calibration pair and naming of the summary file, using integer
 * arithmetic throughout.
 */
#include "calib/cal_summary_parts.h"

#include <cstdio>

#include "common/runtime.h"
#include "core/settings.h"

namespace tarvik {

std::string fixedText(int64_t value, int64_t divisor, int decimals)
{
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const int64_t num = value * scale;
    int64_t q = num / divisor;
    const int64_t r = num % divisor;
    const int64_t absR = r < 0 ? -r : r;
    const int64_t absD = divisor < 0 ? -divisor : divisor;
    // Rounds halves away from zero: -1235 over 100 with one decimal leaves -123 remainder -50,
    // which becomes -124 and prints as -12.4.
    if (2 * absR >= absD) q += ((num < 0) != (divisor < 0)) ? -1 : 1;
    // The sign is taken after rounding, so -4 over 100 with one decimal prints 0.0 without a
    // minus.
    const bool negative = q < 0;
    const uint64_t u = negative ? uint64_t(0) - uint64_t(q) : uint64_t(q);
    std::string s = std::to_string(u / uint64_t(scale));
    if (decimals > 0) {
        std::string frac = std::to_string(u % uint64_t(scale));
        // Restores leading zeros of the fraction: 5 over 100 with two decimals gives 0.05.
        s += "." + std::string(size_t(decimals) - frac.size(), '0') + frac;
    }
    return negative ? "-" + s : s;
}

int LoadCalibrationFiles(const std::string& fwdFile, const std::string& refFile, CalRecord& forward,
                         CalRecord& reflected)
{
    int read = 0;
    // The files are tried independently, so one failure still lets the other load.
    if (readCalFile(fwdFile, forward)) ++read;
    else appMessages().warning("Forward calibration file not found");
    if (readCalFile(refFile, reflected)) ++read;
    else appMessages().warning("Reflected calibration file not found");
    return read;
}

std::string calSummaryFileName(const std::string& tempFolder, int msOfDay)
{
    char buf[32];
    // For example, 45296789 ms gives DATA_123456789.RTF.
    std::snprintf(buf, sizeof buf, "DATA_%02d%02d%02d%03d.RTF", msOfDay / 3600000, msOfDay / 60000 % 60,
                  msOfDay / 1000 % 60, msOfDay % 1000);
    return joinPath(tempFolder, buf);
}

}  // namespace tarvik

#pragma once
// A calibration summary as the summary builder writes it, line by line in its
// documented form, from values of our own: the tests' stand-in for the builder's output.
#include <string>

namespace tarvik::test {

struct SummaryValues {
    double fwdFullScale = 150.0;
    double refFullScale = 30.0;
    double mismatchWatts = 30.0;   // reflected mismatch power
    double mismatchSeconds = 6.0;
    int fwdAdc[32];
    double fwdWatts[32];
    int refAdc[32];
    double refWatts[32];
    double fwdNorm[32];
    double refNorm[32];
    SummaryValues();
};

// The whole document; colour false gives every selector "\cf0 ".
std::string summaryRtf(const SummaryValues& v, bool colour = true, int columnUnit = 60,
                       const std::string& fontName = "Ariel", int fontSize = 9,
                       const std::string& date = "23/12/2004");

// A number as the summary writes it: fixed notation with that many decimals.
std::string fixed(double v, int decimals);

}  // namespace tarvik::test

/*
 * Builds a whole RTF calibration summary as one string from a set of made-up values. The
 * constructor fills the six columns of 32 values as straight lines, and summaryRtf writes them
 * between the font and colour header and the closing brace, sending its watts and seconds through
 * fixed. No state is kept between calls, so equal arguments give equal text while the C numeric
 * locale stays the same.
 */
#include "tests/reports/summary_fixture.h"

#include <cstdio>

namespace tarvik::test {

// Each column has its own start and step, so two swapped columns change the text. The last row has
// fwdAdc 17 + 31 * 31 = 978 and refAdc 11 + 29 * 31 = 910.
SummaryValues::SummaryValues()
{
    for (int i = 0; i < 32; ++i) {
        fwdAdc[i] = 17 + 31 * i;
        fwdWatts[i] = 0.3 + 4.7 * i;
        refAdc[i] = 11 + 29 * i;
        refWatts[i] = 0.1 + 0.9 * i;
        fwdNorm[i] = 0.25 + 4.5 * i;
        refNorm[i] = 0.05 + 0.85 * i;
    }
}

// The decimal mark follows LC_NUMERIC. Where exact ties round to even, as in glibc, 0.25 with one
// decimal gives "0.2" and 4.75 gives "4.8".
std::string fixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string summaryRtf(const SummaryValues& v, bool colour, int u, const std::string& fontName, int fontSize,
                       const std::string& date)
{
    // The space ending each selector closes the RTF control word and is not shown. Without it a
    // number that follows would join the colour: "\cf6 " and 17 would read as colour 617.
    const std::string plain = "\\cf0 ";
    const std::string heading = colour ? "\\cf8 " : plain;
    const std::string tableTitle = colour ? "\\cf4 " : plain;
    const std::string adc = colour ? "\\cf6 " : plain;
    const std::string watts = colour ? "\\cf3 " : plain;
    auto size = [fontSize](char code) {
        // \fs counts half points, hence the doubling. With fontSize 9, 'E' gives \fs26, 'L' gives
        // \fs22 and 'N', which has no case of its own, gives \fs18.
        const int d = code == 'E' ? 4 : code == 'L' ? 2 : code == 'S' ? -1 : 0;
        return "\\fs" + std::to_string(2 * (fontSize + d)) + " ";
    };
    const std::string nl = "\r\n";
    // These distances are in twips, 20 to a point. With u = 60 the tab stop and left indent are
    // 1200, and the negative first-line indent of 1080 starts each row at 120.
    const std::string tableFormat = "\\pard\\tx" + std::to_string(20 * u) + " \\li" + std::to_string(20 * u) +
                                    " \\fi-" + std::to_string(18 * u) + " ";
    std::string s;
    // OpenDocument
    s += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fnil\\fcharset0 " + fontName +
         ";}{\\f1\\fnil\\fcharset0 Courier New;}}" + nl;
    // The bare semicolon is entry 0, the default colour, so the rows below count from 1: \cf3 is
    // {0, 0, 195} and \cf8 is {0, 0, 90}. Reordering rows recolours the text.
    s += "{\\colortbl ;" + nl;
    const int rgb[9][3] = {{210, 0, 0}, {0, 135, 0}, {0, 0, 195}, {0, 120, 120}, {150, 75, 30},
                           {180, 0, 135}, {0, 150, 75}, {0, 0, 90},  {0, 0, 0}};
    for (const auto& c : rgb)
        s += "\\red" + std::to_string(c[0]) + "\\green" + std::to_string(c[1]) + "\\blue" + std::to_string(c[2]) +
             ";" + nl;
    s += "}" + nl;
    s += "\\viewkind4\\uc1\\pard\\f0 " + nl;
    // WriteTitle
    s += plain + size('E') + "\\b Quelta SWR calibration summary\\b0" + nl;
    s += size('L') + "     " + date + size('N') + "\\par \\par" + nl;
    // WriteFullScaleSection
    s += heading;
    s += "\\b Power meter full scale watts.\\b0 \\par" + nl;
    s += " 40x2 or 20x4 character displays: Power meter scales will only be labelled if full scale range is "
         "130w or 25w.\\par " + nl;
    s += " 320x240 graphics display: Available full scale ranges are 150w, 75w, 30w, 15w and 7.5w.\\par " + nl;
    s += "    Quelta-Brenvale automatically selects next closest range above specified full scale watts.\\par "
         "\\par" + nl;
    s += "\\tab Forward full scale watts  =  \\b " + fixed(v.fwdFullScale, 2) + "\\b0 \\par " + nl;
    s += "\\tab Reflected full scale watts  =  \\b " + fixed(v.refFullScale, 2) + "\\b0 \\par \\par" + nl;
    s += "\\b PA bias shut down settings.\\b0 \\par " + nl;
    s += "\\tab Reflected mismatch watts  =  \\b " + fixed(v.mismatchWatts, 1) + "\\b0 \\par " + nl;
    s += "\\tab Reflected mismatch seconds  =  \\b " + fixed(v.mismatchSeconds, 1) + "\\b0 \\par " + nl;
    s += "\\par " + nl;
    // WriteHeading
    s += heading + size('L') + "\\b ATmega2560 ADC level / forward & reflected watts calibration" + size('N') +
         "\\b0 \\par \\par " + nl;
    // WriteSummaryTable
    s += tableFormat;
    s += tableTitle + "\\b Data entered: \\tab \\tab \\tab \\tab \\tab \\tab \\tab Data normalised:\\b0 " + nl;
    s += "\\par \\par" + nl;
    s += "\\b " + adc + "fwd adc\\tab \\tab " + watts + "fwd w\\tab \\tab " + adc + "ref adc\\tab \\tab " + watts +
         "ref w" + "\\tab \\tab " + adc + "adc \\tab \\tab " + watts + "fwd w\\tab \\tab ref w\\b0 " + nl;
    s += "\\par \\par " + nl;
    const std::string S = "    \\tab \\tab ";
    for (int i = 0; i < 32; ++i) {
        // The fifth column is the row's evenly spaced ADC level, from 0 to 992, and not a value of
        // v. Row 1 reads 48, 5.0, 40, 1.0, 32, 4.8, 0.9.
        s += adc + std::to_string(v.fwdAdc[i]) + S + watts + fixed(v.fwdWatts[i], 1) + S + adc +
             std::to_string(v.refAdc[i]) + S + watts + fixed(v.refWatts[i], 1) + S + adc + std::to_string(32 * i) +
             S + watts + fixed(v.fwdNorm[i], 1) + S + watts + fixed(v.refNorm[i], 1) + "\\par " + nl;
    }
    s += "\\par  " + nl;
    // CloseDocument
    s += "\\par }" + nl;
    return s;
}

}  // namespace tarvik::test

#pragma once
// The calibration summary: the forward and reflected calibrations side by side as an
// RTF document (full scale and PA protection settings, then for each of the 32 points
// the entered readings and powers next to the normalised curves), written through the
// report layer's line document. The report window shows and prints it; tarvik-cli
// writes it with `cal summary`. Built only with reports/.
#include <string>

#include "calib/cal_record.h"
#include "calib/cal_summary_parts.h"
#include "reports/rtf_writer.h"

namespace tarvik {

// The document builder. Each operation writes its lines (CR LF endings, ANSI) to the
// open document; CloseDocument says whether every write reached the file.
class TRichText {
public:
    std::string TableFormat;   // paragraph format of the summary table (PrepareFormats)
    std::string FontName = "Ariel";
    int FontSize = 9;          // points
    int ColumnUnit = 60;       // pixels; the tab stops are made from it
    std::string Date;          // the title's date; empty: today, system short format

    void PrepareFormats();
    void SelectColours(bool colour);
    bool OpenDocument(const std::string& path);
    void WriteTitle(const std::string& text);
    void WriteFullScaleSection(const CalRecord& forward, const CalRecord& reflected);
    void WriteHeading(const std::string& text);
    void WriteSummaryTable(const CalRecord& forward, const CalRecord& reflected);
    bool CloseDocument();

    // "\fs" with twice (FontSize + d) for a size code: E +4, L +2, N 0, S -1.
    std::string sizeCode(char code) const;

private:
    rtf::LineDocument doc_;
    // Colour selectors (set by SelectColours).
    std::string colourPlain_, colourHeading_, colourTableTitle_, colourAdc_, colourWatts_;
};

// What the report window sets on the builder.
struct CalSummaryLayout {
    std::string FontName = "Ariel";
    int FontSize = 9;
    int ColumnUnit = 60;
    std::string date;  // empty: today in the system's short date format
};

inline constexpr const char* CalSummaryTitle = "Quelta SWR calibration summary";
inline constexpr const char* CalSummaryHeading =
    "ATmega2560 ADC level / forward & reflected watts calibration";

// The whole summary of two records into rtfPath; false with error set when the file
// cannot be written.
bool WriteCalSummary(const CalRecord& forward, const CalRecord& reflected, bool inColour,
                     const std::string& rtfPath, std::string& error,
                     const CalSummaryLayout& layout = {});

// LoadCalibrationFiles (records start at zero) and WriteCalSummary in one call.
bool BuildCalSummary(const std::string& fwdFile, const std::string& refFile, bool inColour,
                     const std::string& rtfPath, std::string& error,
                     const CalSummaryLayout& layout = {});

}  // namespace tarvik

#include "calib/cal_summary.h"

#include <QDate>
#include <QLocale>
#include <cstdio>

#include "common/runtime.h"
#include "core/settings.h"

namespace tarvik {

namespace {

struct Rgb {
    int r, g, b;
};
// RTF colours 1 to 9.
constexpr Rgb DocumentColours[] = {{210, 0, 0},  {0, 135, 0},   {0, 0, 195},
                                   {0, 120, 120}, {150, 75, 30}, {180, 0, 135},
                                   {0, 150, 75},  {0, 0, 90},    {0, 0, 0}};

std::string watts(int32_t hundredths) { return fixedText(hundredths, 100, 1); }

}  // namespace

std::string fixedText(int64_t value, int64_t divisor, int decimals)
{
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const int64_t num = value * scale;
    int64_t q = num / divisor;
    const int64_t r = num % divisor;
    const int64_t absR = r < 0 ? -r : r;
    const int64_t absD = divisor < 0 ? -divisor : divisor;
    if (2 * absR >= absD) q += ((num < 0) != (divisor < 0)) ? -1 : 1;
    const bool negative = q < 0;
    const uint64_t u = negative ? uint64_t(0) - uint64_t(q) : uint64_t(q);
    std::string s = std::to_string(u / uint64_t(scale));
    if (decimals > 0) {
        std::string frac = std::to_string(u % uint64_t(scale));
        s += "." + std::string(size_t(decimals) - frac.size(), '0') + frac;
    }
    return negative ? "-" + s : s;
}

std::string TRichText::sizeCode(char code) const
{
    int d = 0;
    switch (code) {
    case 'E': d = 4; break;
    case 'L': d = 2; break;
    case 'S': d = -1; break;
    default: break;
    }
    return "\\fs" + std::to_string(2 * (FontSize + d)) + " ";
}

void TRichText::PrepareFormats()
{
    const int u = ColumnUnit;
    TableFormat = "\\pard\\tx" + std::to_string(20 * u) + " \\li" + std::to_string(20 * u) + " \\fi-" +
                  std::to_string(18 * u) + " ";
}

void TRichText::SelectColours(bool colour)
{
    colourPlain_ = "\\cf0 ";
    colourHeading_ = colour ? "\\cf8 " : "\\cf0 ";
    colourTableTitle_ = colour ? "\\cf4 " : "\\cf0 ";
    colourAdc_ = colour ? "\\cf6 " : "\\cf0 ";
    colourWatts_ = colour ? "\\cf3 " : "\\cf0 ";
}

void TRichText::text(const std::string& t) { pending_ += t; }

void TRichText::line(const std::string& t)
{
    pending_ += t;
    pending_ += "\r\n";
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

bool TRichText::OpenDocument(const std::string& path)
{
    out_.open(path, std::ios::binary | std::ios::trunc);
    ok_ = out_.is_open();
    pending_.clear();
    line("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fnil\\fcharset0 " + FontName +
         ";}{\\f1\\fnil\\fcharset0 Courier New;}}");
    line("{\\colortbl ;");
    for (const Rgb& c : DocumentColours)
        line("\\red" + std::to_string(c.r) + "\\green" + std::to_string(c.g) + "\\blue" +
             std::to_string(c.b) + ";");
    line("}");
    line("\\viewkind4\\uc1\\pard\\f0 ");
    return ok_;
}

void TRichText::WriteTitle(const std::string& title)
{
    std::string date = Date;
    if (date.empty())
        date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toLatin1().toStdString();
    line(colourPlain_ + sizeCode('E') + "\\b " + title + "\\b0");
    line(sizeCode('L') + "     " + date + sizeCode('N') + "\\par \\par");
}

void TRichText::WriteFullScaleSection(const CalRecord& fwd, const CalRecord& ref)
{
    text(colourHeading_);
    line("\\b Power meter full scale watts.\\b0 \\par");
    line(" 40x2 or 20x4 character displays: Power meter scales will only be labelled if full scale "
         "range is 130w or 25w.\\par ");
    line(" 320x240 graphics display: Available full scale ranges are 150w, 75w, 30w, 15w and 7.5w.\\par ");
    line("    Quelta-Brenvale automatically selects next closest range above specified full scale "
         "watts.\\par \\par");
    line("\\tab Forward full scale watts  =  \\b " + fixedText(fwd.FullScale, 1, 2) + "\\b0 \\par ");
    line("\\tab Reflected full scale watts  =  \\b " + fixedText(ref.FullScale, 1, 2) + "\\b0 \\par \\par");
    line("\\b PA bias shut down settings.\\b0 \\par ");
    line("\\tab Reflected mismatch watts  =  \\b " + fixedText(ref.MismatchPower, 10, 1) + "\\b0 \\par ");
    line("\\tab Reflected mismatch seconds  =  \\b " + fixedText(ref.MismatchTime, 1, 1) + "\\b0 \\par ");
    line("\\par ");
}

void TRichText::WriteHeading(const std::string& heading)
{
    line(colourHeading_ + sizeCode('L') + "\\b " + heading + sizeCode('N') + "\\b0 \\par \\par ");
}

void TRichText::WriteSummaryTable(const CalRecord& fwd, const CalRecord& ref)
{
    text(TableFormat);
    line(colourTableTitle_ +
         "\\b Data entered: \\tab \\tab \\tab \\tab \\tab \\tab \\tab Data normalised:\\b0 ");
    line("\\par \\par");
    line("\\b " + colourAdc_ + "fwd adc\\tab \\tab " + colourWatts_ + "fwd w\\tab \\tab " + colourAdc_ +
         "ref adc\\tab \\tab " + colourWatts_ + "ref w" + "\\tab \\tab " + colourAdc_ + "adc \\tab \\tab " +
         colourWatts_ + "fwd w\\tab \\tab ref w\\b0 ");
    line("\\par \\par ");
    const std::string s = "    \\tab \\tab ";
    for (size_t i = 0; i < CalRecord::PointCount; ++i) {
        line(colourAdc_ + std::to_string(fwd.Point[i].Adc) + s + colourWatts_ + watts(fwd.Point[i].Power) +
             s + colourAdc_ + std::to_string(ref.Point[i].Adc) + s + colourWatts_ +
             watts(ref.Point[i].Power) + s + colourAdc_ + std::to_string(32 * i) + s + colourWatts_ +
             watts(fwd.Normalised[i]) + s + colourWatts_ + watts(ref.Normalised[i]) + "\\par ");
    }
    line("\\par  ");
}

bool TRichText::CloseDocument()
{
    line("\\par }");
    out_.close();
    const bool ok = ok_ && !out_.fail();
    ok_ = false;
    return ok;
}

int LoadCalibrationFiles(const std::string& fwdFile, const std::string& refFile, CalRecord& forward,
                         CalRecord& reflected)
{
    int read = 0;
    if (readCalFile(fwdFile, forward)) ++read;
    else appMessages().warning("Forward calibration file not found");
    if (readCalFile(refFile, reflected)) ++read;
    else appMessages().warning("Reflected calibration file not found");
    return read;
}

bool WriteCalSummary(const CalRecord& forward, const CalRecord& reflected, bool inColour,
                     const std::string& rtfPath, std::string& error, const CalSummaryLayout& layout)
{
    TRichText rt;
    rt.FontName = layout.FontName;
    rt.FontSize = layout.FontSize;
    rt.ColumnUnit = layout.ColumnUnit;
    rt.Date = layout.date;
    rt.PrepareFormats();
    rt.SelectColours(inColour);
    rt.OpenDocument(rtfPath);
    rt.WriteTitle(CalSummaryTitle);
    rt.WriteFullScaleSection(forward, reflected);
    rt.WriteHeading(CalSummaryHeading);
    rt.WriteSummaryTable(forward, reflected);
    if (!rt.CloseDocument()) {
        error = "The summary file " + rtfPath + " cannot be written.";
        return false;
    }
    return true;
}

bool BuildCalSummary(const std::string& fwdFile, const std::string& refFile, bool inColour,
                     const std::string& rtfPath, std::string& error, const CalSummaryLayout& layout)
{
    CalRecord forward, reflected;
    LoadCalibrationFiles(fwdFile, refFile, forward, reflected);
    return WriteCalSummary(forward, reflected, inColour, rtfPath, error, layout);
}

std::string calSummaryFileName(const std::string& tempFolder, int msOfDay)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "DATA_%02d%02d%02d%03d.RTF", msOfDay / 3600000, msOfDay / 60000 % 60,
                  msOfDay / 1000 % 60, msOfDay % 1000);
    return joinPath(tempFolder, buf);
}

}  // namespace tarvik

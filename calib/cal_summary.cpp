/*
 * Builds the summary as RTF text, line by line, from two calibration records. The builder's
 * settings come first: the table format and the colour selectors are prepared strings that the
 * writing methods insert, so both must be set before the sections are written. The document is
 * then opened, filled from top to bottom and closed. Character size and colour carry over from one
 * section to the next until another control word changes them, so the order of the sections
 * affects their look.
 */
#include "calib/cal_summary.h"

#include <QDate>
#include <QLocale>

namespace tarvik {

namespace {

std::string watts(int32_t hundredths) { return fixedText(hundredths, 100, 1); }

}  // namespace

// An unknown code, like N, gives the base size. With a 9 point font, E gives 13 points, written as
// 26 because RTF counts font sizes in half points.
std::string TRichText::sizeCode(char code) const
{
    int d = 0;
    switch (code) {
    case 'E': d = 4; break;
    case 'L': d = 2; break;
    case 'S': d = -1; break;
    default: break;
    }
    return rtf::sizeWord(FontSize + d);
}

// Must run after ColumnUnit is set and before the table is written. A unit of 60 gives a tab stop
// and left indent of 1200 twips and a first line pulled back by 1080, so each row starts at 120.
void TRichText::PrepareFormats()
{
    const int u = ColumnUnit;
    TableFormat = "\\pard\\tx" + std::to_string(20 * u) + " \\li" + std::to_string(20 * u) + " \\fi-" +
                  std::to_string(18 * u) + " ";
}

// The numbers are indexes into the document's colour table, with 0 the default colour. Without
// colour every selector becomes that default, so the writing methods need no second path. The
// space ending each selector closes the control word and is not printed.
void TRichText::SelectColours(bool colour)
{
    colourPlain_ = "\\cf0 ";
    colourHeading_ = colour ? "\\cf8 " : "\\cf0 ";
    colourTableTitle_ = colour ? "\\cf4 " : "\\cf0 ";
    colourAdc_ = colour ? "\\cf6 " : "\\cf0 ";
    colourWatts_ = colour ? "\\cf3 " : "\\cf0 ";
}

bool TRichText::OpenDocument(const std::string& path)
{
    // The header lines are issued whatever open returns; WriteCalSummary takes its verdict from
    // CloseDocument instead.
    const bool ok = doc_.open(path);
    doc_.header(FontName);
    doc_.line("\\viewkind4\\uc1\\pard\\f0 ");
    return ok;
}

void TRichText::WriteTitle(const std::string& title)
{
    std::string date = Date;
    if (date.empty())
        date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toLatin1().toStdString();
    // The title is placed among control words as it stands, so a backslash or brace in it would
    // act as RTF.
    doc_.line(colourPlain_ + sizeCode('E') + "\\b " + title + "\\b0");
    doc_.line(sizeCode('L') + "     " + date + sizeCode('N') + "\\par \\par");
}

void TRichText::WriteFullScaleSection(const CalRecord& fwd, const CalRecord& ref)
{
    // This colour holds for the whole section, because no line below selects another.
    doc_.text(colourHeading_);
    doc_.line("\\b Power meter full scale watts.\\b0 \\par");
    doc_.line(" 40x2 or 20x4 character displays: Power meter scales will only be labelled if full scale "
              "range is 130w or 25w.\\par ");
    doc_.line(" 320x240 graphics display: Available full scale ranges are 150w, 75w, 30w, 15w and 7.5w.\\par ");
    doc_.line("    Quelta-Brenvale automatically selects next closest range above specified full scale "
              "watts.\\par \\par");
    doc_.line("\\tab Forward full scale watts  =  \\b " + fixedText(fwd.FullScale, 1, 2) + "\\b0 \\par ");
    doc_.line("\\tab Reflected full scale watts  =  \\b " + fixedText(ref.FullScale, 1, 2) + "\\b0 \\par \\par");
    doc_.line("\\b PA bias shut down settings.\\b0 \\par ");
    // The shut down settings come from the reflected record alone. The power is in tenths of a
    // watt, so a stored 25 prints as 2.5.
    doc_.line("\\tab Reflected mismatch watts  =  \\b " + fixedText(ref.MismatchPower, 10, 1) + "\\b0 \\par ");
    doc_.line("\\tab Reflected mismatch seconds  =  \\b " + fixedText(ref.MismatchTime, 1, 1) + "\\b0 \\par ");
    doc_.line("\\par ");
}

void TRichText::WriteHeading(const std::string& heading)
{
    doc_.line(colourHeading_ + sizeCode('L') + "\\b " + heading + sizeCode('N') + "\\b0 \\par \\par ");
}

void TRichText::WriteSummaryTable(const CalRecord& fwd, const CalRecord& ref)
{
    // The format begins with a paragraph reset, so the table does not inherit earlier paragraph
    // settings.
    doc_.text(TableFormat);
    doc_.line(colourTableTitle_ +
              "\\b Data entered: \\tab \\tab \\tab \\tab \\tab \\tab \\tab Data normalised:\\b0 ");
    doc_.line("\\par \\par");
    doc_.line("\\b " + colourAdc_ + "fwd adc\\tab \\tab " + colourWatts_ + "fwd w\\tab \\tab " + colourAdc_ +
              "ref adc\\tab \\tab " + colourWatts_ + "ref w" + "\\tab \\tab " + colourAdc_ + "adc \\tab \\tab " +
              colourWatts_ + "fwd w\\tab \\tab ref w\\b0 ");
    doc_.line("\\par \\par ");
    const std::string s = "    \\tab \\tab ";
    for (size_t i = 0; i < CalRecord::PointCount; ++i) {
        // One row joins two independent lists: point i as entered, and the normalised powers at
        // ADC 32 * i, from 0 to 992. The normalised values are the stored ones and are not
        // recomputed here, so a record that was never normalised shows 0.0 in those columns.
        doc_.line(colourAdc_ + std::to_string(fwd.Point[i].Adc) + s + colourWatts_ + watts(fwd.Point[i].Power) +
                  s + colourAdc_ + std::to_string(ref.Point[i].Adc) + s + colourWatts_ +
                  watts(ref.Point[i].Power) + s + colourAdc_ + std::to_string(32 * i) + s + colourWatts_ +
                  watts(fwd.Normalised[i]) + s + colourWatts_ + watts(ref.Normalised[i]) + "\\par ");
    }
    doc_.line("\\par  ");
}

bool TRichText::CloseDocument() { return doc_.finish(); }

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
    // Both records start at zero and the count of files read is not used, so an unreadable file
    // still yields a summary, with zeros in its columns.
    CalRecord forward, reflected;
    LoadCalibrationFiles(fwdFile, refFile, forward, reflected);
    return WriteCalSummary(forward, reflected, inColour, rtfPath, error, layout);
}

}  // namespace tarvik

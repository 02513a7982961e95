#pragma once
// Printing a report through Qt: the page layout (paper, orientation, margins) lives in
// the QPrinter, where Qt's page setup and preview dialogs change it; everything else of
// the print settings (page header and footer, scaling, numbering) lives in
// ReportPageSetup. printReport() lays a document out on the pages and draws the page
// header and footer texts around it.
#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QString>
#include <array>

#include "reports/print_settings.h"

class QPrinter;
class QTextDocument;

namespace tarvik {

// Left, centre and right texts of a page header or footer. "[Page #]" and
// "[Total Pages]" become the page number and the page count.
struct PageTitle {
    std::array<QString, 3> texts;
    std::array<TextAlignY, 3> alignY{TextAlignY::taTop, TextAlignY::taTop, TextAlignY::taTop};
    QFont font;
    QColor colour;
    int charset = 1;
    FontPitch pitch = FontPitch::fpDefault;
};

struct ReportPageSetup {
    QPageLayout layout;
    bool showHeader = false;
    bool showFooter = true;
    PageTitle header;
    PageTitle footer;
    double headerMm = 6.1;  // from the paper's top edge to the header
    double footerMm = 6.35; // from the paper's bottom edge to the footer
    bool centerH = false;
    bool centerV = false;
    bool grayShading = false;
    bool reverseTitlesOnEvenPages = false;
    bool shrinkToPageWidth = true;
    ScaleMode scaleMode = ScaleMode::smFit;
    int scaleFactor = 100;
    int fitWide = 1;
    int fitTall = 1;
    PageOrder pageOrder = PageOrder::poOverThenDown;
    ReportTitleMode titleMode = ReportTitleMode::tmOnFirstPage;
    PageNumberFormat numberFormat = PageNumberFormat::pnfNumeral;
    // The record this setup was made from: values the layout cannot hold exactly (the
    // paper code, the Windows font height, the units' name) go back unchanged when the
    // layout kept them.
    PrintSettings_type applied;
};

// The record as engine settings, one key to one setting. The font height is applied
// before the font size, so the size wins.
ReportPageSetup ApplyPrintSettings(const PrintSettings_type& s);
// Puts the page layout and the colour mode into a printer.
void applyToPrinter(const ReportPageSetup& setup, QPrinter& printer);
// The engine's current settings back into a record: the inverse of ApplyPrintSettings,
// with the page layout as the printer has it now.
PrintSettings_type TakePrintSettings(const ReportPageSetup& setup, const QPageLayout& layout);

// Windows colour values (0x00BBGGRR; negative values are system colours, read as black).
QColor colourFromWindows(int value);
int windowsFromColour(const QColor& c);

// The page number as the numbering format writes it: 4 is "4", "d", "D", "iv", "IV".
QString pageNumberText(int n, PageNumberFormat f);
// A header or footer text with its fields filled in.
QString expandPageFields(const QString& text, int page, int pages, PageNumberFormat f);

// Lays doc out on the printer's pages and prints it with the page titles. Returns the
// number of pages printed (0 when the printer could not be started).
int printReport(const QTextDocument& doc, QPrinter& printer, const ReportPageSetup& setup);

}  // namespace tarvik

// The kept print settings: the store's keys, their defaults and names, the mapping to
// and from Qt's page layout, and a printout's footer as a PDF reader sees it.
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "reports/print_engine.h"
#include "reports/print_settings.h"

using namespace tarvik;

namespace {

// Checks print settings from their stored keys to the printed page. LoadPrintSettings and
// SavePrintSettings move a PrintSettings_type between memory and the store, ApplyPrintSettings
// turns the record into a ReportPageSetup, and TakePrintSettings makes a record from a setup and a
// layout again. The fixture starts each test with an empty store in a temporary folder, and
// changedSettings supplies a record for the round trips. The last two tests use no store: one
// checks page number text, the other prints a PDF and reads its text back with pdftotext.
const std::string Section = "DxSummaryPrinting";

class PrintSettings : public ::testing::Test {
protected:
    // Must stay declared before store: the store's initialiser asks this folder for its path, and
    // members are destroyed in reverse, so the store is gone before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store = SettingsStore::file(dir.filePath("settings.ini").toStdString());
};

// Every key away from its default.
PrintSettings_type changedSettings()
{
    PrintSettings_type s;
    s.CenterOnPageH = true;
    s.CenterOnPageV = true;
    s.DMPaper = 1;  // Letter
    s.FitToPagesByTall = 3;
    s.FitToPagesByWide = 2;
    s.Footer = 7000;
    s.GrayShading = true;
    s.Header = 5000;
    // Margins and page sizes are in thousandths of a millimetre: 15000 is 15 mm and 25400 is one
    // inch. The uneven 12345 at the top shows that a round trip does not cut to whole millimetres.
    s.MarginsBottom = 15000;
    s.MarginsLeft = 25400;
    s.MarginsRight = 19050;
    s.MarginsTop = 12345;
    s.MeasurementUnits = MeasurementUnits::muInches;
    s.PageFooterLeftTextAlignY = TextAlignY::taTop;
    s.PageFooterCenterTextAlignY = TextAlignY::taCenterY;
    s.PageFooterRightTextAlignY = TextAlignY::taTop;
    // The four style flags are bold, italic, underline and strikeout, in that order. The height
    // goes with the point size at 96 pixels per inch and is negative: 9 pt is 12 pixels, and the
    // header's 11 pt is 14.67, rounded to 15.
    s.PageFooterFont = {0, 0x0000FF, -12, "DejaVu Sans", FontPitch::fpVariable, 9, {false, true, false, true}};
    s.PageHeaderLeftTextAlignY = TextAlignY::taBottom;
    s.PageHeaderCenterTextAlignY = TextAlignY::taCenterY;
    s.PageHeaderRightTextAlignY = TextAlignY::taBottom;
    s.PageHeaderFont = {204, -16777208, -15, "DejaVu Serif", FontPitch::fpFixed, 11, {true, true, true, false}};
    s.PageOrder = PageOrder::poDownThenOver;
    // Letter is 215.9 by 279.4 mm, so the size agrees with DMPaper 1 above. The round trip through
    // a page layout needs this, because a Letter layout gives back exactly this size.
    s.PageSizeX = 215900;
    s.PageSizeY = 279400;
    s.ReverseTitlesOnEvenPages = true;
    s.ReportTitleMode = ReportTitleMode::tmOnEveryTopPage;
    s.ScaleFactor = 85;
    s.ScaleMode = ScaleMode::smAdjust;
    s.ShowPageFooter = false;
    s.ShowPageHeader = true;
    s.ShrinkToPageWidth = false;
    s.PageNumberFormat = PageNumberFormat::pnfUpperRoman;
    s.Orientation = PageOrientation::poLandscape;
    return s;
}

}  // namespace

TEST_F(PrintSettings, EmptyStorePrintsOnA4WithTheDocumentedMarginsAndTitles)
{
    // Loading starts from a record full of other values, so a key that LoadPrintSettings left
    // alone when missing from the store would show up in the comparison.
    PrintSettings_type s = changedSettings();
    LoadPrintSettings(*store, Section, s);
    EXPECT_EQ(s, PrintSettings_type{});

    const ReportPageSetup e = ApplyPrintSettings(s);
    EXPECT_EQ(e.layout.pageSize().id(), QPageSize::A4);
    // DMPaper holds the Windows paper number, and 9 is A4 there; the check ties that number to
    // Qt's own page size id.
    EXPECT_EQ(QPageSize::windowsId(e.layout.pageSize().id()), 9);
    EXPECT_EQ(e.layout.orientation(), QPageLayout::Portrait);
    const QMarginsF m = e.layout.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(m.left(), 21.4, 1e-9);
    EXPECT_NEAR(m.top(), 18.3, 1e-9);
    EXPECT_NEAR(m.right(), 12.7, 1e-9);
    EXPECT_NEAR(m.bottom(), 12.7, 1e-9);
    EXPECT_TRUE(e.showFooter);
    EXPECT_FALSE(e.showHeader);
    EXPECT_EQ(e.header.font.family(), "Arial");
    EXPECT_EQ(e.header.font.pointSize(), 8);
    EXPECT_TRUE(e.header.font.bold());
    EXPECT_EQ(e.footer.font.family(), "Times New Roman");
    EXPECT_EQ(e.footer.font.pointSize(), 8);
    EXPECT_FALSE(e.footer.font.bold());
    // The stored default "poNumeral" is no name and reads as numerals.
    EXPECT_EQ(s.PageNumberFormat, PageNumberFormat::pnfNumeral);
}

TEST_F(PrintSettings, StyleLettersAndUnknownNamesReadAsDocumented)
{
    struct StyleRow {
        const char* stored;
        FontStyles read;
    };
    // Letters may come in any order and unknown ones are skipped: "UxB" reads the same as "BU",
    // and "xyz" leaves no style at all.
    for (const StyleRow& r : {StyleRow{"BU", {true, false, true, false}}, StyleRow{"UxB", {true, false, true, false}},
                              StyleRow{"xyz", {}}, StyleRow{"", {}}, StyleRow{"SIBU", {true, true, true, true}}}) {
        store->writeString(Section, "PageHeaderFontStyle", r.stored);
        // A fresh record for each row, so no style is left over from the row before.
        PrintSettings_type s;
        LoadPrintSettings(*store, Section, s);
        EXPECT_EQ(s.PageHeaderFont.Style, r.read) << r.stored;
    }
    // Written letters have a fixed order, whatever order they were read in.
    EXPECT_EQ(fontStyleLetters({true, true, true, false}), "BIU");

    struct Bad {
        const char* key;
        const char* value;
    };
    // Names are stored with their prefix, so a bare "landscape" is as unknown as "pnfGreek". A bad
    // value does not stop the load: its key gets a fallback and the others are read as usual.
    for (const Bad& b : {Bad{"Orientation", "landscape"}, Bad{"ScaleMode", "smFitAll"},
                         Bad{"PageHeaderLeftTextAlignY", "taMiddle"}, Bad{"MeasurementUnits", "muPoints"},
                         Bad{"PageNumberFormat", "pnfGreek"}, Bad{"DMPaper", "A4"}, Bad{"ShowPageHeader", "2"}})
        store->writeString(Section, b.key, b.value);
    PrintSettings_type s;
    LoadPrintSettings(*store, Section, s);
    EXPECT_EQ(s.Orientation, PageOrientation::poPortrait);
    EXPECT_EQ(s.ScaleMode, ScaleMode::smAdjust);  // the fallback, not the default smFit
    EXPECT_EQ(s.PageHeaderLeftTextAlignY, TextAlignY::taCenterY);
    EXPECT_EQ(s.MeasurementUnits, MeasurementUnits::muDefault);
    EXPECT_EQ(s.PageNumberFormat, PageNumberFormat::pnfNumeral);
    EXPECT_EQ(s.DMPaper, 9);
    EXPECT_TRUE(s.ShowPageHeader);  // anything but 0 is true
}

TEST_F(PrintSettings, EveryKeySurvivesSaveAndLoadInItsStoredForm)
{
    const PrintSettings_type s = changedSettings();
    SavePrintSettings(*store, Section, s);
    PrintSettings_type back;
    LoadPrintSettings(*store, Section, back);
    EXPECT_EQ(back, s);
    // The round trip above would also pass if saving and loading shared the same mistake. Reading
    // the raw strings pins the stored form: plain numbers, prefixed names, style letters and 1 for
    // true.
    EXPECT_EQ(store->readString(Section, "MarginsLeft", ""), "25400");
    EXPECT_EQ(store->readString(Section, "MeasurementUnits", ""), "muInches");
    EXPECT_EQ(store->readString(Section, "PageNumberFormat", ""), "pnfUpperRoman");
    EXPECT_EQ(store->readString(Section, "PageHeaderFontStyle", ""), "BIU");
    EXPECT_EQ(store->readString(Section, "PageFooterFontStyle", ""), "IS");
    EXPECT_EQ(store->readString(Section, "CenterOnPageH", ""), "1");
}

TEST_F(PrintSettings, ApplyThenTakeGivesTheSameRecord)
{
    for (const PrintSettings_type& s : {PrintSettings_type{}, changedSettings()}) {
        const ReportPageSetup e = ApplyPrintSettings(s);
        // The layout is passed beside the setup because a dialog can change it separately; here it
        // is the setup's own, so nothing may differ.
        EXPECT_EQ(TakePrintSettings(e, e.layout), s);
    }
    // A paper the layout has no code for comes back as a size of its own.
    PrintSettings_type custom;
    custom.DMPaper = 256;
    custom.PageSizeX = 123450;
    custom.PageSizeY = 234560;
    const ReportPageSetup e = ApplyPrintSettings(custom);
    EXPECT_NEAR(e.layout.pageSize().size(QPageSize::Millimeter).width(), 123.45, 1e-9);
    EXPECT_EQ(TakePrintSettings(e, e.layout), custom);
}

TEST_F(PrintSettings, ChangesMadeInThePageLayoutAreTakenBack)
{
    ReportPageSetup e = ApplyPrintSettings(PrintSettings_type{});
    // Changes arrive by two ways: paper, orientation and margins in this layout, the header switch
    // and footer font in the setup. TakePrintSettings has to merge both.
    QPageLayout changed(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(10, 11, 12, 13),
                        QPageLayout::Millimeter);
    e.showHeader = true;
    e.footer.font.setPointSize(10);
    const PrintSettings_type s = TakePrintSettings(e, changed);
    EXPECT_EQ(s.DMPaper, 1);
    EXPECT_EQ(s.PageSizeX, 215900);
    EXPECT_EQ(s.PageSizeY, 279400);
    EXPECT_EQ(s.Orientation, PageOrientation::poLandscape);
    EXPECT_EQ(s.MarginsLeft, 10000);
    EXPECT_EQ(s.MarginsTop, 11000);
    EXPECT_EQ(s.MarginsRight, 12000);
    EXPECT_EQ(s.MarginsBottom, 13000);
    EXPECT_TRUE(s.ShowPageHeader);
    EXPECT_EQ(s.PageFooterFont.Size, 10);
    // 10 * 96 / 72 is 13.33, rounded to 13.
    EXPECT_EQ(s.PageFooterFont.Height, -13);  // 10 pt at 96 pixels per inch
    EXPECT_EQ(s.PageHeaderFont.Height, -11);  // unchanged size, stored height kept
}

TEST(PageNumbers, EachNumberingFormatWritesItsOwnDigits)
{
    struct Row {
        int n;
        PageNumberFormat f;
        const char* text;
    };
    // Past z the letters repeat instead of counting on as spreadsheet columns do: 28 is 26 + 2, so
    // the second letter is written twice. 1994 needs the subtractive pairs CM, XC and IV.
    for (const Row& r : {Row{4, PageNumberFormat::pnfNumeral, "4"}, Row{4, PageNumberFormat::pnfChars, "d"},
                         Row{28, PageNumberFormat::pnfChars, "bb"}, Row{4, PageNumberFormat::pnfUpperChars, "D"},
                         Row{14, PageNumberFormat::pnfRoman, "xiv"}, Row{1994, PageNumberFormat::pnfUpperRoman, "MCMXCIV"}})
        EXPECT_EQ(pageNumberText(r.n, r.f).toStdString(), r.text) << r.n;
    // Both fields follow the chosen format, the total as well as the page number.
    EXPECT_EQ(expandPageFields("Page [Page #] of [Total Pages]", 2, 3, PageNumberFormat::pnfRoman), "Page ii of iii");
}

// A document of two pages printed to PDF: the footer's left text and page numbers, as
// the PDF's own text says.
TEST(PrintReport, FooterCarriesPrintedByAndPageNOfM)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    QTextDocument doc;
    QString text;
    // The page count asserted below depends on these 70 lines, the 12 pt font and the default A4
    // margins together: more than one page, less than three. A change to one of them can move it.
    for (int i = 1; i <= 70; ++i) text += QString("Line %1 of the report\n").arg(i);
    doc.setPlainText(text);
    QFont f("DejaVu Sans");
    f.setPointSize(12);
    doc.setDefaultFont(f);

    ReportPageSetup setup = ApplyPrintSettings(PrintSettings_type{});
    // The texts stand for left, centre and right; the empty one leaves the centre blank.
    setup.footer.texts = {"Printed by Tarvik", "", "Page [Page #] of [Total Pages]"};
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    applyToPrinter(setup, printer);
    // printReport returns the number of pages; a wrong count ends the test before the PDF is read.
    ASSERT_EQ(printReport(doc, printer, setup), 2);

    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000)) << "pdftotext (poppler-utils, scripts/install-deps.sh)";
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends a page with a form feed, so splitting there gives one string per page, and
    // the empty rest after the last feed is dropped.
    const QStringList pages = out.split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << out.toStdString();
    EXPECT_TRUE(pages[0].contains("Page 1 of 2")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("Page 2 of 2")) << pages[1].toStdString();
    EXPECT_TRUE(pages[0].contains("Printed by Tarvik"));
    EXPECT_TRUE(pages[1].contains("Printed by Tarvik"));
    EXPECT_TRUE(pages[0].contains("Line 1 of the report"));
    EXPECT_TRUE(pages[1].contains("Line 70 of the report"));
    // The footer is the last line of each page.
    EXPECT_TRUE(pages[0].trimmed().endsWith("Page 1 of 2"));
}

#pragma once
// The report windows' print settings as this workstation keeps them: one record, one
// value per key in a section of the settings store ("DxSummaryPrinting" for the
// summary). Lengths in thousandths of a millimetre, booleans 0/1, enumerations by name,
// font styles as letters. Loaded before every print or preview; saved only when the
// user keeps a changed layout as the workstation's defaults.
#include <string>

namespace tarvik {

class SettingsStore;

enum class MeasurementUnits { muDefault, muInches, muMillimeters };
enum class TextAlignY { taTop, taCenterY, taBottom };
enum class FontPitch { fpDefault, fpVariable, fpFixed };
enum class PageOrder { poOverThenDown, poDownThenOver };
enum class ScaleMode { smAdjust, smFit };
enum class ReportTitleMode { tmNone, tmOnFirstPage, tmOnEveryTopPage };
enum class PageOrientation { poPortrait, poLandscape };
enum class PageNumberFormat { pnfNumeral, pnfChars, pnfUpperChars, pnfRoman, pnfUpperRoman };

struct FontStyles {
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool operator==(const FontStyles&) const = default;
};
// "B", "I", "U", "S" in that order for the styles set; reading takes any letter anywhere.
std::string fontStyleLetters(const FontStyles& s);
FontStyles fontStylesFromLetters(const std::string& letters);

// The font of the page header or footer, as the store keeps it.
struct TitleFont {
    int Charset = 1;
    int Color = 0;   // a Windows colour value: 0x00BBGGRR
    int Height = -11;
    std::string Name;
    FontPitch Pitch = FontPitch::fpDefault;
    int Size = 8;    // points
    FontStyles Style;
    bool operator==(const TitleFont&) const = default;
};

struct PrintSettings_type {
    bool CenterOnPageH = false;
    bool CenterOnPageV = false;
    int DMPaper = 9;  // a Windows paper code; 9 is A4
    int FitToPagesByTall = 1;
    int FitToPagesByWide = 1;
    int Footer = 6350;
    bool GrayShading = false;
    int Header = 6100;
    int MarginsBottom = 12700;
    int MarginsLeft = 21400;
    int MarginsRight = 12700;
    int MarginsTop = 18300;
    tarvik::MeasurementUnits MeasurementUnits = tarvik::MeasurementUnits::muDefault;
    TextAlignY PageFooterLeftTextAlignY = TextAlignY::taBottom;
    TextAlignY PageFooterCenterTextAlignY = TextAlignY::taBottom;
    TextAlignY PageFooterRightTextAlignY = TextAlignY::taBottom;
    TitleFont PageFooterFont{1, 0, -11, "Times New Roman", FontPitch::fpDefault, 8, {}};
    TextAlignY PageHeaderLeftTextAlignY = TextAlignY::taTop;
    TextAlignY PageHeaderCenterTextAlignY = TextAlignY::taTop;
    TextAlignY PageHeaderRightTextAlignY = TextAlignY::taTop;
    TitleFont PageHeaderFont{1, 0, -11, "Arial", FontPitch::fpDefault, 8, {true, false, false, false}};
    tarvik::PageOrder PageOrder = tarvik::PageOrder::poOverThenDown;
    int PageSizeX = 210000;
    int PageSizeY = 297000;
    bool ReverseTitlesOnEvenPages = false;
    tarvik::ReportTitleMode ReportTitleMode = tarvik::ReportTitleMode::tmOnFirstPage;
    int ScaleFactor = 100;
    tarvik::ScaleMode ScaleMode = tarvik::ScaleMode::smFit;
    bool ShowPageFooter = true;
    bool ShowPageHeader = false;
    bool ShrinkToPageWidth = true;
    tarvik::PageNumberFormat PageNumberFormat = tarvik::PageNumberFormat::pnfNumeral;
    PageOrientation Orientation = PageOrientation::poPortrait;
    bool operator==(const PrintSettings_type&) const = default;
};

// Every key of the section, defaults for what is missing or unreadable; an unknown
// enumeration name takes that enumeration's fallback value.
void LoadPrintSettings(const SettingsStore& store, const std::string& section, PrintSettings_type& s);
void SavePrintSettings(SettingsStore& store, const std::string& section, const PrintSettings_type& s);

// Enumeration names as stored ("muInches", "taCenterY", …).
const char* enumName(MeasurementUnits v);
const char* enumName(TextAlignY v);
const char* enumName(FontPitch v);
const char* enumName(PageOrder v);
const char* enumName(ScaleMode v);
const char* enumName(ReportTitleMode v);
const char* enumName(PageOrientation v);
const char* enumName(PageNumberFormat v);

}  // namespace tarvik

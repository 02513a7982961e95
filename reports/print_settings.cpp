/*
 * Moves a print settings record between memory and one section of the settings store, one value
 * per key. Both directions share a single walk over the keys: loading runs it with a visitor that
 * fills the fields, saving runs it with one that writes them out and then syncs the store.
 * Enumerations pass through tables pairing values with stored names, and font styles through a
 * string of letters. Those strings are the storage format, so renaming one cuts it off from values
 * already saved.
 */
#include "reports/print_settings.h"

#include <array>

#include "core/settings.h"

namespace tarvik {

namespace {

// The names of an enumeration in value order, and the value an unknown name reads as.
template <typename E, size_t N>
struct Names {
    // Entry i must name the enumerator with value i, because of() indexes with the value and
    // parse() turns the index back into one.
    std::array<const char*, N> names;
    // Used for a stored name that matches no entry. A missing key is a different case: it yields
    // the default text given in visitKeys.
    E fallback;
    const char* of(E v) const { return names[size_t(v)]; }
    // The match is exact and case-sensitive, and the index found is the value: "muInches" is entry
    // 1 and gives MeasurementUnits::muInches, while "muinches" gives the fallback.
    E parse(const std::string& name) const
    {
        for (size_t i = 0; i < N; ++i)
            if (name == names[i]) return E(i);
        return fallback;
    }
};

constexpr Names<MeasurementUnits, 3> UnitsNames{
    {"muDefault", "muInches", "muMillimeters"}, MeasurementUnits::muDefault};
// The fallback is not the default of any alignment key: a missing footer alignment reads as
// taBottom, but one holding an unknown name reads as taCenterY. TitleNames and ScaleNames differ
// from their defaults in the same way.
constexpr Names<TextAlignY, 3> AlignNames{{"taTop", "taCenterY", "taBottom"}, TextAlignY::taCenterY};
constexpr Names<FontPitch, 3> PitchNames{{"fpDefault", "fpVariable", "fpFixed"}, FontPitch::fpDefault};
constexpr Names<PageOrder, 2> OrderNames{{"poOverThenDown", "poDownThenOver"}, PageOrder::poOverThenDown};
constexpr Names<ScaleMode, 2> ScaleNames{{"smAdjust", "smFit"}, ScaleMode::smAdjust};
constexpr Names<ReportTitleMode, 3> TitleNames{
    {"tmNone", "tmOnFirstPage", "tmOnEveryTopPage"}, ReportTitleMode::tmNone};
constexpr Names<PageOrientation, 2> OrientationNames{{"poPortrait", "poLandscape"}, PageOrientation::poPortrait};
constexpr Names<PageNumberFormat, 5> NumberNames{
    {"pnfNumeral", "pnfChars", "pnfUpperChars", "pnfRoman", "pnfUpperRoman"}, PageNumberFormat::pnfNumeral};

// Walks every key of the record with its stored default, so that reading and writing
// cannot drift apart.
template <typename Visitor>
void visitKeys(PrintSettings_type& s, Visitor& v)
{
    // The last argument is the default, used when reading and ignored when writing. The integers,
    // booleans and names agree with the member initialisers of PrintSettings_type, so a change
    // belongs in both places.
    v.boolean("CenterOnPageH", s.CenterOnPageH, false);
    v.boolean("CenterOnPageV", s.CenterOnPageV, false);
    v.integer("DMPaper", s.DMPaper, 9);
    v.integer("FitToPagesByTall", s.FitToPagesByTall, 1);
    v.integer("FitToPagesByWide", s.FitToPagesByWide, 1);
    v.integer("Footer", s.Footer, 6350);
    v.boolean("GrayShading", s.GrayShading, false);
    v.integer("Header", s.Header, 6100);
    v.integer("MarginsBottom", s.MarginsBottom, 12700);
    v.integer("MarginsLeft", s.MarginsLeft, 21400);
    v.integer("MarginsRight", s.MarginsRight, 12700);
    v.integer("MarginsTop", s.MarginsTop, 18300);
    v.name("MeasurementUnits", s.MeasurementUnits, UnitsNames, "muDefault");
    v.name("PageFooterLeftTextAlignY", s.PageFooterLeftTextAlignY, AlignNames, "taBottom");
    v.name("PageFooterCenterTextAlignY", s.PageFooterCenterTextAlignY, AlignNames, "taBottom");
    v.name("PageFooterRightTextAlignY", s.PageFooterRightTextAlignY, AlignNames, "taBottom");
    v.integer("PageFooterFontCharset", s.PageFooterFont.Charset, 1);
    v.integer("PageFooterFontColor", s.PageFooterFont.Color, 0);
    v.integer("PageFooterFontHeight", s.PageFooterFont.Height, -11);
    v.text("PageFooterFontName", s.PageFooterFont.Name, "Times New Roman");
    v.name("PageFooterPitch", s.PageFooterFont.Pitch, PitchNames, "fpDefault");
    v.integer("PageFooterFontSize", s.PageFooterFont.Size, 8);
    v.style("PageFooterFontStyle", s.PageFooterFont.Style, "");
    v.name("PageHeaderLeftTextAlignY", s.PageHeaderLeftTextAlignY, AlignNames, "taTop");
    v.name("PageHeaderCenterTextAlignY", s.PageHeaderCenterTextAlignY, AlignNames, "taTop");
    v.name("PageHeaderRightTextAlignY", s.PageHeaderRightTextAlignY, AlignNames, "taTop");
    v.integer("PageHeaderFontCharset", s.PageHeaderFont.Charset, 1);
    v.integer("PageHeaderFontColor", s.PageHeaderFont.Color, 0);
    v.integer("PageHeaderFontHeight", s.PageHeaderFont.Height, -11);
    v.text("PageHeaderFontName", s.PageHeaderFont.Name, "Arial");
    v.name("PageHeaderPitch", s.PageHeaderFont.Pitch, PitchNames, "fpDefault");
    v.integer("PageHeaderFontSize", s.PageHeaderFont.Size, 8);
    v.style("PageHeaderFontStyle", s.PageHeaderFont.Style, "B");
    v.name("PageOrder", s.PageOrder, OrderNames, "poOverThenDown");
    // In thousandths of a millimetre, 210000 by 297000 is 210 by 297 mm, the A4 sheet that the
    // DMPaper default also selects.
    v.integer("PageSizeX", s.PageSizeX, 210000);
    v.integer("PageSizeY", s.PageSizeY, 297000);
    v.boolean("ReverseTitlesOnEvenPages", s.ReverseTitlesOnEvenPages, false);
    v.name("ReportTitleMode", s.ReportTitleMode, TitleNames, "tmOnFirstPage");
    v.integer("ScaleFactor", s.ScaleFactor, 100);
    v.name("ScaleMode", s.ScaleMode, ScaleNames, "smFit");
    v.boolean("ShowPageFooter", s.ShowPageFooter, true);
    v.boolean("ShowPageHeader", s.ShowPageHeader, false);
    v.boolean("ShrinkToPageWidth", s.ShrinkToPageWidth, true);
    // The stored default "poNumeral" is not one of the names, so it reads as numerals.
    v.name("PageNumberFormat", s.PageNumberFormat, NumberNames, "poNumeral");
    v.name("Orientation", s.Orientation, OrientationNames, "poPortrait");
}

// Visitor for loading: replaces each field it is handed with the stored value or the default. It
// holds only references, so the store and the section name must outlive it.
struct Reader {
    const SettingsStore& store;
    const std::string& section;
    // Any non-zero number reads as true, though Writer stores only 0 or 1.
    void boolean(const char* key, bool& v, bool def) { v = store.readInt(section, key, def ? 1 : 0) != 0; }
    void integer(const char* key, int& v, int def) { v = store.readInt(section, key, def); }
    void text(const char* key, std::string& v, const char* def) { v = store.readString(section, key, def); }
    void style(const char* key, FontStyles& v, const char* def)
    {
        v = fontStylesFromLetters(store.readString(section, key, def));
    }
    template <typename E, size_t N>
    void name(const char* key, E& v, const Names<E, N>& names, const char* def)
    {
        v = names.parse(store.readString(section, key, def));
    }
};

// Visitor for saving. Its operations must keep the same names and parameter lists as Reader's,
// since visitKeys is compiled against both.
struct Writer {
    SettingsStore& store;
    const std::string& section;
    void boolean(const char* key, bool& v, bool) { store.writeInt(section, key, v ? 1 : 0); }
    void integer(const char* key, int& v, int) { store.writeInt(section, key, v); }
    void text(const char* key, std::string& v, const char*) { store.writeString(section, key, v); }
    void style(const char* key, FontStyles& v, const char*) { store.writeString(section, key, fontStyleLetters(v)); }
    template <typename E, size_t N>
    void name(const char* key, E& v, const Names<E, N>& names, const char*)
    {
        store.writeString(section, key, names.of(v));
    }
};

}  // namespace

std::string fontStyleLetters(const FontStyles& s)
{
    std::string out;
    if (s.bold) out += 'B';
    if (s.italic) out += 'I';
    if (s.underline) out += 'U';
    if (s.strikeOut) out += 'S';
    return out;
}

// Each style is looked for on its own, so order, repeats and other characters do not matter, but
// case does: "UxB" sets underline and bold, "b" sets nothing.
FontStyles fontStylesFromLetters(const std::string& letters)
{
    FontStyles s;
    s.bold = letters.find('B') != std::string::npos;
    s.italic = letters.find('I') != std::string::npos;
    s.underline = letters.find('U') != std::string::npos;
    s.strikeOut = letters.find('S') != std::string::npos;
    return s;
}

void LoadPrintSettings(const SettingsStore& store, const std::string& section, PrintSettings_type& s)
{
    // The walk covers every field of the record, so nothing s held before the call survives.
    Reader r{store, section};
    visitKeys(s, r);
}

void SavePrintSettings(SettingsStore& store, const std::string& section, const PrintSettings_type& s)
{
    // visitKeys takes a non-const record because Reader assigns to it; the copy lets the same walk
    // serve a const argument.
    PrintSettings_type copy = s;
    Writer w{store, section};
    visitKeys(copy, w);
    store.sync();
}

// These overloads use the same tables as loading and saving, so the names match the stored ones.
// The pointers refer to string literals and stay valid for the whole run.
const char* enumName(MeasurementUnits v) { return UnitsNames.of(v); }
const char* enumName(TextAlignY v) { return AlignNames.of(v); }
const char* enumName(FontPitch v) { return PitchNames.of(v); }
const char* enumName(PageOrder v) { return OrderNames.of(v); }
const char* enumName(ScaleMode v) { return ScaleNames.of(v); }
const char* enumName(ReportTitleMode v) { return TitleNames.of(v); }
const char* enumName(PageOrientation v) { return OrientationNames.of(v); }
const char* enumName(PageNumberFormat v) { return NumberNames.of(v); }

}  // namespace tarvik

// The calibration summary document, compared whole against fixtures: the ones written
// by hand in both colour modes, and one of another layout.
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "calib/cal_summary.h"
#include "common/runtime.h"

using namespace tarvik;

namespace {

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened gives an empty string rather than an error, so callers assert the build result
// before comparing.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The records the fixtures were written for.
void fixtureRecords(CalRecord& fwd, CalRecord& ref)
{
    // Points not listed below keep the defaults of a fresh record, whatever the caller passed in.
    fwd = CalRecord{};
    ref = CalRecord{};
    fwd.Step = 50;
    fwd.FullScale = 150;
    fwd.MismatchTime = 6;
    fwd.MismatchPower = 300;
    // Each pair is an ADC reading and a power in hundredths of a watt: {72, 100} is 1.00 W and
    // {999, 14500} is 145.00 W.
    const CalPoint f[] = {{0, 0}, {72, 100}, {254, 1000}, {582, 5000}, {828, 10000}, {999, 14500}};
    for (size_t i = 0; i < std::size(f); ++i) fwd.Point[i] = f[i];
    for (size_t i = 0; i < 32; ++i) fwd.Normalised[i] = int32_t(115 * i);  // 1.15 W prints 1.2
    ref.Step = 10;
    ref.FullScale = 25;
    ref.MismatchTime = 6;
    ref.MismatchPower = 300;
    const CalPoint r[] = {{0, 0}, {48, 10}, {178, 100}, {589, 1000}, {938, 2500}};
    for (size_t i = 0; i < std::size(r); ++i) ref.Point[i] = r[i];
    // The reflected normalised part stays zero: its column prints 0.0.
}

// Message boxes are recorded instead of shown. The runtime is declared after the clock and the
// recorder it is given, so it is destroyed before them.
class CalSummary : public ::testing::Test {
protected:
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    CalSummaryLayout layout()
    {
        // A fixed date keeps the document the same on whatever day the test runs; the other fields
        // keep their defaults.
        CalSummaryLayout l;
        l.date = "15/12/2025";
        return l;
    }
};

}  // namespace

TEST_F(CalSummary, ColourAndBlackAndWhiteDocumentsCharacterForCharacter)
{
    CalRecord fwd, ref;
    fixtureRecords(fwd, ref);
    ASSERT_TRUE(writeCalFile(path("f.fwd"), fwd));
    ASSERT_TRUE(writeCalFile(path("r.ref"), ref));
    // The layout the report window sets: another font, size and column unit, a date of
    // another format.
    CalSummaryLayout other;
    other.FontName = "Courier New";
    other.FontSize = 11;
    other.ColumnUnit = 75;
    other.date = "16.12.2025";
    const struct {
        const char* fixture;
        bool colour;
        CalSummaryLayout layout;
    } cases[] = {
        {"summary_colour.rtf", true, layout()},
        {"summary_mono.rtf", false, layout()},
        {"summary_layout.rtf", true, other},
    };
    // The cases share the same two calibration files and differ only in colour and layout, so a
    // mismatch in just one of them points at that setting.
    for (const auto& c : cases) {
        const std::string out = path(c.fixture);
        std::string error;
        ASSERT_TRUE(BuildCalSummary(path("f.fwd"), path("r.ref"), c.colour, out, error, c.layout)) << error;
        EXPECT_EQ(readAll(out), readAll(std::string(TARVIK_CALIB_TEST_DATA "/") + c.fixture)) << c.fixture;
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CalSummary, MissingAndShortFilesWarnAndPrintZeros)
{
    CalRecord fwd, ref;
    fixtureRecords(fwd, ref);
    ASSERT_TRUE(writeCalFile(path("r.ref"), ref));
    {
        // These 17 bytes fall well short of the 848 of a calibration file. A short file is
        // expected to give the same warning as a missing one.
        std::ofstream shortFile(path("short.fwd"), std::ios::binary);
        shortFile << "not a calibration";
    }
    for (const char* fwdName : {"none.fwd", "short.fwd"}) {
        // Cleared on each pass, so the count of one below belongs to this file name alone.
        messages.clear();
        std::string error;
        ASSERT_TRUE(BuildCalSummary(path(fwdName), path("r.ref"), true, path("s.rtf"), error, layout()));
        ASSERT_EQ(messages.shown().size(), 1u) << fwdName;
        EXPECT_EQ(messages.shown()[0].text, "Forward calibration file not found");
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
        const std::string doc = readAll(path("s.rtf"));
        EXPECT_NE(doc.find("Forward full scale watts  =  \\b 0.00\\b0"), std::string::npos);
        // Point 2: forward columns zero, reflected ones from the file.
        EXPECT_NE(doc.find("\\cf6 0    \\tab \\tab \\cf3 0.0    \\tab \\tab \\cf6 48    \\tab \\tab \\cf3 0.1"),
                  std::string::npos);
    }
    messages.clear();
    std::string error;
    // The result is still true with both inputs missing. The forward warning comes first, so the
    // reflected one is at index 1.
    ASSERT_TRUE(BuildCalSummary(path("none.fwd"), path("none.ref"), false, path("s.rtf"), error, layout()));
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "Reflected calibration file not found");
}

TEST_F(CalSummary, AnUnwritableDocumentIsAnError)
{
    std::string error;
    // The two calibration files do not exist either, but the test above shows that this alone
    // still gives true; what fails here is the output path.
    EXPECT_FALSE(BuildCalSummary(path("a.fwd"), path("a.ref"), true, path("no/such/folder/s.rtf"), error,
                                 layout()));
    EXPECT_EQ(error, "The summary file " + path("no/such/folder/s.rtf") + " cannot be written.");
}

TEST(CalSummaryParts, NumbersSizesFormatsAndTheFileName)
{
    // Rounding is half away from zero: 115 / 100 is 1.15 and prints 1.2, and -115 prints -1.2. A
    // value that rounds to zero loses its sign, so -4 / 100 prints 0.0. The 32-bit limits are
    // passed as 64-bit values.
    const struct {
        int64_t value, divisor;
        int decimals;
        const char* text;
    } numbers[] = {
        {115, 100, 1, "1.2"},  {114, 100, 1, "1.1"},   {-115, 100, 1, "-1.2"}, {-4, 100, 1, "0.0"},
        {150, 1, 2, "150.00"}, {300, 10, 1, "30.0"},  {6, 1, 1, "6.0"},       {75, 10, 1, "7.5"},
        {INT32_MIN, 100, 1, "-21474836.5"},            {INT32_MAX, 100, 1, "21474836.5"},
    };
    for (const auto& n : numbers) EXPECT_EQ(fixedText(n.value, n.divisor, n.decimals), n.text) << n.value;

    TRichText rt;
    // RTF counts font sizes in half points, so \\fs26 is 13 pt and \\fs18 is 9 pt. A letter that
    // is not known gets the size of N.
    EXPECT_EQ(rt.sizeCode('E'), "\\fs26 ");
    EXPECT_EQ(rt.sizeCode('L'), "\\fs22 ");
    EXPECT_EQ(rt.sizeCode('N'), "\\fs18 ");
    EXPECT_EQ(rt.sizeCode('S'), "\\fs16 ");
    EXPECT_EQ(rt.sizeCode('x'), "\\fs18 ");
    rt.ColumnUnit = 60;
    // Called after ColumnUnit is changed, since the format text is built from it. With a unit of
    // 60 the tab and the left indent are 1200 twips, and the first line starts 1080 back from
    // there, at 120.
    rt.PrepareFormats();
    EXPECT_EQ(rt.TableFormat, "\\pard\\tx1200 \\li1200 \\fi-1080 ");

    // The number is milliseconds since midnight, printed as hours, minutes, seconds and
    // thousandths padded with zeros: 32707042 becomes 090507042. A folder that already ends in a
    // slash does not get a second one.
    EXPECT_EQ(calSummaryFileName("/t", ((23 * 60 + 59) * 60 + 59) * 1000 + 999), "/t/DATA_235959999.RTF");
    EXPECT_EQ(calSummaryFileName("/t/", ((9 * 60 + 5) * 60 + 7) * 1000 + 42), "/t/DATA_090507042.RTF");
}

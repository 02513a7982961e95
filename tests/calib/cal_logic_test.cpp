// The calibration record, its files, the normalisation, the threshold tables and the
// controller packet: plain C++, no windows.
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

#include "calib/cal_caption.h"
#include "calib/cal_normalise.h"
#include "calib/cal_record.h"
#include "tests/support/fifo_guard.h"

using namespace tarvik;

namespace {

// Entered points 1.. from (ADC, hundredths) pairs; the rest stay 0.
CalRecord entered(std::initializer_list<CalPoint> points, int32_t step = 0)
{
    CalRecord r;
    size_t i = 0;
    for (const CalPoint& p : points) r.Point[i++] = p;
    r.Step = step;
    r.FullScale = 150;
    r.MismatchPower = 300;
    r.MismatchTime = 6;
    r.setComment("bench wattmeter");
    return r;
}

// A normalised record whose point k (from 1) is (32 (k-1), 1000 (k-1)): 10 W per 32 counts.
CalRecord linearCurve(int32_t step)
{
    CalRecord r;
    for (int k = 1; k <= 32; ++k) r.Point[size_t(k - 1)] = {32 * (k - 1), 1000 * (k - 1)};
    r.Step = step;
    return r;
}

int32_t get32(const CalRecord::Bytes& b, size_t at)
{
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24));
}

std::string dataFile(const char* name) { return std::string(TARVIK_CALDATA_DIR) + "/" + name; }

}  // namespace

TEST(CalRecord, FieldsSitAtTheirOffsetsAndEveryByteComesBack)
{
    CalRecord r = entered({{0, 0}, {72, 100}}, 50);
    r.Normalised[31] = 14500;
    r.TableA[0] = 16;
    r.TableB[23] = 992;
    r.Comment[200] = 0x5A;  // beyond the text: kept as it stands
    const CalRecord::Bytes b = r.encode();
    EXPECT_EQ(get32(b, 0), 50);
    EXPECT_EQ(get32(b, 4), 150);
    EXPECT_EQ(get32(b, 8), 6);
    EXPECT_EQ(get32(b, 12), 300);
    EXPECT_EQ(b[16], 15);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[17]), 15), "bench wattmeter");
    EXPECT_EQ(get32(b, 272 + 8), 72);
    EXPECT_EQ(get32(b, 276 + 8), 100);
    EXPECT_EQ(get32(b, 528 + 4 * 31), 14500);
    EXPECT_EQ(get32(b, 656), 16);
    EXPECT_EQ(get32(b, 752 + 4 * 23), 992);
    EXPECT_EQ(CalRecord::decode(b.data()).encode(), b);

    r.setComment(std::string(300, 'x'));
    EXPECT_EQ(r.comment(), std::string(255, 'x'));
    EXPECT_EQ(r.Comment[200], 'x');
}

TEST(CalRecord, FilesShortLongAndMissing)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.fwd").toStdString();
    const CalRecord r = entered({{0, 0}, {72, 100}}, 7);
    ASSERT_TRUE(writeCalFile(path, r));
    CalRecord back;
    ASSERT_TRUE(readCalFile(path, back));
    EXPECT_EQ(back, r);

    const CalRecord::Bytes b = r.encode();
    {  // a longer file: its first record counts
        std::ofstream out(dir.filePath("long.fwd").toStdString(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), b.size());
        out << "trailing text that is not ours";
    }
    CalRecord longer;
    ASSERT_TRUE(readCalFile(dir.filePath("long.fwd").toStdString(), longer));
    EXPECT_EQ(longer, r);
    {  // however long: a calibration with a megabyte after it is still read by its record
        std::ofstream out(dir.filePath("huge.fwd").toStdString(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), b.size());
        out << std::string(1 << 20, 'x');
    }
    CalRecord huge;
    ASSERT_TRUE(readCalFile(dir.filePath("huge.fwd").toStdString(), huge));
    EXPECT_EQ(huge, r);

    {  // one byte short
        std::ofstream out(dir.filePath("short.fwd").toStdString(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), b.size() - 1);
    }
    CalRecord untouched = entered({{0, 0}, {5, 5}});
    std::string why;
    EXPECT_FALSE(readCalFile(dir.filePath("short.fwd").toStdString(), untouched, &why));
    EXPECT_EQ(why, "it holds only 847 of the 848 bytes of a calibration");
    EXPECT_EQ(untouched.Point[1].Adc, 5);
    EXPECT_FALSE(readCalFile(dir.filePath("none.fwd").toStdString(), untouched, &why));
    EXPECT_EQ(why, "it cannot be opened");
    {  // a FIFO picked in the file dialog is refused, not waited on
        test::FifoGuard fifo(dir.filePath("pipe.fwd").toStdString());
        ASSERT_TRUE(fifo.made());
        EXPECT_FALSE(readCalFile(fifo.path(), untouched, &why));
        EXPECT_EQ(why, "it is not a file");
        EXPECT_FALSE(fifo.hung());
    }

    // A folder that does not exist: nothing is written.
    EXPECT_FALSE(writeCalFile(dir.filePath("no/such/a.fwd").toStdString(), r));
}

TEST(CalRecord, ChannelFromTheExtension)
{
    EXPECT_EQ(channelOfFile("/x/Demo.fwd"), CalChannel::Forward);
    EXPECT_EQ(channelOfFile("C:\\Caldata\\DEMO.REF"), CalChannel::Reflected);
    EXPECT_EQ(channelOfFile("demo.txt"), std::nullopt);
    EXPECT_EQ(channelOfFile("fwd"), std::nullopt);
}

TEST(CalRecord, TypedWattsAreTruncatedThroughSinglePrecision)
{
    const struct {
        double watts;
        int32_t hundredths;
    } cases[] = {
        {1.15, 114},  // single precision holds 1.1499999...
        {0.01, 0},    // 0.0099999998 W: the point reads as no data
        {100.0, 10000},
        {150.5, 15050},
        {0.0, 0},
        {99999.99, 9999999},
        {1e12, INT32_MAX},
        {-1e12, INT32_MIN},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(wattsToHundredths(c.watts), c.hundredths) << c.watts;
}

TEST(Normalise, RefusesWithTheBoxOfEachFault)
{
    const struct {
        const char* name;
        CalRecord rec;
        const char* text;
        MsgButton button;
    } cases[] = {
        {"no points", entered({{0, 0}}), "No ADC data  - Press OK to continue", BtnOk},
        {"five points", entered({{0, 0}, {50, 100}, {100, 300}, {200, 900}, {300, 2000}}),
         "You have only 5 calibration points\n\r  - Press Abort :", BtnAbort},
        {"falling ADC",
         entered({{0, 0}, {50, 100}, {100, 300}, {90, 900}, {300, 2000}, {400, 3000}}),
         "ADC value 4 is less than ADC value 3\n\rData cannot be processed.  Press Abort :", BtnAbort},
        {"falling watts",
         entered({{0, 0}, {50, 100}, {100, 300}, {200, 900}, {300, 800}, {400, 3000}}),
         "Watts value 5 is less than Watts value 4\n\rData cannot be processed.  Press Abort :", BtnAbort},
        // A gap below the last point counts as a falling reading.
        {"gap", entered({{0, 0}, {50, 100}, {100, 300}, {0, 0}, {300, 2000}, {400, 3000}}),
         "ADC value 4 is less than ADC value 3\n\rData cannot be processed.  Press Abort :", BtnAbort},
        // The packet carries 16-bit hundredths: 704 W would go out as 48.64 W.
        {"a power over 655.35 W",
         entered({{0, 0}, {100, 10000}, {200, 20000}, {300, 30000}, {400, 50000}, {500, 70400}}),
         "Watts value 6 is 704.00 W, outside the 0 to 655.35 W the controller's calibration can hold"
         "\n\rData cannot be processed.  Press Abort :",
         BtnAbort},
        {"a negative power from a file",
         entered({{0, 0}, {100, -100}, {200, 100}, {300, 200}, {400, 300}, {500, 400}}),
         "Watts value 2 is -1.00 W, outside the 0 to 655.35 W the controller's calibration can hold"
         "\n\rData cannot be processed.  Press Abort :",
         BtnAbort},
        // Every entered power fits, but one step beyond 600 W at ADC 500 does not.
        {"an extrapolation over 655.35 W",
         entered({{0, 0}, {100, 10000}, {200, 20000}, {300, 30000}, {400, 40000}, {500, 60000}}),
         "The normalised power at ADC 512 would be 800.00 W, outside the 0 to 655.35 W the controller's "
         "calibration can hold\n\rData cannot be processed.  Press Abort :",
         BtnAbort},
    };
    for (const auto& c : cases) {
        CalRecord in = c.rec;
        CalRecord norm = linearCurve(3);
        const std::optional<CalBox> box = Normalise(in, norm);
        ASSERT_TRUE(box) << c.name;
        EXPECT_EQ(box->text, c.text) << c.name;
        EXPECT_EQ(box->button, c.button) << c.name;
        EXPECT_EQ(in, c.rec) << c.name;
        EXPECT_EQ(norm, linearCurve(3)) << c.name;
    }
}

TEST(Normalise, SixRisingPointsPassAndEqualNeighboursToo)
{
    // Points 1 and 2 are never compared: point 2's power below point 1's passes.
    CalRecord in = entered({{0, 500}, {50, 100}, {100, 300}, {100, 300}, {300, 2000}, {400, 3000}});
    CalRecord norm;
    EXPECT_FALSE(Normalise(in, norm));
    // 655.35 W is the most the packet carries, and it passes.
    CalRecord atLimit =
        entered({{0, 0}, {200, 10000}, {400, 20000}, {600, 30000}, {800, 40000}, {1000, CalPacketMaxPower}});
    ASSERT_FALSE(Normalise(atLimit, norm));
    const CalPacket p = BuildCalPacket(norm, CalChannel::Forward);
    EXPECT_EQ(p[62] | p[63] << 8, norm.Point[31].Power);
}

TEST(Normalise, InterpolatesExtrapolatesOnceThenHolds)
{
    // Entered points ending at ADC 700.
    CalRecord in = entered({{0, 0}, {100, 1000}, {200, 2000}, {300, 3000}, {400, 4000}, {500, 5000},
                            {700, 9000}},
                           25);
    CalRecord norm;
    ASSERT_FALSE(Normalise(in, norm));
    const std::pair<int, int32_t> expect[] = {
        {0, 0},     {1, 320},   {2, 640},   {3, 960},   {4, 1280},  {15, 4800},
        {16, 5240}, {17, 5880}, {21, 8440},  // 512..672 on the last segment
        {22, 13000},                          // 704: one step beyond, 9000 + (9000 - 5000)
        {23, 13000}, {31, 13000},             // held (above the last entered 9000)
    };
    for (auto [i, power] : expect) {
        EXPECT_EQ(norm.Point[size_t(i)].Adc, 32 * i) << i;
        EXPECT_EQ(norm.Point[size_t(i)].Power, power) << i;
    }
    // Bytes 0..271 copied; the entered record gets the curve and both tables.
    EXPECT_EQ(norm.Step, 25);
    EXPECT_EQ(norm.FullScale, 150);
    EXPECT_EQ(norm.comment(), "bench wattmeter");
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(in.Normalised[i], norm.Point[i].Power);
    EXPECT_EQ(in.TableA, ThresholdTable(norm, 1));
    EXPECT_EQ(in.TableB, ThresholdTable(norm, 10));
    EXPECT_EQ(in.Point[6], (CalPoint{700, 9000}));  // the points themselves stay
}

TEST(Normalise, TruncatesAndRaisesTheHeldPowerToTheLastEnteredOne)
{
    // Two points share ADC 700: the scan stops at the first, so the extrapolation
    // (6000 + 1000) is below the last entered 200 W and the held power is raised.
    CalRecord in = entered({{0, 0}, {96, 100}, {200, 2000}, {300, 3000}, {400, 4000}, {500, 5000},
                            {700, 6000}, {700, 20000}});
    CalRecord norm;
    ASSERT_FALSE(Normalise(in, norm));
    EXPECT_EQ(norm.Point[1].Power, 33);  // 32 * 100 / 96 = 33.3, truncated
    EXPECT_EQ(norm.Point[22].Power, 7000);
    EXPECT_EQ(norm.Point[23].Power, 20000);
    EXPECT_EQ(norm.Point[31].Power, 20000);
}

TEST(Normalise, PointsBeyond992FillAllThirtyTwo)
{
    CalRecord in = entered({{0, 0}, {200, 1000}, {400, 2000}, {600, 3000}, {800, 4000}, {1016, 5080}});
    CalRecord norm;
    ASSERT_FALSE(Normalise(in, norm));
    EXPECT_EQ(norm.Point[31].Adc, 992);
    EXPECT_EQ(norm.Point[31].Power, 4000 + 192 * 1080 / 216);  // interpolated, not held
}

TEST(Normalise, AFileWithAPointOneReadingDividesByNothing)
{
    // Point 1 from a file with the same reading as point 2: a segment of no width.
    CalRecord in = entered({{100, 50}, {100, 900}, {200, 1000}, {300, 2000}, {400, 3000}, {500, 4000}});
    CalRecord norm;
    ASSERT_FALSE(Normalise(in, norm));
    EXPECT_EQ(norm.Point[1].Power, 50);
    EXPECT_EQ(norm.Point[4].Power, 900 + 28 * 100 / 100);
}

TEST(ThresholdTable, StepsDivisionAndTheirEdges)
{
    // Table A steps of 10 s (here 5 W), table B steps of s (0.5 W).
    const auto a = ThresholdTable(linearCurve(50), 1);
    const auto b = ThresholdTable(linearCurve(50), 10);
    for (int t = 1; t <= 24; ++t) EXPECT_EQ(a[size_t(t - 1)], 16 * t) << t;
    EXPECT_EQ(b[0], 1);  // 50 * 32 / 1000 = 1.6, truncated
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ(b[2], 4);

    // A step of 0: the formula's value at 0 W, 24 times (0 with power above 0 at ADC 32).
    for (int32_t e : ThresholdTable(linearCurve(0), 1)) EXPECT_EQ(e, 0);
    CalRecord flatStart = linearCurve(0);
    flatStart.Point[1].Power = 0;
    for (int32_t e : ThresholdTable(flatStart, 1)) EXPECT_EQ(e, 32);

    // A curve that never rises above a threshold: the ADC of point 32.
    CalRecord low = linearCurve(500);  // steps of 50 W against a curve ending at 310 W
    const auto t = ThresholdTable(low, 1);
    EXPECT_EQ(t[5], 960);  // 300 W: the power of point 31 exactly
    EXPECT_EQ(t[6], 992);  // 350 W: none above
    EXPECT_EQ(t[23], 992);

    // A negative step from a damaged file: the entry is taken as 16 bits.
    EXPECT_EQ(ThresholdTable(linearCurve(-5), 1)[0], 65535);  // -1.6 truncated to -1

    // Equal neighbouring powers above the threshold: no division, the lower point.
    CalRecord equal = linearCurve(-10);
    equal.Point[0].Power = 500;
    equal.Point[1].Power = 500;
    for (int32_t e : ThresholdTable(equal, 1)) EXPECT_EQ(e, 0);
}

TEST(CalPacket, LayoutLow16BitsAndChecksum)
{
    CalRecord n = linearCurve(0);
    n.Point[31].Power = 70000;  // above 16 bits: the low 16 bits go
    n.FullScale = 150;
    n.MismatchPower = 300;
    n.MismatchTime = 6;
    const CalPacket f = BuildCalPacket(n, CalChannel::Forward);
    EXPECT_EQ(f[2], 1000 & 0xFF);
    EXPECT_EQ(f[3], 1000 >> 8);
    EXPECT_EQ(f[62] | (f[63] << 8), 70000 & 0xFFFF);
    EXPECT_EQ(f[64] | (f[65] << 8), 150);
    EXPECT_EQ(f[66] | (f[67] << 8), 300);
    EXPECT_EQ(f[68] | (f[69] << 8), 6);
    EXPECT_EQ(f[70], 'F');
    EXPECT_EQ(f[71], 0);
    EXPECT_EQ(BuildCalPacket(n, CalChannel::Reflected)[70], 'R');

    // An empty curve: only the 'F' (70) is in it, plus the length 72.
    EXPECT_EQ(calPacketChecksum(BuildCalPacket(CalRecord{}, CalChannel::Forward)), 142);
    CalPacket ff;
    ff.fill(0xFF);
    EXPECT_EQ(calPacketChecksum(ff), 72 * 255 + 72);
}

TEST(CalSamples, OurSampleFilesNormaliseToWhatTheyHold)
{
    for (const char* name : {"Demo_100W.fwd", "Demo_100W.ref"}) {
        CalRecord file;
        ASSERT_TRUE(readCalFile(dataFile(name), file)) << name;
        CalRecord again = file, norm;
        ASSERT_FALSE(Normalise(again, norm)) << name;
        EXPECT_EQ(again, file) << name << ": the stored curve and tables are the computed ones";
        EXPECT_NE(file.Step, 0) << name;
        EXPECT_NE(file.TableA, file.TableB) << name;
    }
}

TEST(CalCaption, FoldersElidedFromTheMiddle)
{
    const TextWidth sixPx = [](const std::string& s) { return int(s.size()) * 6; };
    const struct {
        const char* path;
        int width;
        const char* shown;
    } cases[] = {
        {"untitled", 180, "untitled"},
        {"/home/ham/Caldata/Demo.fwd", 180, "/home/ham/Caldata/Demo.fwd"},
        {"/home/ham/radio/Caldata/Demo_100W.fwd", 216, "/.../ham/radio/Caldata/Demo_100W.fwd"},
        {"/home/ham/radio/Caldata/Demo_100W.fwd", 180, "/.../Caldata/Demo_100W.fwd"},
        {"C:\\Program Files\\Tarvik\\Caldata\\Zembo_default.fwd", 180, "C:\\...\\Zembo_default.fwd"},
        {"C:\\Program Files\\Tarvik\\Caldata\\Zembo_default.fwd", 132, "...\\Zembo_default.fwd"},
        {"C:\\Program Files\\Tarvik\\Caldata\\Zembo_default.fwd", 120, "Zembo_default.fwd"},
        {"/a/b/a_very_long_calibration_name.fwd", 60, "a_very_..."},
    };
    for (const auto& c : cases) EXPECT_EQ(shortenPath(c.path, c.width, sixPx), c.shown) << c.path;
    EXPECT_EQ(calCaption("untitled", sixPx), "Quelta SWR meter - calibration  [ untitled ]");
}

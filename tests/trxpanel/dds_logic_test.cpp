/*
 * Checks, on plain values and without a window, the steps a frequency or a status block takes
 * between the wire and the display. Status bytes go through DdsStatus::decode, statusProblem can
 * refuse the result with a reason, and DdsIndicators::from turns a status into texts, colours and
 * lit segments. The other way, ManualEntry builds a frequency from keys, and DdsCommand and
 * FrequencyWrite encode what is sent. TuningGuard stands between the two directions and picks the
 * reported or the tuned frequency while a write is settling. The tests share no objects;
 * receiving() only gives the indicator tests the same starting status.
 */
#include <functional>
#include <gtest/gtest.h>

#include "core/dds_command.h"
#include "core/dds_status.h"
#include "core/meter_scale.h"
#include "trxpanel/band_table.h"
#include "trxpanel/dds_indicators.h"
#include "trxpanel/frequency_text.h"
#include "trxpanel/manual_entry.h"
#include "trxpanel/status_check.h"
#include "trxpanel/tuning_guard.h"

using namespace tarvik;

TEST(FrequencyText, PadsTheMegahertzSoTheDigitsLineUp)
{
    // Below 10 MHz the text starts with three spaces, from 10 MHz on with one, so two spaces stand
    // in for the absent digit and the strings differ in length (12 characters against 11). The pad
    // follows the size of the value, not the text: -5000 still gets three spaces and then its
    // minus sign.
    const std::pair<int32_t, const char*> cases[] = {
        {3727000, "   3.727.000"}, {14250000, " 14.250.000"}, {10000000, " 10.000.000"},
        {0, "   0.000.000"},       {9999999, "   9.999.999"}, {99999999, " 99.999.999"},
        {1000001, "   1.000.001"}, {-5000, "   -0.005.000"},
    };
    for (auto [hz, text] : cases) EXPECT_EQ(frequencyText(hz), text) << hz;
}

TEST(DdsStatus, DecodesBothVfoRecordsAndTheSwitchesByteForByte)
{
    // The block holds two 8-byte VFO records, at offsets 0 and 8, followed by the switches from
    // offset 16. In a record the frequency takes the first four bytes.
    uint8_t b[28] = {};
    // VFO A 14250000 USB narrow IP3 yellow; VFO B 3727000 CWH wide NF red.
    const uint32_t a = 14250000, bb = 3727000;
    for (int i = 0; i < 4; ++i) {
        // Low byte first: 14250000 is 0x00D97010, so b[0] to b[3] become 10 70 D9 00.
        b[i] = uint8_t(a >> (8 * i));
        b[8 + i] = uint8_t(bb >> (8 * i));
    }
    // The rest of a record is mode, filter, front end and colour set, one byte for each. The 7 has
    // to come back as 7: decode passes values on as they are, and judging them is left to
    // statusProblem and DdsIndicators.
    b[4] = 1, b[5] = 7, b[6] = 1, b[7] = 2;
    b[12] = 3, b[13] = 0, b[14] = 2, b[15] = 3;
    b[16] = 5;   // any non-zero value is VFO B
    b[17] = 2;   // only 1 means transmitting
    b[18] = 3, b[19] = 1, b[20] = 0, b[21] = 1, b[22] = 5, b[23] = 12, b[24] = 59, b[25] = 1,
    b[26] = 1, b[27] = 0xEE;
    const DdsStatus s = DdsStatus::decode(b);
    EXPECT_EQ(s.Vfos[0].Frequency, 14250000);
    EXPECT_EQ(s.Vfos[0].Mode, 1);
    EXPECT_EQ(s.Vfos[0].Filter, 7);
    EXPECT_EQ(s.Vfos[0].FrontEnd, 1);
    EXPECT_EQ(s.Vfos[0].ColourSet, 2);
    EXPECT_EQ(s.Vfos[1].Frequency, 3727000);
    EXPECT_EQ(s.Vfos[1].Mode, 3);
    EXPECT_EQ(s.Vfos[1].ColourSet, 3);
    EXPECT_EQ(s.ActiveVfo, Vfo::B);
    EXPECT_FALSE(s.DdsTransmitting);
    EXPECT_EQ(s.ModeInForce, 3);
    EXPECT_TRUE(s.Rit);
    EXPECT_FALSE(s.Xit);
    EXPECT_TRUE(s.Split);
    EXPECT_EQ(s.Band[0], 5);
    EXPECT_EQ(s.Band[1], 12);
    EXPECT_EQ(s.SignalLevel, 59);
    EXPECT_TRUE(s.Attenuator);
    EXPECT_TRUE(s.NoiseReduction);

    // A frequency with the top bit set is a negative signed value, not 4 GHz.
    b[3] = 0xFF;
    // With 0xFF on top, the bytes 10 70 D9 FF read as 0xFFD97010, which is -2527216 as a signed
    // 32-bit number. The sign has to survive so that a range check can refuse the value as too
    // low.
    EXPECT_LT(DdsStatus::decode(b).Vfos[0].Frequency, 0);
}

TEST(DdsCommand, WritesLetterVfoValueAndFrequencyLowByteFirst)
{
    DdsCommand c{'P', 1, 3};
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(c.encode(), (std::array<uint8_t, 3>{'P', 1, 3}));
    FrequencyWrite f{14250000, Vfo::B};  // 0x00D97010
    // The VFO comes last here, after the four frequency bytes, while a command carries it in the
    // middle.
    EXPECT_EQ(f.encode(), (std::array<uint8_t, 5>{0x10, 0x70, 0xD9, 0x00, 1}));
}

TEST(ManualEntry, EightDigitsEchoAndCompleteAsHertz)
{
    ManualEntry e;
    e.start(Vfo::B);
    const char* echo[] = {"1_",        "14_",        "14.2_",       "14.25_",
                          "14.250_",   "14.250.0_",  "14.250.00_"};
    const int digits[] = {1, 4, 2, 5, 0, 0, 0, 0};
    // Stops before the eighth digit, which answers Complete instead of Changed. A point shows up
    // only together with the digit after it: two digits echo as "14_", the third makes it "14.2_".
    // The underscore marks the place of the next digit.
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(e.key(ManualEntry::Key::Digit, digits[i]), ManualEntry::Result::Changed);
        EXPECT_EQ(e.text(), echo[i]);
    }
    EXPECT_EQ(e.key(ManualEntry::Key::Digit, 0), ManualEntry::Result::Complete);
    EXPECT_EQ(e.text(), "14.250.000");
    EXPECT_EQ(e.value(), 14250000);
    EXPECT_EQ(e.EntryVfo, Vfo::B);
    EXPECT_FALSE(e.EntryActive);
    // Once complete, further keys belong to nobody.
    EXPECT_EQ(e.key(ManualEntry::Key::Digit, 1), ManualEntry::Result::Ignored);

    e.start(Vfo::A);
    // Without a point the first digit counts tens of megahertz, so a frequency below 10 MHz needs
    // its leading zero: 0 3 7 2 7 0 0 0 gives 3727000.
    for (int d : {0, 3, 7, 2, 7, 0, 0}) e.key(ManualEntry::Key::Digit, d);
    ASSERT_EQ(e.key(ManualEntry::Key::Digit, 0), ManualEntry::Result::Complete);
    EXPECT_EQ(e.value(), 3727000);
}

TEST(ManualEntry, BackspaceEscapeAndOtherKeys)
{
    ManualEntry e;
    EXPECT_EQ(e.key(ManualEntry::Key::Digit, 1), ManualEntry::Result::Ignored);  // not started
    e.start(Vfo::A);
    EXPECT_EQ(e.text(), "_");
    // With nothing typed there is nothing to take back; the entry stays active, as the digits
    // below show.
    EXPECT_EQ(e.key(ManualEntry::Key::Backspace), ManualEntry::Result::Ignored);
    EXPECT_EQ(e.key(ManualEntry::Key::Other), ManualEntry::Result::Ignored);
    for (int d : {1, 4, 2}) e.key(ManualEntry::Key::Digit, d);
    EXPECT_EQ(e.key(ManualEntry::Key::Backspace), ManualEntry::Result::Changed);
    EXPECT_EQ(e.text(), "14_");
    e.key(ManualEntry::Key::Digit, 3);
    EXPECT_EQ(e.text(), "14.3_");
    EXPECT_EQ(e.key(ManualEntry::Key::Escape), ManualEntry::Result::Cancelled);
    EXPECT_FALSE(e.EntryActive);
    // A new entry starts empty.
    e.start(Vfo::A);
    EXPECT_EQ(e.text(), "_");
}

// A point after a single digit puts a zero in front of it, and Enter fills the open places on the
// right with zeros. "7.074" becomes the digits 07074, then 07074000, so 7074000 Hz; "1425" has no
// point, reads as 14.25 and gives 14250000.
TEST(ManualEntry, EnterEndsEarlyAndAPointMarksTheMegahertz)
{
    // keys: digits, '.' a point, '<' Backspace, '\n' Enter; then the echo before Enter
    // and the frequency Enter gives (0: Enter is ignored, the entry goes on).
    struct Case {
        const char* keys;
        const char* echo;
        int32_t hz;
    } cases[] = {
        {"7.074", "07.074_", 7074000},   {"14.2", "14.2_", 14200000},
        {"1425", "14.25_", 14250000},    {"7.", "07._", 7000000},
        {".5", "00.5_", 500000},         {"14.2.5", "14.25_", 14250000},  // a second point
        {"145.", "14.5_", 14500000},     // too late for a point
        {"7.<", "07_", 7000000},         // Backspace takes the point back first
        {"7.<<", "0_", 0},               {"", "_", 0},
    };
    for (const Case& c : cases) {
        ManualEntry e;
        e.start(Vfo::A);
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '.') e.key(ManualEntry::Key::Point);
            else if (*k == '<') e.key(ManualEntry::Key::Backspace);
            else e.key(ManualEntry::Key::Digit, *k - '0');
        }
        EXPECT_EQ(e.text(), c.echo) << c.keys;
        const auto r = e.key(ManualEntry::Key::Enter);
        // Only an entry without any digit makes Enter ignored. "7.<<" expects 0 too, but the zero
        // put in by the point is still there, so it goes on to the checks below and completes with
        // the value 0.
        if (c.hz == 0 && std::string(c.keys).empty()) {
            EXPECT_EQ(r, ManualEntry::Result::Ignored);
            EXPECT_TRUE(e.EntryActive);
            continue;
        }
        EXPECT_EQ(r, ManualEntry::Result::Complete) << c.keys;
        EXPECT_EQ(e.value(), c.hz) << c.keys;
        EXPECT_FALSE(e.EntryActive);
    }
}

TEST(StatusCheck, ABlockThatCannotBeRightSaysWhy)
{
    // Modes and colour sets are left at their defaults, so those must pass as valid too. VFO B
    // sits exactly on 1.8 MHz, which shows that the lower edge belongs to the range; 54000001
    // below is the first value above the upper one.
    DdsStatus good;
    good.Vfos[0].Frequency = 14200000;
    good.Vfos[1].Frequency = 1800000;
    good.Band = {5, 0};
    EXPECT_EQ(statusProblem(good), "");
    struct Case {
        std::function<void(DdsStatus&)> spoil;
        const char* why;
    } cases[] = {
        {[](DdsStatus& s) { s.Vfos[0].Frequency = 822509182; }, "VFO A frequency 822509182 Hz is outside 1.8 to 54 MHz"},
        {[](DdsStatus& s) { s.Vfos[1].Frequency = -4200; }, "VFO B frequency -4200 Hz is outside 1.8 to 54 MHz"},
        {[](DdsStatus& s) { s.Vfos[1].Frequency = 54000001; }, "VFO B frequency 54000001 Hz is outside 1.8 to 54 MHz"},
        {[](DdsStatus& s) { s.Vfos[0].Mode = 4; }, "VFO A mode 4 is not one of the four modes"},
        {[](DdsStatus& s) { s.Vfos[1].ColourSet = 0; }, "VFO B colour set 0 is not 1 to 3"},
        {[](DdsStatus& s) { s.Band[1] = 10; }, "VFO B band index 10 is beyond the band table"},
        {[](DdsStatus& s) { s.ModeInForce = 9; }, "mode in force 9 is not one of the four modes"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a single field is wrong and the reason returned can
        // only be about that one.
        DdsStatus s = good;
        c.spoil(s);
        EXPECT_EQ(statusProblem(s), c.why);
    }
}

TEST(TuningGuard, KeepsTheTunedFrequencyUntilTheControllerHasIt)
{
    TuningGuard g;
    // The arguments are the VFO, the frequency the controller reports, the one the panel shows,
    // whether a write is still under way, and the time in ms. With no tuning noted, the reported
    // frequency is returned.
    EXPECT_EQ(g.settle(Vfo::A, 7000000, 7000010, false, 0), 7000000);  // nothing tuned
    g.tuned(Vfo::A, 7000010);
    // Queued or on the wire: the panel's frequency, however long it takes.
    EXPECT_EQ(g.settle(Vfo::A, 7000000, 7000010, true, 5000), 7000010);
    g.written(Vfo::A, 5000);
    // A late answer from before the write is not taken ...
    EXPECT_EQ(g.settle(Vfo::A, 7000000, 7000010, false, 5400), 7000010);
    EXPECT_EQ(g.settle(Vfo::B, 3700000, 3700500, false, 5400), 3700000);  // B was not tuned
    // ... the written one ends the hold.
    EXPECT_EQ(g.settle(Vfo::A, 7000010, 7000010, false, 5500), 7000010);
    // A report equal to the tuned frequency ends the hold at once, well before HoldMs has passed.
    // That is why the different value in the next call is accepted as a change made at the radio.
    EXPECT_FALSE(g.holding(Vfo::A));
    EXPECT_EQ(g.settle(Vfo::A, 7001000, 7000010, false, 5600), 7001000);  // tuned at the radio

    // A controller that never reports the written frequency wins after the hold.
    g.tuned(Vfo::B, 3700500);
    g.written(Vfo::B, 0);
    // The hold is counted from written(), here at time 0, and its end is exclusive: at HoldMs - 1
    // the panel's frequency still stands, at HoldMs the controller's is taken.
    EXPECT_EQ(g.settle(Vfo::B, 3700000, 3700500, false, TuningGuard::HoldMs - 1), 3700500);
    EXPECT_EQ(g.settle(Vfo::B, 3700000, 3700500, false, TuningGuard::HoldMs), 3700000);
    // A write that failed lets the next status show the controller's frequency.
    g.tuned(Vfo::B, 3700600);
    g.writeFailed(Vfo::B);
    EXPECT_EQ(g.settle(Vfo::B, 3700000, 3700600, false, 0), 3700000);
}

TEST(MeterScale, SmeterIsThreeDbASegmentToS9ThenFive)
{
    // Up to 54 the count is level / 3 rounded down, so 53 gives 17 and 54 gives 18. Above that it
    // is 18 + (level - 54) / 5: 58 still gives 18, 59 gives 19 and 114 gives 30. The result stays
    // within 0 to 31, whatever the level.
    const std::pair<int, int> cases[] = {{0, 0},   {2, 0},   {3, 1},   {53, 17}, {54, 18},
                                         {58, 18}, {59, 19}, {64, 20}, {114, 30}, {119, 31},
                                         {255, 31}, {-5, 0}};
    for (auto [level, lit] : cases) EXPECT_EQ(smeterSegments(level), lit) << level;
}

TEST(MeterScale, PowerBarsScaleClampAndNeverDivideByZero)
{
    struct Case {
        PowerReading r;
        // The full scales are in the unit of the readings, tenths of a watt: 750 stands for 75 W.
        uint16_t fsF, fsR;
        int fwd, ref, swr;
    };
    // Full scale falls on segment 30, and segment 31 shows that a reading is beyond it. Forward
    // 500 on 750 gives 500 * 30 / 750 = 20. The SWR is in hundredths and needs no full scale: (130
    // - 100) / 10 = 3 and (400 - 100) / 10 = 30.
    const Case cases[] = {
        {{500, 20, 100}, 750, 200, 20, 3, 0},     // 50 W of a 75 W scale
        {{1400, 200, 400}, 1400, 200, 30, 30, 30},  // full scale, 4:1
        {{9000, 9000, 2000}, 1400, 200, 31, 31, 31},  // clamped
        {{500, 20, 90}, 0, 0, 0, 0, 0},  // no full scale: empty; SWR below 1:1: empty
        {{500, 20, 130}, 1500, 300, 10, 2, 3},
    };
    for (const Case& c : cases) {
        const PowerBars b = powerBars(c.r, c.fsF, c.fsR);
        EXPECT_EQ(b.Forward, c.fwd) << c.r.Forward;
        EXPECT_EQ(b.Reflected, c.ref) << c.r.Reflected;
        EXPECT_EQ(b.Swr, c.swr) << c.r.Swr;
    }
    // Three 16-bit values, low byte first: E8 03 is 0x03E8 = 1000, or 100 W, 11 00 is 17, and 82
    // 00 is 130, or 1.3:1.
    const uint8_t raw[6] = {0xE8, 0x03, 0x11, 0x00, 0x82, 0x00};
    const PowerReading r = PowerReading::decode(raw);
    EXPECT_EQ(r.Forward, 1000);
    EXPECT_EQ(r.Reflected, 17);
    EXPECT_EQ(r.Swr, 130);
}

TEST(MeterScale, FullScaleLabelsFollowTheKnownScales)
{
    using L = std::array<std::string, 3>;
    // The labels are one third, two thirds and the whole of the full scale in watts, matching
    // segments 10, 20 and 30: 75 is 7.5 W and gives 2.5, 5.0 and 7.5.
    EXPECT_EQ(powerFullScaleLabels(75), (L{"2.5", "5.0", "7.5"}));
    EXPECT_EQ(powerFullScaleLabels(150), (L{"5", "10", "15"}));
    EXPECT_EQ(powerFullScaleLabels(300), (L{"10", "20", "30"}));
    EXPECT_EQ(powerFullScaleLabels(750), (L{"25", "50", "75"}));
    // The fallback scales are not in the table.
    EXPECT_EQ(powerFullScaleLabels(DdsFallbackFullScaleFwd), (L{"50", "100", "150"}));
    EXPECT_EQ(powerFullScaleLabels(DdsFallbackFullScaleRef), (L{"50", "100", "150"}));
    EXPECT_EQ(powerFullScaleLabels(0), (L{"50", "100", "150"}));
}

TEST(BandTable, IndexToMetresAndUnknownIndexes)
{
    const int metres[] = {160, 80, 60, 40, 30, 20, 17, 15, 12, 10};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bandText(i), std::to_string(metres[i]) + "m");
    EXPECT_EQ(bandText(10), "--");
    // 255 is the largest index a status byte can carry; it has to give the dashes as well instead
    // of reading past the table.
    EXPECT_EQ(bandText(255), "--");
}

namespace {
// A valid status in which A is USB, wide, best IP3 and green, and B is LSB, narrow, best NF and
// yellow. The braces fill the fields by position: frequency, mode, filter, front end, colour set.
// What is not set, such as the active VFO and the transmit flag, keeps its default, and the tests
// below count on that.
DdsStatus receiving()
{
    DdsStatus s;
    s.Vfos[0] = {14250000, 1, 0, 1, 1};
    s.Vfos[1] = {3727000, 0, 1, 0, 2};
    s.Band = {5, 1};
    s.SignalLevel = 59;
    return s;
}
}  // namespace

TEST(DdsIndicators, ReceivingShowsTheActiveVfoAndItsSettings)
{
    const DdsIndicators d = DdsIndicators::from(receiving());
    EXPECT_EQ(d.ShownVfo, Vfo::A);
    EXPECT_EQ(d.DigitColour[0], ddscolour::Yellow);
    EXPECT_EQ(d.DigitColour[1], ddscolour::MoneyGreen);
    EXPECT_EQ(d.ModeChecked[0], 1);
    EXPECT_EQ(d.ModeChecked[1], 0);
    EXPECT_EQ(d.Filter[0].Text, "Wide");
    EXPECT_EQ(d.Filter[1].Text, "Narrow");
    EXPECT_EQ(d.FrontEnd[0].Text, "Best IP3");
    EXPECT_EQ(d.FrontEnd[1].Text, "Best NF");
    // ASSERT, because the optionals are dereferenced right after; a colour set outside its range
    // leaves them empty.
    ASSERT_TRUE(d.Colours[0] && d.Colours[1]);
    EXPECT_EQ((*d.Colours[0])[0].Face, ddscolour::Green);
    EXPECT_EQ((*d.Colours[0])[0].TextColour, ddscolour::White);
    EXPECT_EQ((*d.Colours[0])[1].Face, ddscolour::PaleYellow);
    EXPECT_EQ((*d.Colours[1])[1].Face, ddscolour::Yellow);
    EXPECT_EQ((*d.Colours[1])[0].TextColour, ddscolour::Grey);
    EXPECT_EQ(d.LetterA, "A");
    EXPECT_EQ(d.LetterB, "B");
    EXPECT_EQ(d.Band[0], "20m");
    EXPECT_EQ(d.Band[1], "80m");
    EXPECT_EQ(d.Mox.Face, ddscolour::Lime);
    EXPECT_FALSE(d.TransmitMarker[0] || d.TransmitMarker[1]);
    EXPECT_TRUE(d.ShowSmeter);
    EXPECT_EQ(d.SmeterLit, 19);
    EXPECT_EQ(d.Rit.Text, "RIT off");
    EXPECT_EQ(d.Split.Text, "Split off");
    EXPECT_EQ(d.NoiseReduction.Text, "NR TK off");
    EXPECT_EQ(d.Attenuator.Text, "Atten OFF");
}

TEST(DdsIndicators, RitWithSplitWhileTransmittingMovesTransmitToTheOtherVfo)
{
    DdsStatus s = receiving();
    s.Rit = true;
    s.Split = true;
    DdsIndicators d = DdsIndicators::from(s);
    // Receiving: the active VFO is still the lit one, but the letters already say
    // which one receives and which transmits.
    EXPECT_EQ(d.ShownVfo, Vfo::A);
    EXPECT_EQ(d.LetterA, "R");
    EXPECT_EQ(d.LetterB, "T");
    EXPECT_TRUE(d.Split.Bold);
    EXPECT_EQ(d.Split.Text, "Split ON");
    EXPECT_EQ(d.Split.Face, ddscolour::Aqua);
    EXPECT_EQ(d.Rit.Text, "RIT mode");

    s.DdsTransmitting = true;
    // The indicators are a snapshot of the status they were made from, so a change to s shows only
    // after another from().
    d = DdsIndicators::from(s);
    EXPECT_EQ(d.ShownVfo, Vfo::B);
    EXPECT_EQ(d.DigitColour[0], ddscolour::MoneyGreen);
    EXPECT_EQ(d.DigitColour[1], ddscolour::Yellow);
    EXPECT_FALSE(d.TransmitMarker[0]);
    EXPECT_TRUE(d.TransmitMarker[1]);
    EXPECT_EQ(d.Mox.Face, ddscolour::Red);
    EXPECT_FALSE(d.ShowSmeter);
    EXPECT_FALSE(d.SmeterEnabled);
    EXPECT_EQ(d.SmeterLit, 0);

    // Split alone does not swap.
    s.Rit = false;
    d = DdsIndicators::from(s);
    // Split and transmitting are still on here. The swap needs RIT together with Split, so A stays
    // lit, carries the transmit marker and gets its plain letter back.
    EXPECT_EQ(d.ShownVfo, Vfo::A);
    EXPECT_TRUE(d.TransmitMarker[0]);
    EXPECT_EQ(d.LetterA, "A");
}

// A value outside its table must not look like a real setting: mode 9 checks no box (-1) and hides
// the filter, colour set 0 gives no colours, and band 14 gives dashes. Mode 2 is a known one, CW,
// and only hides the filter.
TEST(DdsIndicators, CwHidesTheFilterAndUnknownValuesShowNothingFalse)
{
    DdsStatus s = receiving();
    s.Vfos[0].Mode = 2;
    s.Vfos[1].Mode = 9;
    s.Vfos[1].ColourSet = 0;
    s.Band[1] = 14;
    s.NoiseReduction = true;
    const DdsIndicators d = DdsIndicators::from(s);
    EXPECT_FALSE(d.Filter[0].Visible);
    EXPECT_FALSE(d.Filter[1].Visible);
    EXPECT_EQ(d.ModeChecked[1], -1);
    EXPECT_FALSE(d.Colours[1].has_value());
    EXPECT_EQ(d.Band[1], "--");
    EXPECT_EQ(d.NoiseReduction.Text, "NR TK on");
    EXPECT_EQ(d.NoiseReduction.Face, ddscolour::SkyBlue);
    EXPECT_TRUE(d.NoiseReduction.Bold);
}

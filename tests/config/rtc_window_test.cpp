// The real-time clock window against the simulated clock, on virtual time.
#include <QComboBox>
#include <QDateTime>
#include <QTimeZone>
#include <QToolButton>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "config/rtc_window.h"
#include "tests/support/comma_locale.h"
#include "tests/config/hardware_fixture.h"
#include "tests/support/controls.h"

using namespace tarvik;
using tarvik::test::click;
using tarvik::test::control;

namespace {
// The date and time fields in the order of RtcDateTime, and the frequency-output panels
// (ISL1220, PCF8563, DS3231): their controls are named after them.
constexpr const char* Fields[] = {"year", "month", "day", "hour", "minute", "second"};
// The order is that of the fout flags in the panel test below, which pairs them by index.
constexpr const char* Fouts[] = {"Isl", "Pcf", "Ds"};
QLineEdit* numEdit(const QObject& w, size_t field)
{
    return control<QLineEdit>(w, QString(Fields[field]) + "Edit");
}
QString spinUp(size_t field) { return QString(Fields[field]) + "UpButton"; }
QString spinDown(size_t field) { return QString(Fields[field]) + "DownButton"; }
}  // namespace

// open() brings a window to the state a user would find: kind read, panels chosen, registers read.
// Each test picks the chip through the configuration byte it passes.
class RtcWindow : public test::HardwareFixture {
protected:
    std::unique_ptr<TfrmRTC> open(uint8_t byte80)
    {
        // Set before the window exists, because the chip's kind is read from this byte as the
        // window opens.
        hw->block[80] = byte80;
        auto w = std::make_unique<TfrmRTC>(*frame);
        // Needed for the panel checks: isVisible() is false for every child of a window that is
        // not shown.
        w->show();
        frame->serve();
        return w;
    }
    void setEdits(TfrmRTC& w, std::array<int, 6> v)
    {
        // setText passes through the fields' typing corrections, so values given here should be
        // ones a field accepts, such as day 31 in any month.
        for (size_t i = 0; i < 6; ++i) numEdit(w, i)->setText(QString::number(v[i]));
    }
    std::array<int, 6> edits(TfrmRTC& w)
    {
        std::array<int, 6> v{};
        for (size_t i = 0; i < 6; ++i) v[i] = numEdit(w, i)->text().toInt();
        return v;
    }
    static std::string text(QLabel* l) { return l->text().toStdString(); }
};

// The kind decides which panels are there and which registers are read after it. Date and time are
// disabled for an unknown or absent chip, while the register panels are hidden. The time zone
// offset stays visible and is read even with no chip selected. 0x13 gives the same chip as the
// 0x03 of the other tests, so that higher bit does not count.
TEST_F(RtcWindow, KindFromByte80ChoosesPanelsAndReads)
{
    struct Case {
        uint8_t byte80;
        const char* label;
        bool dateTime, atr, aging;
        std::array<bool, 3> fout;
        std::vector<const char*> reads;
    } cases[] = {
        {0x13, "RTC: DS3231 / DS3232", true, false, true, {false, false, true},
         {"$$$RTC_R", "$$$RTC_Y", "$$$RTC_F", "$$$RTC_B"}},
        {0x01, "RTC: ISL1220", true, true, false, {true, false, false},
         {"$$$RTC_R", "$$$RTC_Y", "$$$RTC_D", "$$$RTC_B"}},
        {0x02, "RTC: PCF8563 / RTC-8564", true, false, false, {false, true, false},
         {"$$$RTC_R", "$$$RTC_Y", "$$$RTC_B"}},
        {0x00, "RTC: No RTC selected", false, false, false, {false, false, false},
         {"$$$RTC_R", "$$$RTC_B"}},
        {0x05, "RTC: Hardware read failed", false, false, false, {false, false, false}, {}},
    };
    for (const Case& c : cases) {
        board->commands.clear();
        auto w = open(c.byte80);
        EXPECT_EQ(text(control<QLabel>(*w, "RzLabel_RtcKind")), c.label);
        EXPECT_EQ(control<QGroupBox>(*w, "dateTimeGroup")->isEnabled(), c.dateTime) << c.label;
        EXPECT_EQ(control<QPushButton>(*w, "setUtcButton")->isEnabled(), c.dateTime) << c.label;
        EXPECT_EQ(control<QGroupBox>(*w, "atrGroup")->isVisible(), c.atr) << c.label;
        EXPECT_EQ(control<QGroupBox>(*w, "agingGroup")->isVisible(), c.aging) << c.label;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(control<QGroupBox>(*w, QString("fout") + Fouts[i] + "Group")->isVisible(), c.fout[i]) << c.label;
        EXPECT_TRUE(control<QGroupBox>(*w, "offsetGroup")->isVisible());
        // Leaves out the first command, the configuration read that fetched the kind; the rest
        // must match in order as well as in content.
        std::vector<std::string> reads(board->commands.begin() + 1, board->commands.end());
        EXPECT_EQ(reads, std::vector<std::string>(c.reads.begin(), c.reads.end())) << c.label;
    }
}

TEST_F(RtcWindow, FailedKindReadDisablesEverythingAndAsksNothingMore)
{
    board->silent = true;
    // The byte itself names a valid chip, so the failure shown comes from the missing answer
    // alone.
    auto w = open(0x03);
    EXPECT_EQ(text(control<QLabel>(*w, "RzLabel_RtcKind")), "RTC: Hardware read failed");
    EXPECT_FALSE(control<QGroupBox>(*w, "dateTimeGroup")->isEnabled());
    EXPECT_EQ(board->commands, std::vector<std::string>{"$$$CFG_R"});
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(RtcWindow, DateAndTimeAreCheckedSentAndReadBackFromTheRunningClock)
{
    auto w = open(0x03);
    // 2023 is not a leap year, so 29 February fails as a date before anything is queued.
    setEdits(*w, {2023, 2, 29, 12, 0, 0});
    click(*w, "sendTimeButton");
    frame->serve();
    EXPECT_EQ(count("$$$RTC_S"), 0);
    EXPECT_EQ(lastBox()->text, "Invalid date");
    EXPECT_EQ(lastBox()->icon, MsgIcon::Error);
    // A real date this time, so the year's range is what refuses it. The message comes from the
    // click, without the link being served.
    setEdits(*w, {2100, 1, 1, 0, 0, 0});
    click(*w, "sendTimeButton");
    EXPECT_EQ(lastBox()->text, "Year must be between 2000 and 2099");

    setEdits(*w, {2024, 2, 29, 23, 59, 30});
    click(*w, "sendTimeButton");
    frame->serve();
    ASSERT_EQ(count("$$$RTC_S"), 1);
    // Seconds first, then minutes, hours, day, month, the year less 2000 and the weekday, all as
    // plain numbers: 2024 goes out as 24.
    EXPECT_EQ(rtc->lastTimeBlock, (Bytes{30, 59, 23, 29, 2, 24, 4}));  // Thursday
    // What was sent is read back, with the time of the reading.
    w->PcClockUtc = [] { return QDateTime(QDate(2024, 6, 1), QTime(14, 3, 12), QTimeZone::utc()); };
    frame->serve();
    EXPECT_EQ(edits(*w), (std::array<int, 6>{2024, 2, 29, 23, 59, 30}));
    // The clock now runs from what was sent: "Read again" 45 s later reads 1 March.
    clock.advance(45000);
    // The label takes its time from this function and not from the virtual clock, so the test
    // moves both by the same 45 seconds.
    w->PcClockUtc = [] { return QDateTime(QDate(2024, 6, 1), QTime(14, 3, 57), QTimeZone::utc()); };
    click(*w, "readTimeButton");
    frame->serve();
    // 23:59:30 plus 45 s is 00:00:15 of the next day, and in a leap year 29 February is followed
    // by 1 March.
    EXPECT_EQ(edits(*w), (std::array<int, 6>{2024, 3, 1, 0, 0, 15}));
    EXPECT_EQ(text(control<QLabel>(*w, "timeReadLabel")), "The clock as read at 14:03:57 UTC (PC clock)");
    // In a dialog, Enter presses an auto-default button; switched off, Enter in a field does not
    // set the clock.
    EXPECT_FALSE(control<QPushButton>(*w, "sendTimeButton")->autoDefault());
}

TEST_F(RtcWindow, SetFromPcClockSendsAndShowsUtc)
{
    auto w = open(0x03);
    w->PcClockUtc = [] { return QDateTime(QDate(2031, 7, 4), QTime(8, 9, 10), QTimeZone::utc()); };
    click(*w, "setUtcButton");
    // The fields change with the click, before the link has run.
    EXPECT_EQ(edits(*w), (std::array<int, 6>{2031, 7, 4, 8, 9, 10}));
    frame->serve();
    // Set to the second, then read back (the read's pause later, the clock has run on).
    const int64_t set = QDateTime(QDate(2031, 7, 4), QTime(8, 9, 10), QTimeZone::utc()).toMSecsSinceEpoch();
    EXPECT_GE(rtc->nowMs(), set);
    EXPECT_LT(rtc->nowMs(), set + 1000);
    EXPECT_EQ(edits(*w), (std::array<int, 6>{2031, 7, 4, 8, 9, 10}));
}

// Each register has its own unit. The ATR is a six-bit signed count of 0.25 around 12.5: 12.25 is
// -1, or 0x3F, and 4.5 is -32, or 0x20. Aging counts tenths, so -0.15 goes out as -1 (0xFF) and is
// shown as -0.1. The offset counts half hours: -3.5 is -7, or 0xF9.
TEST_F(RtcWindow, RegistersGoOutInTheirUnitsAndComeBackAfterTheirPause)
{
    struct Case {
        uint8_t byte80;
        const char* spin;
        const char* send;
        double value;
        // A pointer to a member lets one loop check a different register of the simulated chip in
        // each case.
        uint8_t SimRtc::*reg;
        uint8_t sent;
        double shown;
        int settleMs;
    } cases[] = {
        {0x01, "atrSpinBox", "sendAtrButton", 12.25, &SimRtc::atr, 0x3F, 12.25, 40},
        {0x01, "atrSpinBox", "sendAtrButton", 4.5, &SimRtc::atr, 0x20, 4.5, 40},
        {0x03, "agingSpinBox", "sendAgingButton", -0.15, &SimRtc::aging, 0xFF, -0.1, 400},
        {0x03, "offsetSpinBox", "sendOffsetButton", -3.5, &SimRtc::offset, 0xF9, -3.5, 400},
    };
    for (const Case& c : cases) {
        auto w = open(c.byte80);
        // The spin edit itself rounds to its steps; the value typed reaches it as is.
        control<QDoubleSpinBox>(*w, c.spin)->setDecimals(2);
        control<QDoubleSpinBox>(*w, c.spin)->setValue(c.value);
        click(*w, c.send);
        // Taken after the click, so the whole exchange falls into the measured time: at least 40 +
        // 400 + 50 = 490 ms for the aging and offset registers.
        const int64_t t0 = clock.nowMs();
        frame->serve();
        EXPECT_EQ(rtc->*c.reg, c.sent) << c.value;
        EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>(*w, c.spin)->value(), c.shown) << c.value;
        // Command pause, the chip's settle time, the read's pause.
        EXPECT_GE(clock.nowMs() - t0, 40 + c.settleMs + 50) << c.value;
    }
}

TEST_F(RtcWindow, OffsetOfAQuarterIsSentAsWholeHalfHours)
{
    auto w = open(0x03);
    // Sent directly, past the spin box: 5.25 hours is 10.5 half hours, which is cut to 10 and
    // shown as 5.0 when read back.
    w->SendByte(RtcReg::Offset, offsetByteFromHours(5.25));
    frame->serve();
    EXPECT_EQ(rtc->offset, 10);
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>(*w, "offsetSpinBox")->value(), 5.0);
}

// Both sends wait in the queue together, so each must carry its own register and value. 2.5 hours
// is 5 half hours, and 20.25 lies 31 steps of 0.25 above 12.5, which is 0x1F.
TEST_F(RtcWindow, TwoSendsBeforeTheQueueRunsEachKeepTheirValue)
{
    auto w = open(0x01);
    control<QDoubleSpinBox>(*w, "offsetSpinBox")->setValue(2.5);
    click(*w, "sendOffsetButton");
    control<QDoubleSpinBox>(*w, "atrSpinBox")->setValue(20.25);
    click(*w, "sendAtrButton");
    frame->serve();
    EXPECT_EQ(rtc->offset, 5);
    EXPECT_EQ(rtc->atr, 0x1F);
}

TEST_F(RtcWindow, FrequencyOutputOfTheFittedChip)
{
    // Set before the window opens, so that its first read finds it. The list index is the register
    // value, 2 standing for 4096 Hz.
    rtc->fout = 2;
    auto w = open(0x03);
    QComboBox* ds = control<QComboBox>(*w, "foutDsCombo");
    EXPECT_EQ(ds->currentText().toStdString(), "4096 Hz");
    ds->setCurrentIndex(3);
    click(*w, "sendFoutDsButton");
    frame->serve();
    EXPECT_EQ(rtc->fout, 3);
    EXPECT_EQ(ds->currentIndex(), 3);
}

TEST_F(RtcWindow, FailedSendsAndReadsShowTheirErrorBox)
{
    auto w = open(0x03);
    // Pulled only after the window has opened and read its registers, so the boxes below belong to
    // the sends made here.
    bus.unplug(board->serial());
    const std::pair<const char*, const char*> sends[] = {
        {"sendAgingButton", "USB send to RTC Aging register failed"},
        {"sendOffsetButton", "USB send of RTC Offset failed"},
    };
    for (auto [button, text] : sends) {
        click(*w, button);
        frame->serve();
        EXPECT_EQ(lastBox()->text, text);
        EXPECT_EQ(lastBox()->icon, MsgIcon::Error);
    }
    // Called directly to see a failed read on its own, with a text different from that of a failed
    // send.
    w->ReadByte(RtcReg::Aging);
    frame->serve();
    EXPECT_EQ(lastBox()->text, "USB read of RTC Aging register failed");
}

// A send whose read-back is still to come when the window closes: the exchange ends on
// the wire as it began (the register is read back after the chip's settle time), and
// its answer goes nowhere.
TEST_F(RtcWindow, ClosedDuringTheSettlePauseTheExchangeEndsAndItsAnswerIsDropped)
{
    auto w = open(0x03);
    control<QDoubleSpinBox>(*w, "offsetSpinBox")->setValue(1.5);
    click(*w, "sendOffsetButton");
    // The click only queued the send, so this clears the opening reads and loses nothing of the
    // exchange under test.
    board->commands.clear();
    clock.setPauseHook([&](int ms) {
        // The pause length is taken from the register's own table entry, so the hook closes the
        // window after the send and before the read-back.
        if (ms == rtcRegister(RtcReg::Offset).settleMs) w.reset();
    });
    frame->serve();
    clock.setPauseHook({});
    EXPECT_FALSE(w);
    EXPECT_EQ(board->commands, (std::vector<std::string>{"$$$RTC_A", "$$$RTC_B"}));
    EXPECT_EQ(rtc->offset, 3);
    EXPECT_TRUE(messages.shown().empty());
}

// A send asked for and the window closed before the link reached it: nothing goes out.
TEST_F(RtcWindow, ClosedBeforeTheLinkTookItsSendNothingGoesOut)
{
    auto w = open(0x03);
    board->commands.clear();
    control<QDoubleSpinBox>(*w, "offsetSpinBox")->setValue(1.5);
    click(*w, "sendOffsetButton");
    // The window goes while its send is still queued, and it must take that request with it.
    w.reset();
    frame->serve();
    EXPECT_TRUE(board->commands.empty());
}

TEST_F(RtcWindow, SpinButtonsStepWithCarryAndStopAtTheCentury)
{
    auto w = open(0x03);
    setEdits(*w, {2099, 12, 31, 23, 59, 59});
    // A step that would leave the years 2000 to 2099 is dropped as a whole, with no field changed.
    click(*w, spinUp(5));  // second: would be 2100
    EXPECT_EQ(edits(*w), (std::array<int, 6>{2099, 12, 31, 23, 59, 59}));
    click(*w, spinUp(0));  // year
    EXPECT_EQ(edits(*w), (std::array<int, 6>{2099, 12, 31, 23, 59, 59}));
    // 31 December less a month would be 31 November, so the day is cut to 30.
    click(*w, spinDown(1));  // month: 30 November
    EXPECT_EQ(edits(*w), (std::array<int, 6>{2099, 11, 30, 23, 59, 59}));
    setEdits(*w, {2024, 2, 31, 5, 6, 7});
    // 31 February cannot be stepped. The date is replaced by 1 January 2011 and the step then
    // applied, giving 2 January, while the time is kept.
    click(*w, spinUp(2));  // not a date: from 1 January 2011
    EXPECT_EQ(edits(*w), (std::array<int, 6>{2011, 1, 2, 5, 6, 7}));
}

// A value past the field's top jumps to its lowest, 60 seconds to 0 and month 13 to 1. A single
// "0" stays, since it may be the start of "07", but "00" cannot become a month and turns into 1.
TEST_F(RtcWindow, TypingCorrections)
{
    auto w = open(0x03);
    const struct {
        int field;
        const char* typed;
        const char* becomes;
    } cases[] = {{5, "60", "0"}, {5, "59", "59"}, {1, "13", "1"}, {1, "00", "1"},
                 {1, "0", "0"},  {2, "32", "1"},  {2, "31", "31"}};
    for (const auto& c : cases) {
        // setText stands in for typing: the correction must follow from the text's change, since
        // Qt does not report setText as an edit by the user.
        numEdit(*w, size_t(c.field))->setText(c.typed);
        EXPECT_EQ(numEdit(*w, size_t(c.field))->text().toStdString(), c.becomes) << c.typed;
    }
}

// Under a decimal-comma locale the registers show the point their units are written with.
TEST_F(RtcWindow, RegisterValuesShowAPointUnderACommaLocale)
{
    // Made before the window, so that its spin boxes are created under the comma locale; the
    // locale object lives until the test ends.
    test::CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << comma.why();
    auto w = open(0x01);
    control<QDoubleSpinBox>(*w, "offsetSpinBox")->setValue(5.5);
    control<QDoubleSpinBox>(*w, "atrSpinBox")->setValue(12.25);
    // The aging panel is hidden for this chip, but its spin box exists and formats its text all
    // the same.
    control<QDoubleSpinBox>(*w, "agingSpinBox")->setValue(-1.2);
    EXPECT_EQ(control<QDoubleSpinBox>(*w, "offsetSpinBox")->text(), "5.5");
    EXPECT_EQ(control<QDoubleSpinBox>(*w, "atrSpinBox")->text(), "12.25");
    EXPECT_EQ(control<QDoubleSpinBox>(*w, "agingSpinBox")->text(), "-1.2");
}

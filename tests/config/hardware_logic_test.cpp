// The codecs and rules behind the hardware windows, one table row per case.
#include <gtest/gtest.h>

#include "config/display_adapter.h"
#include "config/display_flash.h"
#include "config/hardware_settings.h"
#include "config/port_diagnostic.h"
#include "config/rtc_logic.h"

using namespace tarvik;

// Checks the conversions and rules under the hardware windows with plain values, without a board
// or a window. Settings go from the raw block into a HardwareView, are edited there, and are
// merged by storeView() with the block as read, so that bytes the view does not cover pass
// through. The clock, signature row, flash and port functions turn shown values into the bytes
// sent, and where there is a way back it is checked too. Input that can't be used comes back as an
// error text, an empty optional, -1 or false, depending on the function.
TEST(HardwareBlock, MultiplierPairReadsAsDocumentedAndSavesItsComplement)
{
    // A pair counts only if value and check are complements, as 08 and F7 are, and the value is in
    // range. The rows for 3 and 21 carry correct complements, so it is the range alone that
    // rejects them. A rejected pair shows 4 with the box off.
    struct Case {
        const char* name;
        uint8_t value, check;
        bool used;
        int shown;
        uint8_t savedValue, savedCheck;  // Save without touching the controls
    } cases[] = {
        {"8 with its complement", 8, 0xF7, true, 8, 8, 0xF7},
        {"8 with a bad check byte", 8, 0xF0, false, 4, 0, 0xFF},
        {"3 is below the range", 3, 0xFC, false, 4, 0, 0xFF},
        {"21 is above the range", 21, 0xEA, false, 4, 0, 0xFF},
        {"20 is the top", 20, 0xEB, true, 20, 20, 0xEB},
    };
    for (const Case& c : cases) {
        HardwareSettings s;
        s.bytes[HardwareSettings::ClockMultiplier] = c.value;
        s.bytes[HardwareSettings::ClockMultiplierCheck] = c.check;
        const HardwareView v = HardwareView::from(s);
        EXPECT_EQ(v.useMultiplier, c.used) << c.name;
        EXPECT_EQ(v.multiplier, c.shown) << c.name;
        // Saving an untouched view doesn't keep a rejected pair: it becomes 0 and FF, the valid
        // way to say "no multiplier".
        const HardwareSettings out = storeView(s, v);
        EXPECT_EQ(out.bytes[4], c.savedValue) << c.name;
        EXPECT_EQ(out.bytes[5], c.savedCheck) << c.name;
    }
}

TEST(HardwareBlock, SaveChangesOnlyWhatTheWindowEdits)
{
    HardwareSettings read;
    // A0 + i runs from A0 to FF over the 96 bytes without wrapping, so each byte is different and
    // a misplaced write would show.
    for (size_t i = 0; i < read.bytes.size(); ++i) read.bytes[i] = uint8_t(0xA0 + i);
    read.bytes[HardwareSettings::Callsign + 10] = 0;  // a callsign of ten characters
    read.bytes[HardwareSettings::KeyMatrix] = 12;      // beyond the list
    read.bytes[HardwareSettings::RTC] = 0x52;          // high nibble kept
    read.bytes[HardwareSettings::Flags] = 0xF6;        // PWM meter off, other bits set
    HardwareView v = HardwareView::from(read);
    EXPECT_EQ(v.list("KeyMatrix"), -1);
    EXPECT_EQ(v.list("RTC"), 2);

    v.callsign = "G4ABCDEF";  // eight characters typed
    v.setList("MultipleDisplay", 5);
    v.setList("RTC", 3);
    v.pwmMeter = true;
    const HardwareSettings out = storeView(read, v);

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out.bytes[8]), 8), "G4ABCDEF");
    // The eight characters fill bytes 8 to 15, so the new NUL lands on 16. Byte 18 still holds the
    // old one.
    EXPECT_EQ(out.bytes[16], 0);
    EXPECT_EQ(out.bytes[17], read.bytes[17]);  // after the NUL: as read
    EXPECT_EQ(out.bytes[18], read.bytes[18]);
    EXPECT_EQ(out.bytes[HardwareSettings::MultipleDisplay], 5);
    EXPECT_EQ(out.bytes[HardwareSettings::KeyMatrix], 12);  // no selection: kept
    // Only the low nibble takes the list index: 52 with entry 3 becomes 53. The flags work alike,
    // with just the lowest bit set: F6 becomes F7.
    EXPECT_EQ(out.bytes[HardwareSettings::RTC], 0x53);
    EXPECT_EQ(out.bytes[HardwareSettings::Flags], 0xF7);
    for (size_t i = 81; i < 96; ++i) EXPECT_EQ(out.bytes[i], read.bytes[i]) << "reserved " << i;
}

TEST(HardwareBlock, TextsStopAtTheirNulOrTheFieldAndAreCutOnSave)
{
    HardwareSettings s;
    s.bytes.fill('x');  // no NUL anywhere: the whole field
    EXPECT_EQ(fieldText(s, HardwareSettings::Callsign, HardwareSettings::CallsignField),
              std::string(11, 'x'));
    // The text is cut to 28 characters and its NUL is written at offset 28, which keeps it inside
    // its own field.
    storeFieldText(s, HardwareSettings::WelcomeText1, HardwareSettings::WelcomeMax,
                   std::string(40, 'w'));
    EXPECT_EQ(fieldText(s, HardwareSettings::WelcomeText1, HardwareSettings::WelcomeField),
              std::string(28, 'w'));
    EXPECT_EQ(s.bytes[HardwareSettings::WelcomeText1 + 28], 0);
    EXPECT_EQ(s.bytes[HardwareSettings::WelcomeText2], 'x');  // the next field is untouched
}

TEST(HardwareBlock, TouchPanelBelongsToThe320x240PanelsOnly)
{
    // -1 is a list with no selection, which must hide the touch panel as well.
    for (int display = -1; display <= 6; ++display)
        EXPECT_EQ(touchPanelVisible(display), display == 2 || display == 3) << display;
}

TEST(RtcLogic, KindFromTheLowNibbleOfByte80)
{
    // The high nibble is ignored: 12 is kind 2, while F4 is kind 4 and so unknown.
    const std::pair<uint8_t, RtcKind> cases[] = {{0x00, RtcNone},    {0x01, RtcIsl1220},
                                                 {0x12, RtcPcf8563}, {0x13, RtcDs3231},
                                                 {0x05, RtcUnknown}, {0xF4, RtcUnknown}};
    for (auto [b, kind] : cases) EXPECT_EQ(rtcKindFromByte(b), kind) << int(b);
    EXPECT_STREQ(rtcKindText(RtcUnknown), "RTC: Hardware read failed");
}

TEST(RtcLogic, DatesAreCheckedAndCarryTheirDayOfWeek)
{
    RtcDateTime t{2023, 2, 29, 12, 0, 0};
    EXPECT_EQ(rtcSendError(t), "Invalid date");
    t.year = 2024;
    EXPECT_EQ(rtcSendError(t), "");
    uint8_t b[7];
    t.encode(b);
    // The year is stored as its distance from 2000, which is why 2100 is refused below.
    EXPECT_EQ(b[5], 24);
    EXPECT_EQ(b[6], 4);  // Thursday
    EXPECT_EQ(RtcDateTime::decode(b), t);
    EXPECT_EQ(rtcSendError({2100, 1, 1, 0, 0, 0}), "Year must be between 2000 and 2099");
    EXPECT_EQ(rtcSendError({2030, 4, 31, 0, 0, 0}), "Invalid date");
    EXPECT_EQ(rtcSendError({2030, 4, 30, 24, 0, 0}), "Invalid date");
    EXPECT_EQ(dayOfWeek(2000, 1, 1), 6);  // Saturday
}

TEST(RtcLogic, SpinStepsCarryAndStayInTheCentury)
{
    // An empty expect means the step is refused because it would leave 2000 to 2099. A month or
    // year step cuts the day to the length of the new month: 31 January goes to 29 February 2024.
    // If the shown date doesn't exist, stepping starts from 1 January 2011 with the shown time
    // kept, so one day up gives 2 January.
    struct Case {
        const char* name;
        RtcDateTime shown;
        RtcUnit unit;
        int dir;
        std::optional<RtcDateTime> expect;
    } cases[] = {
        {"second past 59", {2024, 12, 31, 23, 59, 59}, RtcUnit::Second, 1, RtcDateTime{2025, 1, 1, 0, 0, 0}},
        {"minute back over midnight", {2024, 3, 1, 0, 0, 30}, RtcUnit::Minute, -1, RtcDateTime{2024, 2, 29, 23, 59, 30}},
        {"month keeps the day", {2024, 5, 15, 1, 2, 3}, RtcUnit::Month, 1, RtcDateTime{2024, 6, 15, 1, 2, 3}},
        {"month to a shorter one", {2024, 1, 31, 0, 0, 0}, RtcUnit::Month, 1, RtcDateTime{2024, 2, 29, 0, 0, 0}},
        {"year from 29 February", {2024, 2, 29, 0, 0, 0}, RtcUnit::Year, 1, RtcDateTime{2025, 2, 28, 0, 0, 0}},
        {"year up from 2099", {2099, 6, 1, 0, 0, 0}, RtcUnit::Year, 1, std::nullopt},
        {"second back from 2000", {2000, 1, 1, 0, 0, 0}, RtcUnit::Second, -1, std::nullopt},
        {"no valid date: from 2011", {2024, 2, 30, 7, 8, 9}, RtcUnit::Day, 1, RtcDateTime{2011, 1, 2, 7, 8, 9}},
    };
    for (const Case& c : cases) EXPECT_EQ(rtcStep(c.shown, c.unit, c.dir), c.expect) << c.name;
}

TEST(RtcLogic, RegisterUnitsBothWays)
{
    // A signed six-bit count of 0.25 pF steps from 12.5, cut towards zero. 12.3 is -0.8 steps and
    // gives 0; 12.25 is -1, or 3F; 4.5 is -32, or 20; 20.25 is +31, or 1F.
    const std::pair<double, uint8_t> atr[] = {{12.3, 0x00}, {12.25, 0x3F}, {4.5, 0x20}, {20.25, 0x1F}};
    for (auto [pf, b] : atr) EXPECT_EQ(atrByteFromPf(pf), b) << pf;
    EXPECT_DOUBLE_EQ(atrPfFromByte(0x20), 4.5);
    EXPECT_DOUBLE_EQ(atrPfFromByte(0x1F), 20.25);
    EXPECT_DOUBLE_EQ(atrPfFromByte(0xDF), 20.25);  // bits 6 and 7 ignored

    EXPECT_EQ(agingByteFromPpm(-0.15), 0xFF);
    EXPECT_DOUBLE_EQ(agingPpmFromByte(0xFF), -0.1);
    // 127 steps is the most a signed byte can hold.
    EXPECT_EQ(agingByteFromPpm(12.7), 127);

    // -3.5 hours is -7 half hours, F9 as a signed byte.
    EXPECT_EQ(offsetByteFromHours(-3.5), 0xF9);
    EXPECT_EQ(offsetByteFromHours(5.25), 10);
    EXPECT_DOUBLE_EQ(offsetHoursFromByte(10), 5.0);
    EXPECT_EQ(fixedText(agingPpmFromByte(0), 1), "0.0");
}

TEST(DisplayAdapter, Labels)
{
    EXPECT_EQ(hexLabel(107), "6B");
    EXPECT_EQ(hexLabel(111), "6F");
    EXPECT_EQ(charLabel(65), "'A'");
    // 31 and 128 lie just outside printable ASCII and get no label.
    EXPECT_EQ(charLabel(31), "");
    EXPECT_EQ(charLabel(128), "");
    EXPECT_EQ(binaryLabel(5), "00000101");
    EXPECT_EQ(binaryLabel(200), "11001000");
    // The byte's index goes first and its value last, with a zero between them.
    const auto w = userSigRowWrite(15, 200);
    EXPECT_EQ(w, (std::array<uint8_t, 3>{0x0F, 0x00, 0xC8}));
}

TEST(DisplayFlash, ChunksAndChecksum)
{
    EXPECT_EQ(flashChunkSizes(300), (std::vector<uint32_t>{128, 128, 44}));
    // An exact multiple of 128 must not add an empty chunk at the end.
    EXPECT_EQ(flashChunkSizes(256), (std::vector<uint32_t>{128, 128}));
    EXPECT_EQ(flashChecksum({1, 2, 3}), 9);
    // Each FF adds 255 + 1 = 256, so the sum is 17920000, far beyond 16 bits; the low 16 bits left
    // are 7000 hex.
    EXPECT_EQ(flashChecksum(std::vector<uint8_t>(70000, 0xFF)), (70000u * 255 + 70000) & 0xFFFF);
    // 300 bytes make three chunks at 40 ms each, so the total is 731 ms.
    EXPECT_EQ(flashPausesMs(300), 1 + 10 + 3 * 40 + 600);
}

TEST(PortDiagnostic, OnlyPinsWithBoxesAndTheQuietBoxes)
{
    PortBytes all;
    all.fill(0xFF);
    const PortBytes m = portsMasked(all);
    EXPECT_EQ(m[size_t(portIndex('D'))], 0x83);
    EXPECT_EQ(m[size_t(portIndex('G'))], 0x3F);
    EXPECT_EQ(m[size_t(portIndex('L'))], 0xFF);
    EXPECT_EQ(portIndex('I'), -1);
    EXPECT_TRUE(boxOnlyChangesItself('E', 4));
    EXPECT_FALSE(boxOnlyChangesItself('E', 3));

    PortBytes p{};
    // A single digit is a whole value, so "0" is 00. Without spaces, as below, each port takes
    // exactly two digits.
    EXPECT_TRUE(parsePortsHex("80 0 0 83 0 0 3f 0 0 0 ff", p));
    EXPECT_EQ(p[0], 0x80);
    EXPECT_EQ(p[6], 0x3F);
    EXPECT_TRUE(parsePortsHex("8000008300003F000000FF", p));
    EXPECT_EQ(p[10], 0xFF);
    // Three values, twelve values, a value of three digits, and one that isn't hex.
    for (const char* bad : {"80 0 0", "80 0 0 83 0 0 3f 0 0 0 ff 1", "800 0 0 83 0 0 3f 0 0 0 f",
                            "zz 0 0 83 0 0 3f 0 0 0 ff"})
        EXPECT_FALSE(parsePortsHex(bad, p)) << bad;
}

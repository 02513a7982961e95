#include <gtest/gtest.h>

#include "dsppanel/dsp_telemetry.h"

using namespace tarvik;

TEST(DspTelemetry, LevelHexAndPercentOfTestPointValues)
{
    struct Case {
        uint16_t v;
        int db;
        const char* hex;
        const char* pct;
    } cases[] = {{0, 0, "0000", "0.00"},      {1, 0, "0001", "0.00"},
                 {16384, 84, "4000", "0.50"}, {32768, 90, "8000", "1.00"},
                 {65535, 96, "FFFF", "2.00"}, {23170, 87, "5A82", "0.71"}};
    for (const Case& c : cases) {
        EXPECT_EQ(levelDb(c.v), c.db) << c.v;
        EXPECT_EQ(hexText(c.v), c.hex);
        EXPECT_EQ(percentText(c.v), c.pct);
    }
}

TEST(DspTelemetry, TestPointsAreBigEndianAtTheirOwnOffsets)
{
    DspTelemetryBlock t;
    // Test point k carries the value k * 0x0101 + 0x1000 at its documented bytes.
    const int offsets[9] = {0, 2, 17, 7, 9, 13, 15, 11, 5};
    for (int k = 1; k <= 8; ++k) {
        t.b[size_t(offsets[k])] = uint8_t(0x10 + k);
        t.b[size_t(offsets[k] + 1)] = uint8_t(k);
    }
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(t.testPoint(k), ((0x10 + k) << 8) | k) << k;
    t.b[4] = 0xC5;
    EXPECT_TRUE(t.transmitting());
    EXPECT_TRUE(t.hang());
    EXPECT_EQ(t.ad603Raw(), 5);
    t.b[24] = 0xF4, t.b[25] = 0x01;
    EXPECT_EQ(t.forward(), 500);
    EXPECT_STREQ(testPointName(1, false), "Rx input");
    EXPECT_STREQ(testPointName(8, true), "Tx IF out");
}

TEST(DspTelemetry, SmeterTextAndBar)
{
    EXPECT_EQ(SmeterText(30), "30dB/S0  =  S5");
    EXPECT_EQ(SmeterText(59), "59dB/S0  =  S9");
    EXPECT_EQ(SmeterText(60), "60dB/S0  =  S9");
    EXPECT_EQ(SmeterText(63), "63dB/S0  =  S9");
    EXPECT_EQ(SmeterText(64), "64dB/S0  =  S9+10dB");
    EXPECT_EQ(SmeterText(75), "75dB/S0  =  S9+20dB");
    EXPECT_EQ(SmeterText(0), "0dB/S0  =  S0");
    EXPECT_EQ(smeterBars(0), 0);
    EXPECT_EQ(smeterBars(1), 1);
    EXPECT_EQ(smeterBars(0x0081), 8);
    EXPECT_EQ(smeterBars(0x0800), 12);
    EXPECT_EQ(smeterBars(0xFFFF), 12);  // only 12 bits carry the pattern
}

TEST(DspTelemetry, GainFiguresHeadroomAndBarRuns)
{
    std::array<uint8_t, Ad603Entries> table{};
    for (int i = 0; i < Ad603Entries; ++i) table[size_t(i)] = uint8_t(i + 10);  // 10..51
    DspTelemetryBlock t;
    t.b[4] = 20;          // control value 20: first element >= 20 is i = 10
    t.b[21] = 0x30;       // 3 steps of 1.5 dB: 4.5 rounds to even 4
    t.b[23] = 28 + 30;
    GainFigures g = computeGain(t, table);
    EXPECT_EQ(g.dac, 43);
    EXPECT_EQ(g.ad603, 10);
    EXPECT_EQ(g.adc, 4);
    EXPECT_EQ(g.agc, 30);
    EXPECT_EQ(g.total, 44);
    EXPECT_EQ(g.headroom, 79);

    // Control value 63 shows dac 0 and, above the last element, an AD603 gain of 0.
    t.b[4] = 63;
    t.b[21] = 0xF0;       // 22.5 -> 22
    t.b[23] = 255;        // AGC limited to 72
    g = computeGain(t, table);
    EXPECT_EQ(g.dac, 0);
    EXPECT_EQ(g.ad603, 0);
    EXPECT_EQ(g.adc, 22);
    EXPECT_EQ(g.agc, 72);
    t.b[23] = 3;          // below 28: 0, not negative
    EXPECT_EQ(computeGain(t, table).agc, 0);
    const int steps[16] = {0, 2, 3, 4, 6, 8, 9, 10, 12, 14, 15, 16, 18, 20, 21, 22};
    for (int s = 0; s < 16; ++s) {
        t.b[21] = uint8_t(s << 4);
        EXPECT_EQ(computeGain(t, table).adc, steps[s]) << s;
    }

    // Runs: an AD603 gain of 0 lets the ADC run start at the first position.
    GainBarLayout l = gainBarLayout(0, 10, 5);
    EXPECT_EQ(l.adc.start, 1);
    EXPECT_EQ(l.agc.start, 11);
    EXPECT_EQ(l.headroom.start, 16);
    EXPECT_EQ(l.headroom.count, 108);
    l = gainBarLayout(41, 22, 72);  // 135 > 123: no green
    EXPECT_EQ(l.headroom.count, 0);

    t.b[4] = 0x80;
    t.b[23] = 60;
    EXPECT_EQ(computeGain(t, table).vogad, -4);
}

TEST(DspTelemetry, PowerBarsClampAndNeverDivideByAZeroFullScale)
{
    DspTelemetryBlock t;
    auto set16 = [&](int o, uint16_t v) {
        t.b[size_t(o)] = uint8_t(v & 0xFF);
        t.b[size_t(o + 1)] = uint8_t(v >> 8);
    };
    set16(24, 500);
    set16(26, 40);
    set16(28, 400);
    EXPECT_EQ(powerBars(t, 750, 150).forward, 0);  // receiving: all empty
    t.b[4] = 0x80;
    PowerBars p = powerBars(t, 750, 150);
    EXPECT_EQ(p.forward, 20);
    EXPECT_EQ(p.reflected, 8);
    EXPECT_EQ(p.swr, 30);
    set16(28, 90);  // 0.90:1 leaves the bar empty rather than negative
    EXPECT_EQ(powerBars(t, 750, 150).swr, 0);
    set16(28, 9999);
    EXPECT_EQ(powerBars(t, 750, 150).swr, 31);
    set16(24, 60000);
    EXPECT_EQ(powerBars(t, 75, 150).forward, 31);
    p = powerBars(t, 0, 0);
    EXPECT_EQ(p.forward, 0);
    EXPECT_EQ(p.reflected, 0);

    EXPECT_EQ(powerFullScaleLabels(750), (std::array<std::string, 3>{"25", "50", "75"}));
    EXPECT_EQ(powerFullScaleLabels(75), (std::array<std::string, 3>{"2.5", "5.0", "7.5"}));
    EXPECT_EQ(powerFullScaleLabels(140), (std::array<std::string, 3>{"50", "100", "150"}));
}

TEST(DspTelemetry, FrameSearchFindsTheMarkerAndGivesUpOnSilenceOrGarbage)
{
    int64_t now = 0;
    auto clock = [&] { return now; };
    auto source = [&](std::vector<int> bytes) {
        auto pos = std::make_shared<size_t>(0);
        return [bytes, pos, &now]() {
            now += 1;
            return *pos < bytes.size() ? bytes[(*pos)++] : -1;
        };
    };
    std::vector<int> frame = {0x11, 0x22, 0x7E, 0x7E};
    for (int i = 2; i < 24; ++i) frame.push_back(i);
    uint8_t dst[24] = {};
    ASSERT_TRUE(readTelemetryFrame(source(frame), clock, dst));
    EXPECT_EQ(dst[0], 0x7E);
    EXPECT_EQ(dst[2], 2);
    EXPECT_EQ(dst[23], 23);

    // A second byte that is not the marker abandons the frame and leaves dst alone.
    uint8_t keep[24];
    std::fill(std::begin(keep), std::end(keep), 0xAA);
    EXPECT_FALSE(readTelemetryFrame(source({0x7E, 0x01, 0x7E, 0x7E}), clock, keep));
    EXPECT_EQ(keep[0], 0xAA);
    // Silence: the port's timeout ends it.
    EXPECT_FALSE(readTelemetryFrame(source({}), clock, keep));
    // A chattering line without markers: bounded by bytes and by time.
    auto chatter = [&] { now += 5; return 0x55; };
    now = 0;
    EXPECT_FALSE(readTelemetryFrame(chatter, clock, keep, {300, 100000}));
    EXPECT_LE(now, 310);
    EXPECT_FALSE(readTelemetryFrame([] { return 0x55; }, [] { return int64_t(0); }, keep, {300, 64}));
    // Cut short after the marker.
    EXPECT_FALSE(readTelemetryFrame(source({0x7E, 0x7E, 1, 2}), clock, keep));
    EXPECT_EQ(keep[2], 0xAA);
}

/*
 * Checks the DSP panel's row table and its plain helper functions with no device or fixture behind
 * them. The cases cover which parameter a row stands for in a given mode, how a raw byte becomes
 * display text or an editor's settings and returns to a byte, and how a control frame is built and
 * parsed. Expected results are literal numbers.
 */
#include <gtest/gtest.h>

#include "dsppanel/dsp_blocks.h"

using namespace tarvik;

TEST(DspRowTable, LayoutOfTheGridsAndTheColumnsThatDifferBetweenSsbAndCw)
{
    EXPECT_EQ(DspRowTable[0].userNo, 11);
    EXPECT_EQ(DspRowTable[54].userNo, 93);
    // Rows count from 1 while DspRowTable is indexed from 0, so row r is entry r - 1. The three
    // grids together hold 19 + 19 + 17 = 55 rows.
    int perGrid[3] = {};
    for (int r = 1; r <= DspRowCount; ++r) ++perGrid[gridOfRow(r)];
    EXPECT_EQ(perGrid[0], 19);
    EXPECT_EQ(perGrid[1], 19);
    EXPECT_EQ(perGrid[2], 17);
    // Rows whose parameter changes with the mode.
    std::vector<int> differ;
    for (int r = 1; r <= DspRowCount; ++r)
        if (paramNoOf(DspRowTable[size_t(r - 1)], 1) != paramNoOf(DspRowTable[size_t(r - 1)], 2))
            differ.push_back(r);
    EXPECT_EQ(differ, (std::vector<int>{34, 35, 36, 40, 53, 54}));
    // xparam rows: 25, 26, 35..39, 77, 78 (user numbers), 86.
    std::vector<int> x;
    for (const DspRow& d : DspRowTable)
        if (d.xparam) x.push_back(d.userNo);
    EXPECT_EQ(x, (std::vector<int>{25, 26, 35, 36, 37, 38, 39, 77, 78, 86}));
    // Before the first status the user numbers are taken.
    EXPECT_EQ(paramNoOf(DspRowTable[33], 0), 61);
    EXPECT_EQ(paramNoOf(DspRowTable[33], 1), 62);
}

TEST(DspBlocks, DisplayValueScalesAndRoundsToThreeDigits)
{
    // The value is m * v / 100, cut to three significant digits: 150 * 127 / 100 = 190.5 shows as
    // 191.00, and 175 * 9 / 100 = 15.75 as 15.80. A multiplier of 100 shows no decimals.
    struct Case {
        int m, v;
        const char* text;
    } cases[] = {{100, 0, "0"},     {100, 255, "255"},   {50, 7, "3.50"},  {150, 127, "191.00"},
                 {255, 255, "650.00"}, {25, 1, "0.25"}, {175, 9, "15.80"}, {1, 3, "0.03"}};
    for (const Case& c : cases) EXPECT_EQ(displayValue(c.m, c.v), c.text) << c.m << " " << c.v;
}

TEST(DspBlocks, EditorRangesStepsAndTheLockList)
{
    // Limits and value go in raw and come out scaled by 50 / 100: raw 2 to 40 becomes 1.0 to 20.0,
    // raw 7 becomes 3.5, and one step is one raw unit.
    ValueEditorSetup s = editorSetup(50, 2, 40, 7, 31, true);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.decimals, 2);
    EXPECT_DOUBLE_EQ(s.step, 0.5);
    EXPECT_DOUBLE_EQ(s.minimum, 1.0);
    EXPECT_DOUBLE_EQ(s.maximum, 20.0);
    EXPECT_DOUBLE_EQ(s.value, 3.5);
    EXPECT_EQ(rawFromEdit(3.5, 50), 7);
    // Binary fractions below the whole number must not lose one.
    EXPECT_EQ(rawFromEdit(0.29, 1), 29);
    // The result has to fit in one byte, so an edit of 1000 stops at 255.
    EXPECT_EQ(rawFromEdit(1000, 100), 255);

    s = editorSetup(100, 0, 99, 12, 31, true);
    EXPECT_EQ(s.decimals, 0);
    EXPECT_DOUBLE_EQ(s.step, 1);

    // The lock list: 15-19, 26-29, 77, 78, 86 — not the xparam flag.
    struct Lock {
        int param;
        bool locked;
    } locks[] = {{25, false}, {26, true}, {77, true}, {78, true}, {79, false},
                 {86, true},  {15, true}, {19, true}, {20, false}, {29, true}, {30, false}};
    for (const Lock& l : locks) {
        EXPECT_EQ(!editorSetup(100, 0, 99, 1, l.param, true).enabled, l.locked) << l.param;
        EXPECT_TRUE(editorSetup(100, 0, 99, 1, l.param, false).enabled) << l.param;
    }
    // A multiplier of 0 is edited as 100 instead of dividing by it.
    EXPECT_EQ(rawFromEdit(12, 0), 12);
    EXPECT_EQ(editorSetup(0, 0, 10, 5, 31, false).value, 5);
}

TEST(DspBlocks, ControlFramesAndEncoderTexts)
{
    const DspControlFrame f = makeControlFrame(3, 1);
    EXPECT_EQ(f, (DspControlFrame{0x7E, 3, 1, 0x7E, 0x7E}));
    uint8_t i = 0, v = 0;
    EXPECT_TRUE(parseControlFrame(f.data(), i, v));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(v, 1);
    // The last byte of the trailer differs from 0x7E, which is enough to refuse the frame.
    const uint8_t bad[5] = {0x7E, 3, 1, 0x7E, 0};
    EXPECT_FALSE(parseControlFrame(bad, i, v));

    EXPECT_EQ(encoderText(0), "");
    EXPECT_EQ(encoderText(8), "8");
    EXPECT_EQ(encoderText(9), "A");
    EXPECT_EQ(encoderText(10), "B");
}

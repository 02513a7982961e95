/*
 * Runs the dsp commands in-process with --simulate and checks exit codes and printed text: 0 for
 * success, 1 for a missing folder, 2 for a bad argument.
 */
#include <gtest/gtest.h>

#include "app/cli.h"
#include "common/runtime.h"

using namespace tarvik;

class DspCli : public ::testing::Test {
protected:
    VirtualClock clock;
    RecordingMessages messages;
    // Declared after the clock and messages it is given, so it is destroyed before them.
    ScopedRuntime rt{clock, messages};
    std::string out, err;
};

TEST_F(DspCli, StatusNamesTheRowsFromTheValeFolder)
{
    ASSERT_EQ(runCli({"--simulate", "dsp", "status", "--vale", TARVIK_DEMO_VALE}, out, err), 0) << err;
    EXPECT_NE(out.find("mode: "), std::string::npos);
    // Row 1 of the grid is parameter 11 with its name from the parameter file.
    const auto row = out.find("\n11  ");
    ASSERT_NE(row, std::string::npos) << out;
    // The match is five characters long, newline included, so row + 5 is the name's first column.
    EXPECT_NE(out.substr(row + 5, 3), "   ");  // a name, not the empty column
    EXPECT_EQ(runCli({"--simulate", "dsp", "status", "--vale", "/nonexistent"}, out, err), 1);
}

TEST_F(DspCli, SetChecksItsArgumentsAndSendsTheWrite)
{
    EXPECT_EQ(runCli({"--simulate", "dsp", "set", "300", "1"}, out, err), 2);
    out.clear();
    ASSERT_EQ(runCli({"--simulate", "dsp", "set", "31", "27"}, out, err), 0) << err;
    EXPECT_EQ(out, "sent $$$DSP_Q 31 27\n");
}

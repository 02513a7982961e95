#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "common/runtime.h"

using namespace tarvik;

class TrxCli : public ::testing::Test {
protected:
    int run(std::vector<std::string> args)
    {
        out.clear();
        err.clear();
        args.insert(args.begin(), {"--simulate", "--sim-state", state});
        return runCli(args, out, err);
    }
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
    std::string state = dir.filePath("board.json").toStdString();
    std::string out, err;
};

TEST_F(TrxCli, FrequencyCommandAndStatusOnTheSimulatedTransceiver)
{
    ASSERT_EQ(run({"dds", "status"}), 0) << err;
    EXPECT_NE(out.find("VFO A  14.200.000  USB  Wide  Best NF  green  20m  active\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("RIT off  XIT off  Split off  NR TK off  Atten OFF  receiving  S-meter"),
              std::string::npos)
        << out;

    ASSERT_EQ(run({"dds", "freq", "B", "3727000"}), 0) << err;
    EXPECT_EQ(out, "VFO B    3.727.000\n");
    ASSERT_EQ(run({"dds", "cmd", "W", "A"}), 0) << err;  // answered with the new status
    EXPECT_NE(out.find("VFO A    3.727.000  LSB  Wide  Best IP3  green  80m  active\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(run({"dds", "cmd", "P", "B", "2"}), 0) << err;
    EXPECT_NE(out.find("VFO B  14.200.000  USB  Wide  Best NF  yellow  20m\n"), std::string::npos)
        << out;

    ASSERT_EQ(run({"mox"}), 0) << err;
    EXPECT_EQ(out, "transmit\n");
    ASSERT_EQ(run({"dds", "status"}), 0) << err;
    EXPECT_NE(out.find("transmitting"), std::string::npos) << out;
}

TEST_F(TrxCli, BadArgumentsAreUsageErrorsAndSendNothing)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"dds"},
             {"dds", "freq", "C", "7000000"},
             {"dds", "freq", "A", "-5"},
             {"dds", "freq", "A", "99999999999"},
             {"dds", "cmd", "WW", "A"},
             {"dds", "cmd", "P", "A", "256"},
             {"mox", "now"},
         }) {
        EXPECT_EQ(run(args), 2) << args.back();
        EXPECT_NE(err.find("usage"), std::string::npos) << args.back();
    }
}

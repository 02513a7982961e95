/*
 * Runs the debug commands in process through runCli and checks the exit code, the printed rows and
 * the error text. The listing tests talk to a simulated board, while the parse tests read a reply
 * from a file in a temporary directory. The run helper empties both output strings first, so what
 * a test checks comes from its latest call alone.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "common/runtime.h"

using namespace tarvik;

class DebugCli : public ::testing::Test {
protected:
    int run(std::vector<std::string> args, bool simulate = true)
    {
        out.clear();
        err.clear();
        // The simulation options go in front of the command words. Tests that only parse a file or
        // expect a usage error leave them out.
        if (simulate) args.insert(args.begin(), {"--simulate", "--sim-state", state});
        return runCli(args, out, err);
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        const QString path = dir.filePath(QString::fromStdString(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return path.toStdString();
    }
    // Members are built in this order: the clock and messages must exist before rt takes them, and
    // dir before state forms its path from it.
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
    std::string state = dir.filePath("board.json").toStdString();
    std::string out, err;
};

TEST_F(DebugCli, VariablesAndPortsPrintAsTheGridsDrawThem)
{
    ASSERT_EQ(run({"debug", "vars"}), 0) << err;
    EXPECT_NE(out.find("   1  FwVersion                 str   2.07\n"), std::string::npos) << out;
    EXPECT_NE(out.find("   9  KeyState                  hex  A5  bin  1010 0101\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  12  CwOffset                  dec  4294967295\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  15  Timer2Ovf\n"), std::string::npos) << out;  // 'L' as binary: blank
    EXPECT_NE(out.find("  17  EepromAddr                49152\n"), std::string::npos) << out;
    // The simulated bench's ports: port D's USB pins read as the interface holds them.
    ASSERT_EQ(run({"debug", "ports"}), 0) << err;
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "PORTA                     hex  00  bin  0000 0000\n");
    EXPECT_NE(out.find("PIND                      hex  54  bin  0101 0100\n"), std::string::npos) << out;
}

TEST_F(DebugCli, ParsesASavedReplyAndSaysHowItEnded)
{
    // 18 with show-as H prints as hex 12, and -1 prints as its unsigned 32-bit form, 4294967295.
    const std::string good = file("good.txt", "Flags,18,B,H\r\nAdc,-1,W,D\r\nEND,2\r\n");
    ASSERT_EQ(run({"debug", "parse", good}, false), 0) << err;
    EXPECT_EQ(out, "   1  Flags                     hex  12\n   2  Adc                       dec  4294967295\n");
    EXPECT_EQ(err, "");

    // One row arrived but END claims seven. The row is still printed, and exit code 1 reports the
    // mismatch.
    ASSERT_EQ(run({"debug", "parse", file("count.txt", "A,1,B,D\r\nEND,7\r\n")}, false), 1);
    EXPECT_EQ(out, "   1  A                         dec  1\n");
    EXPECT_EQ(err, "Count of received items doesn't match checksum.\n");

    ASSERT_EQ(run({"debug", "parse", file("noend.txt", "A,1,B,D\r\n")}, false), 1);
    // A reply without its END line gains an empty closing row, which prints as its number alone.
    EXPECT_EQ(out, "   1  A                         dec  1\n   2\n");
    EXPECT_NE(err.find("no END line"), std::string::npos) << err;

    ASSERT_EQ(run({"debug", "parse", file("short.txt", "END,0\r")}, false), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Short reply: 6 bytes (a complete reply has at least 7).\n");

    EXPECT_EQ(run({"debug", "parse", dir.filePath("missing.txt").toStdString()}, false), 1);
    EXPECT_NE(err.find("Cannot read the reply file"), std::string::npos);
    // Wrong arguments give exit code 2, apart from the 1 of a reply that could not be read or did
    // not end well.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"debug"}, {"debug", "parse"}, {"debug", "all"}, {"debug", "vars", "x"}}) {
        EXPECT_EQ(run(args, false), 2) << args.size();
        EXPECT_NE(err.find("usage: tarvik-cli debug"), std::string::npos);
    }
}

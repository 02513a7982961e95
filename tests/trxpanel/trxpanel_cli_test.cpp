/*
 * Runs the command line program inside the test process against the simulated board and checks its
 * exit code, its output and its error text. Successive run() calls in a test share one state file,
 * so a command finds the board as the one before left it, and the order of the calls matters. The
 * expected exit codes are 0 for success, 1 for a request the transceiver's state rules out and 2
 * for bad arguments. Where it matters what went to the board, a trace file is read back and
 * searched for write commands.
 */
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "common/runtime.h"

using namespace tarvik;

class TrxCli : public ::testing::Test {
protected:
    // Clears both texts first, so they hold what this run alone printed, and puts the simulation
    // options ahead of the command.
    int run(std::vector<std::string> args)
    {
        out.clear();
        err.clear();
        args.insert(args.begin(), {"--simulate", "--sim-state", state});
        return runCli(args, out, err);
    }
    VirtualClock clock;
    RecordingMessages messages;
    // Members are built in the order they are declared, so clock and messages must stay above rt,
    // and dir above state.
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

    // The frequency is printed right-aligned, so the shorter number has more blanks in front.
    ASSERT_EQ(run({"dds", "freq", "B", "3727000"}), 0) << err;
    EXPECT_EQ(out, "VFO B    3.727.000\n");
    ASSERT_EQ(run({"dds", "cmd", "W", "A"}), 0) << err;  // answered with the new status
    // "W" exchanges whole VFOs: LSB and Best IP3 have come over from B with the frequency. A is
    // still the active one.
    EXPECT_NE(out.find("VFO A    3.727.000  LSB  Wide  Best IP3  green  80m  active\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(run({"dds", "cmd", "P", "B", "2"}), 0) << err;
    // B is not the active VFO, so its line ends after the band.
    EXPECT_NE(out.find("VFO B  14.200.000  USB  Wide  Best NF  yellow  20m\n"), std::string::npos)
        << out;

    ASSERT_EQ(run({"mox", "toggle"}), 0) << err;
    EXPECT_EQ(out, "transmit\n");
    // A separate run still sees the transmitter on, because the state file carries it over.
    ASSERT_EQ(run({"dds", "status"}), 0) << err;
    EXPECT_NE(out.find("transmitting"), std::string::npos) << out;
}

TEST_F(TrxCli, AFrequencyIsTakenInHertzOrInMegahertzAsThePanelTakesIt)
{
    // A null second entry marks a text that must be refused. One dot makes the number megahertz,
    // so "7.074" is 7074000; two dots group whole hertz in threes. "3.5000001" is finer than one
    // hertz, and "7.07.45" and "7.074.5000" have groups of the wrong length.
    const std::pair<const char*, const char*> cases[] = {
        {"7074000", "VFO A    7.074.000\n"},   {"7.074", "VFO A    7.074.000\n"},
        {"14.2", "VFO A  14.200.000\n"},      {"7.074.500", "VFO A    7.074.500\n"},
        {"3.5000001", nullptr},              {"7,074", nullptr},
        {"7.07.45", nullptr},                 {".5", nullptr},
        {"123.4", nullptr},                   {"7.074.5000", nullptr},
    };
    for (const auto& [typed, shown] : cases) {
        if (shown) {
            ASSERT_EQ(run({"dds", "freq", "A", typed}), 0) << typed << ": " << err;
            EXPECT_EQ(out, shown) << typed;
        } else {
            EXPECT_EQ(run({"dds", "freq", "A", typed}), 2) << typed;
            // rfind() with position 0 looks only at the start, so the usage text must come first.
            EXPECT_EQ(err.rfind("usage: tarvik-cli dds", 0), 0u) << typed;
        }
    }
}

TEST_F(TrxCli, MoxIsExplicitAndOnRefusesWhileAlreadyTransmitting)
{
    // Each run: what it printed and whether it sent a switch command (from the trace).
    const std::string trace = dir.filePath("wire.txt").toStdString();
    // sent names the one switch command the trace must hold; with "" it must hold neither. The
    // trace has to be that of this run alone, or the status after "on" would still find $$$CTL_T.
    auto mox = [&](const char* sub, int rc, const char* printed, const char* sent) {
        EXPECT_EQ(run({"--trace", trace, "mox", sub}), rc) << sub << ": " << err;
        EXPECT_EQ(out, printed) << sub;
        std::ifstream in(trace);
        const std::string all((std::istreambuf_iterator<char>(in)), {});
        for (const char* cmd : {"$$$CTL_T", "$$$CTL_R"})
            EXPECT_EQ(all.find(std::string("write ") + cmd) != std::string::npos,
                      std::string(sent) == cmd)
                << sub << " " << cmd;
    };
    mox("status", 0, "receiving\n", "");
    mox("off", 0, "receive\n", "");  // already receiving: nothing to send
    mox("on", 0, "transmit\n", "$$$CTL_T");
    mox("status", 0, "transmitting\n", "");
    mox("on", 1, "", "");  // transmitting already: refused
    // err still holds the text of the refused run, as the next run() has not cleared it yet.
    EXPECT_EQ(err, "The transceiver is already transmitting; nothing was sent.\n");
    mox("off", 0, "receive\n", "$$$CTL_R");
    mox("toggle", 0, "transmit\n", "$$$CTL_T");
}

TEST_F(TrxCli, BadArgumentsAreRefusedAndSendNothing)
{
    // The second entry is a piece of the expected error text. 70000000 is a well-formed frequency
    // and gets a message about the range, while a number too large to be one gets the usage, as
    // does 256, which does not fit a byte.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"dds"}, "usage"},
        {{"dds", "freq", "C", "7000000"}, "usage"},
        {{"dds", "freq", "A", "-5"}, "usage"},
        {{"dds", "freq", "A", "99999999999"}, "usage"},
        {{"dds", "freq", "A", "70000000"}, "70000000 Hz is outside the receiver's range, 1.8 to 54 MHz"},
        {{"dds", "cmd", "WW", "A"}, "usage"},
        {{"dds", "cmd", "P", "A", "256"}, "usage"},
        {{"dds", "cmd", "Z", "A"}, "'Z' is not a panel command; the letters are FIMPQRXSW><NTAB."},
        {{"dds", "cmd", "$", "B", "1"}, "'$' is not a panel command"},
        {{"mox"}, "usage: tarvik-cli mox on|off|toggle|status"},
        {{"mox", "now"}, "usage"},
    };
    const std::string trace = dir.filePath("wire.txt").toStdString();
    for (const auto& [args, why] : cases) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        std::vector<std::string> traced{"--trace", trace};
        traced.insert(traced.end(), args.begin(), args.end());
        EXPECT_EQ(run(traced), 2) << line;
        EXPECT_NE(err.find(why), std::string::npos) << line << ": " << err;
        std::ifstream in(trace);
        const std::string all((std::istreambuf_iterator<char>(in)), {});
        // If the run wrote no trace file the text is empty, which equally means that nothing was
        // sent.
        EXPECT_EQ(all.find("write "), std::string::npos) << line << "sent something";
    }
}

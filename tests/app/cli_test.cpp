/*
 * Runs the command line in-process with argument lists and checks the exit code and the texts left
 * in out and err. Three codes are told apart: 0 for success, 2 for a command line that is refused,
 * and 1 for one that is understood but cannot be carried out. State and trace files live in
 * temporary directories that go with the test. The last test leaves the commands aside and feeds
 * terminalSafe directly.
 */
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "app/cli_output.h"
#include "core/program_version.h"
#include "common/runtime.h"

using namespace tarvik;

class Cli : public ::testing::Test {
protected:
    VirtualClock clock;
    RecordingMessages messages;
    // Declared after clock and messages because its initialiser uses them, and members are built
    // in order of declaration.
    ScopedRuntime rt{clock, messages};
    std::string out, err;
};

TEST_F(Cli, ListAndVersionOnTheSimulatedBoard)
{
    EXPECT_EQ(runCli({"--simulate", "list"}, out, err), 0);
    EXPECT_EQ(out, "Quelta USB controller  s/n: QLT00417\n");
    out.clear();
    EXPECT_EQ(runCli({"--simulate", "version"}, out, err), 0);
    EXPECT_EQ(out, "2.07\n");
}

TEST_F(Cli, DeviceAndSimServeOptions)
{
    struct Case {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--simulate", "--device", "/dev/ttyUSB0", "list"}, "--device names a real device"},
        {{"--device"}, "--device needs a device path"},
        {{"--device", "/dev/ttyUSB0", "sim-serve"}, "--device names a real device"},
        {{"sim-serve", "--sim-fault", "loud"}, "--sim-fault takes late, short, wrong"},
        {{"sim-serve", "--sim-state"}, "--sim-state needs a file name"},
        {{"sim-serve", "--sim-fault", "late", "--serial"}, "usage: tarvik-cli sim-serve"},
    };
    for (const Case& c : cases) {
        err.clear();
        EXPECT_EQ(runCli(c.args, out, err), 2) << c.args.back();
        // rfind from position 0 can match only at the start, so this asks whether err begins with
        // the text.
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
    }
}

TEST_F(Cli, TraceHasOneLinePerDeviceOperation)
{
    QTemporaryDir dir;
    const std::string trace = dir.filePath("wire.txt").toStdString();
    ASSERT_EQ(runCli({"--simulate", "--trace", trace, "version"}, out, err), 0);
    std::ifstream in(trace);
    std::string all((std::istreambuf_iterator<char>(in)), {}), line;
    EXPECT_NE(all.find("write $$$CFG_Z\n"), std::string::npos);
    EXPECT_NE(all.find("read 9 9: $$TA2.07\n"), std::string::npos);
}

TEST_F(Cli, SimStateFileKeepsTheBoardBetweenRuns)
{
    QTemporaryDir dir;
    const std::string state = dir.filePath("board.json").toStdString();
    ASSERT_EQ(runCli({"--simulate", "--sim-state", state, "version"}, out, err), 0);
    std::string text;
    {
        // The braces close the reader before the same file is written again.
        std::ifstream in(state);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Has to stop the test here: with the version absent, find would give npos and replace would
    // throw.
    ASSERT_NE(text.find("\"firmware\": \"2.07\""), std::string::npos);
    text.replace(text.find("2.07"), 4, "9.99");
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next run opens it.
    std::ofstream(state) << text;
    out.clear();
    ASSERT_EQ(runCli({"--simulate", "--sim-state", state, "version"}, out, err), 0);
    EXPECT_EQ(out, "9.99\n");
}

TEST_F(Cli, ErrorsExitNonZeroWithAClearMessage)
{
    EXPECT_EQ(runCli({}, out, err), 2);
    EXPECT_EQ(runCli({"--simulate", "frobnicate"}, out, err), 2);
    EXPECT_NE(err.find("unknown command: frobnicate"), std::string::npos);
    // Numbers too long for an int are refused, not thrown on.
    EXPECT_EQ(runCli({"--simulate", "--select", "99999999999", "version"}, out, err), 2);
    EXPECT_EQ(runCli({"--simulate", "--sim-boards", "-1", "list"}, out, err), 2);
    // Without --simulate this machine has no controller.
    err.clear();
    EXPECT_EQ(runCli({"version"}, out, err), 1);
    EXPECT_EQ(err, "No Quelta controller found.\n");
    out.clear();
    err.clear();
    EXPECT_EQ(runCli({"list"}, out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "No Quelta controller found.\n");  // one wording for every verb
}

TEST_F(Cli, VersionHelpAndUnknownOptionsAsACommandLineUserExpects)
{
    // The option gives this program's version; the verb without dashes gives the controller's.
    ASSERT_EQ(runCli({"--version"}, out, err), 0);
    EXPECT_EQ(out, std::string("tarvik-cli ") + ProgramVersion + "\n");

    out.clear();
    ASSERT_EQ(runCli({"--help"}, out, err), 0);
    for (const char* option : {"--simulate", "--sim-state FILE", "--sim-boards N", "--sim-fault F", "--device PATH",
                               "--trace FILE", "--select N", "--version", "-h, --help"})
        EXPECT_NE(out.find(std::string("  ") + option), std::string::npos) << option << " is not described";
    EXPECT_EQ(out.rfind("usage: tarvik-cli ", 0), 0u);

    // An option the program does not have is said to be one, not taken for a command.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--frobnicate", "list"}, {"--simulate", "-x", "version"}}) {
        err.clear();
        EXPECT_EQ(runCli(args, out, err), 2);
        // In both lists the unknown option stands next to last: index 0 of two, index 1 of three.
        EXPECT_EQ(err.rfind("unknown option: " + args[args.size() - 2] + "\n", 0), 0u) << err;
    }
}

TEST_F(Cli, EveryVerbSaysHowItIsUsedInOneForm)
{
    ASSERT_EQ(runCli({"--help"}, out, err), 0);
    const std::string help = out.substr(out.find("commands:\n") + 10);
    std::vector<std::string> verbs;
    for (size_t at = 0; at < help.size();) {
        const size_t end = help.find('\n', at);
        const std::string line = help.substr(at, end - at);
        at = end + 1;
        const size_t first = line.find_first_not_of(' ');
        // Only a line indented by exactly two spaces starts a verb. With "list" there the next
        // space is at 6, and 6 - 2 = 4 characters are taken.
        if (first == 2) verbs.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    // The foundation's verbs (list, version, sim-serve) are in every build; the
    // subsystems bring the others.
#ifdef TARVIK_WHOLE_PROGRAM
    const size_t least = 15;
    const int leastRefusing = 10;
#else
    const size_t least = 3;
    const int leastRefusing = 0;
#endif
    // Without this, a help text that yields no verbs could pass, as the loop below would have
    // nothing to check.
    ASSERT_GE(verbs.size(), least);
    int refused = 0;
    for (const std::string& verb : verbs) {
        if (verb == "serve" || verb == "sim-serve") continue;  // they run until stopped
        out.clear();
        err.clear();
        // A word no verb takes: those with words of their own refuse it with their usage.
        const int rc = runCli({"--simulate", verb, "no-such-word", "--no-such-option"}, out, err);
        // A verb that does not refuse the extra words is passed over; in the whole program the
        // count checked at the end keeps this from hiding too many of them.
        if (rc != 2) continue;
        ++refused;
        EXPECT_EQ(err.rfind("usage: tarvik-cli ", 0), 0u) << verb << ": " << err;
    }
    EXPECT_GE(refused, leastRefusing);
}

TEST_F(Cli, SeveralSimulatedBoardsAreListedAndSelectChoosesOne)
{
    EXPECT_EQ(runCli({"--simulate", "--sim-boards", "2", "list"}, out, err), 0);
    EXPECT_EQ(out, "Quelta USB controller  s/n: QLT00417\n"
                   "Quelta USB controller #2  s/n: QLT00418\n");
    out.clear();
    // 3 is a valid number with no board behind it, hence 1 and not the 2 of a malformed option.
    EXPECT_EQ(runCli({"--simulate", "--sim-boards", "2", "--select", "3", "version"}, out, err), 1);
    EXPECT_EQ(err, "No Quelta controller found.\n");
}

TEST_F(Cli, EachSimulatedFaultSpoilsTheVersionReply)
{
    // Shows that the command works without a fault, so the failures below come from the fault.
    ASSERT_EQ(runCli({"--simulate", "version"}, out, err), 0);
    for (const char* fault : {"late", "short", "wrong", "silent"}) {
        out.clear();
        err.clear();
        EXPECT_EQ(runCli({"--simulate", "--sim-fault", fault, "version"}, out, err), 1) << fault;
        EXPECT_EQ(err, "The controller gave no valid version reply.\n") << fault;
    }
    // The cable comes out with the command: no controller is left to answer.
    err.clear();
    EXPECT_EQ(runCli({"--simulate", "--sim-fault", "unplug-after=3", "version"}, out, err), 1);
    err.clear();
    // An unknown fault name is refused as a command line error, unlike the faults above, which are
    // accepted and then break the run.
    EXPECT_EQ(runCli({"--simulate", "--sim-fault", "sometimes", "version"}, out, err), 2);
    EXPECT_NE(err.find("--sim-fault takes late, short, wrong, silent or unplug-after=N"), std::string::npos);
}

TEST_F(Cli, AStateFileInASymlinkLoopEndsWithAMessage)
{
    QTemporaryDir dir;
    const std::string a = dir.filePath("a.json").toStdString(), b = dir.filePath("b.json").toStdString();
    // The link is made before its target exists, which symlinks allow; the second one closes the
    // loop.
    std::filesystem::create_symlink(b, a);
    std::filesystem::create_symlink(a, b);
    EXPECT_EQ(runCli({"--simulate", "--sim-state", a, "version"}, out, err), 1);
    EXPECT_NE(err.find("The simulated board's state file " + a + " cannot be read"), std::string::npos)
        << err;
}

TEST(CliOutput, TerminalsSeeControlCharactersWrittenOut)
{
    struct Row {
        const char* name;
        // Held as std::string and not as a char pointer, since one row contains a NUL and has to
        // give its length of 5.
        std::string in, shown;
    };
    // A hex escape takes in every hex digit that follows, so a literal is split where the next
    // character is one, as between 9b and 2J. The code point 9B in UTF-8 is shown with a u escape,
    // while the lone byte 9B, which is not UTF-8, is shown with an x escape.
    const Row rows[] = {
        {"lines and tabs stay", "a\tb\nc\n", "a\tb\nc\n"},
        {"a title change", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
        {"a NUL and a carriage return", std::string("a\0b\rc", 5), "a\\x00b\\x0dc"},
        {"DEL", "x\x7f", "x\\x7f"},
        {"UTF-8 letters stay", "\xc5\x81\xc3\xb3" "d\xc5\xba \xe2\x82\xac", "\xc5\x81\xc3\xb3" "d\xc5\xba \xe2\x82\xac"},
        {"C1 controls as UTF-8", "\xc2\x9b" "2J\xc2\x85", "\\u009b2J\\u0085"},
        {"bytes that are not UTF-8", "\x9b" "2J\xff\xc3", "\\x9b2J\\xff\\xc3"},
        {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
    };
    for (const Row& r : rows) EXPECT_EQ(terminalSafe(r.in), r.shown) << r.name;
}

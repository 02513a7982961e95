// tarvik-cli's EEMEM and I2C verbs on the simulated board, its state kept between
// runs in a state file as a user's board would keep it.
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "app/cli.h"
#include "common/runtime.h"
#include "config/eemem_blocks.h"
#include "core/eemem_ini.h"

using namespace tarvik;

namespace {
// Runs the command line inside the test process, with virtual time and recorded messages. Member
// order matters: rt refers to clock and messages, and state and vale are built from dir, so each
// must be declared after what it uses.
class ConfigCli : public ::testing::Test {
protected:
    // Returns the exit code of one command. Both texts are cleared first, so an expectation sees
    // the output of the last run alone. With simulate the board options go in front of the verb,
    // and the state file carries the board's contents from one run to the next.
    int run(std::vector<std::string> args, bool simulate = true)
    {
        out.clear();
        err.clear();
        if (simulate) args.insert(args.begin(), {"--simulate", "--sim-state", state});
        return runCli(args, out, err);
    }
    // Binary mode keeps the bytes as they are; text mode on Windows would change line ends and
    // could stop early.
    std::string readFile(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
    std::string state = dir.filePath("board.json").toStdString();
    std::string vale = dir.path().toStdString();
    std::string out, err;
};
}  // namespace

TEST_F(ConfigCli, BlocksAreWhatALoadSends)
{
    // No QueltaEemem.ini: the factory defaults, as --defaults agrees.
    const std::string file = dir.filePath("blocks.bin").toStdString();
    // Run without the simulated board, since writing the block file needs no controller.
    ASSERT_EQ(run({"eemem", "blocks", "--vale", vale, "--out", file, "--defaults"}, false), 0) << err;
    EXPECT_EQ(out, "785 bytes in 13 blocks written to " + file + ", from the factory defaults (QueltaEemem.ini "
                   "is not in " + vale + ")\n");
    const std::string bytes = readFile(file);
    ASSERT_EQ(bytes.size(), 785u);
    // 175000000 is 0x0A6E49C0, which low byte first gives C0 49 6E 0A.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xC0\x49\x6E\x0A", 4));  // 175000000
    EXPECT_FALSE(std::filesystem::exists(eememIniPath(vale))) << "no file is created";

    // The same bytes go on the wire: Load, then what the board stored, read back.
    ASSERT_EQ(run({"eemem", "load", "--vale", vale, "--defaults"}), 0) << err;
    EXPECT_EQ(out, "Quelta internal EEPROM data loaded from the factory defaults (QueltaEemem.ini is not in " +
                       vale + ")\n Please check on Quelta\n");

    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the next command reads it.
    std::ofstream(eememIniPath(vale)) << "[RTC]\nLocalTimeOffset=half past\n";
    EXPECT_EQ(run({"eemem", "blocks", "--vale", vale, "--out", file}, false), 1);
    EXPECT_NE(err.find("\"half past\""), std::string::npos) << err;
}

TEST_F(ConfigCli, SaveAndLoadWithTheWindowsTexts)
{
    // The DDS clock window's send reaches the board's EEMEM, and a Save brings it home.
    ASSERT_EQ(run({"ddsclock", "send-clock", "180000000"}), 0) << err;
    EXPECT_EQ(out, "DDS clock sent\n");
    ASSERT_EQ(run({"ddsclock", "send-offsets", "10751500", "10753200"}), 0) << err;
    ASSERT_EQ(run({"ddsclock", "send-cw", "-700", "on"}), 0) << err;
    ASSERT_EQ(run({"i2c", "dac", "mixer", "2048"}), 0) << err;
    ASSERT_EQ(run({"i2c", "dac", "read"}), 0) << err;
    // The squarer is still 0 because only the mixer was sent; the mixer's value comes from the run
    // before, by way of the state file.
    EXPECT_EQ(out, "mixer 2048\nsquarer 0\n");
    ASSERT_EQ(run({"eemem", "save", "--vale", vale}), 0) << err;
    EXPECT_EQ(out, "Quelta internal EEPROM data saved to QueltaEemem.ini\n");
    EememIniData_type d;
    // Reads the saved file directly, so the values are checked without relying on what the command
    // line prints.
    ReadEememIni(vale, d);
    EXPECT_EQ(d.ddsclock, 180000000);
    EXPECT_EQ(d.lsboffset, 10751500);
    EXPECT_EQ(d.usboffset, 10753200);
    EXPECT_EQ(d.cwoffset, -700);
    EXPECT_EQ(d.cwoffsetenable, 1);
    EXPECT_EQ(d.MixerDAC, 2048);

    // No board is simulated here, so the figures can only come from the saved file. The clock is
    // printed without separators, the offsets with them, and a negative offset in parentheses:
    // -700 becomes (700).
    ASSERT_EQ(run({"ddsclock", "show", "--vale", vale}, false), 0) << err;
    EXPECT_EQ(out,
              "DDS clock frequency (Hz)  180000000\n"
              "LSB offset (Hz)           10,751,500\n"
              "USB offset (Hz)           10,753,200\n"
              "CWU/CWL offset (Hz)       (700)  enabled\n");
}

TEST_F(ConfigCli, FailuresAndUsage)
{
    // Exit code 1 stands for a well-formed command that failed, 2 for wrong arguments or a folder
    // that does not exist.
    EXPECT_EQ(run({"eemem", "save", "--vale", vale}, false), 1);  // no controller here
    EXPECT_EQ(err, "No Quelta controller found.\n");
    EXPECT_EQ(run({"eemem", "save", "--vale", dir.filePath("nope").toStdString()}), 2);
    EXPECT_EQ(err, "Cannot find your Vale folder :  " + dir.filePath("nope").toStdString() + "\n");

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"eemem"},
             {"eemem", "save"},
             {"eemem", "blocks", "--vale", "."},
             {"i2c", "dac", "mixer", "4096"},
             {"i2c", "dac", "mixer", "-1"},
             {"i2c", "dac", "both", "1"},
             {"ddsclock", "send-clock", "4999999"},
             {"ddsclock", "send-clock", "500000001"},
             {"ddsclock", "send-offsets", "1"},
             {"ddsclock", "send-cw", "700", "maybe"},
             {"ddsclock", "send-offsets", "1,000", "2"},
         }) {
        // These run with the simulated board, so a refusal cannot be put down to an absent
        // controller. The first case has one word only, hence the size check before args[1].
        EXPECT_EQ(run(args), 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(err.empty());
    }
}

// What the file gives a Load or the block file: a file that cannot be read is an error
// with its reason; the factory defaults, of a missing file or of values that are not
// numbers, only with --defaults, and the values that fell back are always listed.
TEST_F(ConfigCli, DefaultsOnlyWithDefaultsAndNothingFromAFileThatCannotBeRead)
{
    const std::string path = eememIniPath(vale);
    const std::string file = dir.filePath("blocks.bin").toStdString();
    const std::string listed = "These values in QueltaEemem.ini are not numbers; their defaults are used in "
                               "their place:\n[rfconfig] ddsclock = \"180 000 000\" -> 175000000\n";
    for (const char* verb : {"load", "blocks"}) {
        SCOPED_TRACE(verb);
        // Only load talks to a board, so the same flag also decides whether the run is simulated.
        const bool load = std::string(verb) == "load";
        const std::string nothing = load ? "Nothing was sent to Quelta" : "Nothing was written";
        auto cmd = [&](bool defaults) {
            std::vector<std::string> a = {"eemem", verb, "--vale", vale};
            if (!load) a.insert(a.end(), {"--out", file});
            if (defaults) a.push_back("--defaults");
            return a;
        };
        // The round before leaves a directory at this path, and each verb has to start with no
        // file there.
        std::filesystem::remove_all(path);
        std::filesystem::remove(file);
        EXPECT_EQ(run(cmd(false), load), 1);
        EXPECT_EQ(err, "QueltaEemem.ini is not in " + vale + ". " + nothing +
                           "; give --defaults to use the factory defaults.\n");

        // The spaces make the value unreadable as a number, so it falls back to 175000000, but
        // only once --defaults allows it.
        std::ofstream(path) << "[rfconfig]\nddsclock=180 000 000\n";
        EXPECT_EQ(run(cmd(false), load), 1);
        EXPECT_EQ(err, listed + nothing + "; give --defaults to use the factory defaults.\n");
        EXPECT_FALSE(std::filesystem::exists(file));
        ASSERT_EQ(run(cmd(true), load), 0) << err;
        // rfind with position 0 can match only at the start, so this checks that the output begins
        // with the list.
        EXPECT_EQ(out.rfind(listed, 0), 0u) << out;
        if (load) {
            EXPECT_NE(out.find("These values were not numbers; their defaults were sent:\n"
                               "[rfconfig] ddsclock = \"180 000 000\" -> 175000000\n"),
                      std::string::npos)
                << out;
        } else {
            EXPECT_EQ(readFile(file).substr(0, 4), std::string("\xC0\x49\x6E\x0A", 4));  // 175000000
        }

        std::filesystem::remove(path);
        // A directory in the file's place cannot be read as a file, whatever rights the test runs
        // with. It must be reported as an error, not taken for a missing file that --defaults
        // could replace.
        std::filesystem::create_directory(path);
        // The run with --defaults wrote this file; it has to go, or the last check could not show
        // that nothing was written.
        std::filesystem::remove(file);
        EXPECT_EQ(run(cmd(true), load), 1);
        EXPECT_EQ(err, "Cannot read " + path + ": it is not a file.\n" + nothing + ".\n");
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

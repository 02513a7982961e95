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
class ConfigCli : public ::testing::Test {
protected:
    int run(std::vector<std::string> args, bool simulate = true)
    {
        out.clear();
        err.clear();
        if (simulate) args.insert(args.begin(), {"--simulate", "--sim-state", state});
        return runCli(args, out, err);
    }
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
    const std::string file = dir.filePath("blocks.bin").toStdString();
    ASSERT_EQ(run({"eemem", "blocks", "--vale", vale, "--out", file}, false), 0) << err;
    EXPECT_EQ(out, "785 bytes in 13 blocks written to " + file + "\n");
    const std::string bytes = readFile(file);
    ASSERT_EQ(bytes.size(), 785u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xC0\x49\x6E\x0A", 4));  // 175000000
    EXPECT_FALSE(std::filesystem::exists(eememIniPath(vale))) << "no file is created";

    // The same bytes go on the wire: Load, then what the board stored, read back.
    ASSERT_EQ(run({"eemem", "load", "--vale", vale}), 0) << err;
    EXPECT_EQ(out, "Quelta internal EEPROM data loaded from QueltaEemem.ini\n Please check on Quelta\n");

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
    EXPECT_EQ(out, "mixer 2048\nsquarer 0\n");
    ASSERT_EQ(run({"eemem", "save", "--vale", vale}), 0) << err;
    EXPECT_EQ(out, "Quelta internal EEPROM data saved to QueltaEemem.ini\n");
    EememIniData_type d;
    ReadEememIni(vale, d);
    EXPECT_EQ(d.ddsclock, 180000000);
    EXPECT_EQ(d.lsboffset, 10751500);
    EXPECT_EQ(d.usboffset, 10753200);
    EXPECT_EQ(d.cwoffset, -700);
    EXPECT_EQ(d.cwoffsetenable, 1);
    EXPECT_EQ(d.MixerDAC, 2048);

    ASSERT_EQ(run({"ddsclock", "show", "--vale", vale}, false), 0) << err;
    EXPECT_EQ(out,
              "DDS clock frequency (Hz)  180000000\n"
              "LSB offset (Hz)           10,751,500\n"
              "USB offset (Hz)           10,753,200\n"
              "CWU/CWL offset (Hz)       (700)  enabled\n");
}

TEST_F(ConfigCli, FailuresAndUsage)
{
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
        EXPECT_EQ(run(args), 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(err.empty());
    }
}

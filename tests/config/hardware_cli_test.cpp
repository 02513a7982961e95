// tarvik-cli's hardware verbs against the simulated board, kept in a state file
// between the runs of one test.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "common/runtime.h"
#include "core/eemem_ini.h"

using namespace tarvik;

// Runs the command line front end in process against a simulated board and checks its exit code
// and both of its texts. Each run() names the same state file, so what one run changes on the
// board is there for the next, and a test can set a value and then show it. The texts of a run
// replace those of the run before. In the cases here 0 means done, 2 a command refused for its
// arguments, and 1 a command that was understood but could not be carried out or found something
// wrong.
class HardwareCli : public ::testing::Test {
protected:
    // Takes the arguments by value so the simulator options can go in front of the verb without
    // changing the caller's list. Clearing both texts first means a check can't match what an
    // earlier run printed.
    int run(std::vector<std::string> args)
    {
        out.clear();
        err.clear();
        args.insert(args.begin(), {"--simulate", "--sim-state", state});
        return runCli(args, out, err);
    }
    bool has(const std::string& text) const { return out.find(text) != std::string::npos; }
    // The QFile closes when the function returns, so the bytes are on disk before the caller
    // passes the path to a run.
    std::string file(const std::string& name, const QByteArray& bytes)
    {
        const QString p = dir.filePath(QString::fromStdString(name));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p.toStdString();
    }
    VirtualClock clock;
    RecordingMessages messages;
    // Built from the clock and the message recorder, so it has to be declared after both; it is
    // then also destroyed before them.
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
    // Initialised from dir, which must stay declared above it. The temporary directory goes with
    // the fixture, so no test sees another's board.
    std::string state = dir.filePath("board.json").toStdString();
    std::string out, err;
};

TEST_F(HardwareCli, HardwareSettingsShowAndSetByIndexOrText)
{
    ASSERT_EQ(run({"hw", "show"}), 0) << err;
    EXPECT_TRUE(has("Display: 2 \"S1D13700 mono graphics panel 320x240  8080\"\n")) << out;
    EXPECT_TRUE(has("RTC: 3 \"DS3231 / DS3232\"\n")) << out;
    EXPECT_TRUE(has("ClockMultiplier: none\n")) << out;

    // The text is looked up in the field's list: "7 x 7" is entry 8.
    ASSERT_EQ(run({"hw", "set", "KeyMatrix", "7 x 7"}), 0) << err;
    EXPECT_TRUE(has("KeyMatrix: 8 \"7 x 7\"\n")) << out;
    // Only displays 2 and 3 are 320x240 panels, so choosing 0 hides the touch panel setting.
    ASSERT_EQ(run({"hw", "set", "Display", "0"}), 0) << err;
    EXPECT_TRUE(has("(hidden: not a 320x240 display)")) << out;
    ASSERT_EQ(run({"hw", "set", "ClockMultiplier", "8"}), 0) << err;
    ASSERT_EQ(run({"hw", "set", "Callsign", "G4ABC"}), 0) << err;
    ASSERT_EQ(run({"hw", "show"}), 0) << err;
    EXPECT_TRUE(has("KeyMatrix: 8 \"7 x 7\"\nTuningEncoder")) << out;  // kept between runs
    EXPECT_TRUE(has("ClockMultiplier: 8\n")) << out;
    EXPECT_TRUE(has("Callsign: \"G4ABC\"\n")) << out;

    // In turn: an index beyond the list, a text not in it, a multiplier above 20, eleven
    // characters that would leave no room for the NUL in the callsign's 11 bytes, a field that
    // can't be set, and a missing verb.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"hw", "set", "KeyMatrix", "12"}, {"hw", "set", "KeyMatrix", "9 x 9"},
             {"hw", "set", "ClockMultiplier", "21"}, {"hw", "set", "Callsign", "ABCDEFGHIJK"},
             {"hw", "set", "Reserved", "1"}, {"hw"}})
        EXPECT_EQ(run(bad), 2) << bad.back();
}

TEST_F(HardwareCli, ClockSetAndRegistersAsTheWindowShowsThem)
{
    ASSERT_EQ(run({"rtc", "set", "2024-02-29 12:00:00"}), 0) << err;
    EXPECT_TRUE(has("Sent (UTC): 2024-02-29 12:00:00\n")) << out;
    // The register counts tenths and the fraction is cut towards zero: -0.15 is -1.5 steps, stored
    // as -1 and shown as -0.1.
    ASSERT_EQ(run({"rtc", "aging", "-0.15"}), 0) << err;
    EXPECT_EQ(out, "Aging: -0.1 ppm (approx)\n");
    // Stored in half hours: 5.25 is 10.5 steps, cut to 10, which reads back as 5.0.
    ASSERT_EQ(run({"rtc", "offset", "5.25"}), 0) << err;
    EXPECT_EQ(out, "Local time offset: 5.0 hours\n");
    ASSERT_EQ(run({"rtc", "fout", "1"}), 0) << err;
    EXPECT_EQ(out, "Fout: 1 \"1024 Hz\"\n");
    ASSERT_EQ(run({"rtc", "show"}), 0) << err;
    // The match stops before the seconds, because the clock may have moved on between the runs.
    EXPECT_TRUE(has("RTC: DS3231 / DS3232\nAging: -0.1 ppm (approx)\n"
                    "Date and time (UTC): 2024-02-29 12:00:")) << out;
    EXPECT_TRUE(has("Fout: 1 \"1024 Hz\"\nLocal time offset: 5.0 hours\n")) << out;

    // Exit code 1 and not 2: the value is well formed, but the clock fitted can't use it.
    EXPECT_EQ(run({"rtc", "atr", "12.3"}), 1);  // a DS3231 has no analogue trimming
    EXPECT_EQ(err, "RTC: DS3231 / DS3232: this clock has no analogue trimming.\n");
    EXPECT_EQ(run({"rtc", "fout", "4"}), 2);
    // 2023 is not a leap year; the same day in 2024 was accepted above.
    EXPECT_EQ(run({"rtc", "set", "2023-02-29 12:00:00"}), 2);
    EXPECT_EQ(err, "Invalid date\n");
    EXPECT_EQ(run({"rtc", "set", "2024-02-29"}), 2);
    EXPECT_EQ(run({"rtc", "offset", "12.5"}), 2);
}

TEST_F(HardwareCli, YantAddressAndSignatureRow)
{
    ASSERT_EQ(run({"yant", "address", "107"}), 0) << err;
    EXPECT_TRUE(has("Yant I2C address: 107 (hex 6B)\n")) << out;
    ASSERT_EQ(run({"yant", "sigrow", "15", "200"}), 0) << err;
    EXPECT_TRUE(has("User Sig Row byte 15 sent Quelta > Yant\n")) << out;
    // The character column is empty since 200 is not printable ASCII. Byte 0 below shows 107, the
    // address set by the run before.
    EXPECT_TRUE(has("15  200  C8       11001000\n")) << out;
    EXPECT_TRUE(has(" 0  107  6B  'k'  01101011\n")) << out;
    // 111 is the highest address taken, so 112 is the first one above it.
    EXPECT_EQ(run({"yant", "address", "112"}), 2);
    EXPECT_EQ(run({"yant", "sigrow", "4", "1"}), 2);
    EXPECT_EQ(run({"yant", "sigrow", "0", "1"}), 2);
    ASSERT_EQ(run({"yant", "address", "0x6C"}), 0) << err;  // hex as the notes write it
    EXPECT_TRUE(has("Yant I2C address: 108 (hex 6C)\n")) << out;
}

TEST_F(HardwareCli, YantAddressesOfTheBusAreRefusedBeforeAnythingIsSent)
{
    const std::string vale = dir.filePath("vale").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(vale)));
    EememIniData_type image;
    image.PCA9555BpfType = 1;  // the band-pass filters' PCA9555 at pins 101: hex 25
    image.PCA9555BpfAddress = 5;
    ASSERT_TRUE(WriteEememIni(vale, image));
    // Gives the board a valid address first, so the runs that follow start from a known state.
    ASSERT_EQ(run({"yant", "address", "107"}), 0) << err;
    const std::string trace = dir.filePath("wire.txt").toStdString();
    struct Case {
        std::vector<std::string> args;
        const char* conflict;
    } cases[] = {
        {{"yant", "address", "80"}, "belongs to Quelta's own 24LC512 EEPROM (hex 50 - 57)"},
        {{"yant", "address", "0x03"}, "is reserved on every I2C bus"},
        {{"yant", "address", "0x25", "--vale", vale}, "the PCA9555 of the band-pass filter switching"},
    };
    // The trace option joins the simulator options ahead of the verb. Each refusal must name the
    // device or rule in the way, and the trace must show that the write command never went out.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--trace", trace};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args), 2) << c.args[2];
        EXPECT_NE(err.find(c.conflict), std::string::npos) << err;
        EXPECT_NE(err.find("Nothing was sent to Quelta."), std::string::npos);
        QFile wire(QString::fromStdString(trace));
        // Without this check a missing trace file would read as empty and the next expectation
        // would pass for nothing.
        ASSERT_TRUE(wire.open(QIODevice::ReadOnly));
        EXPECT_FALSE(wire.readAll().contains("$$$CFG_Q")) << c.args[2];
    }
    // Without the Vale folder's devices the same address is taken.
    ASSERT_EQ(run({"yant", "address", "0x25"}), 0) << err;
}

TEST_F(HardwareCli, AYantAddressAboveTheRangeIsShownAsReadAndSaidToBeOutOfRange)
{
    // This first run creates the state file that is edited below.
    ASSERT_EQ(run({"yant", "address"}), 0) << err;
    QFile f(QString::fromStdString(state));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    // toObject() returns copies, so the changed display object has to be put back into models, and
    // models into root, before the file is written.
    QJsonObject models = root["models"].toObject();
    QJsonObject display = models["display"].toObject();
    display["address"] = 120;
    models["display"] = display;
    root["models"] = models;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(root).toJson());
    f.close();
    // The address is still printed on out; the range message goes to err and the exit code tells a
    // script that something is wrong.
    EXPECT_EQ(run({"yant", "address"}), 1);
    EXPECT_EQ(out, "Yant I2C address: 120 (hex 78)\n");
    EXPECT_EQ(err, "Read from Quelta: The Yant I2C address 120 (hex 78) is out of range: the highest address "
                   "Quelta takes is 111 (hex 6F).\n");
}

TEST_F(HardwareCli, FlashPrintsBothChecksumsAndFailsOnBadFiles)
{
    // The checksum adds each byte and one more per byte: 1 + 2 + 3 + 3 = 9.
    ASSERT_EQ(run({"flash", file("Yant.df", QByteArray("\x01\x02\x03", 3))}), 0) << err;
    EXPECT_EQ(out,
              "Flash code: 3 bytes sent\nChecksum on send =  9\nChecksum back from Quelta  =  9\n");
    EXPECT_EQ(run({"flash", file("empty.DF", QByteArray())}), 1);
    EXPECT_NE(err.find("is empty"), std::string::npos);
    EXPECT_EQ(run({"flash", dir.filePath("missing.DF").toStdString()}), 1);
}

TEST_F(HardwareCli, PortsWriteAndReadBack)
{
    // Eleven hex values for ports A to L, there being no port I. The fourth is D and the seventh
    // is G, both ff here.
    ASSERT_EQ(run({"ports", "write", "80", "0", "0", "ff", "0", "0", "ff", "0", "0", "0", "0"}), 0)
        << err;
    EXPECT_TRUE(has("Display to PORTx\nPORT A  10000000\n")) << out;
    ASSERT_EQ(run({"ports", "read"}), 0) << err;
    EXPECT_TRUE(has("PINx to display\nPORT A  10000000\n")) << out;
    // Pins without a box print as dashes: D has only 7, 1 and 0 (mask 83), G only 5 to 0 (mask
    // 3F).
    EXPECT_TRUE(has("PORT D  1-----11\n")) << out;
    EXPECT_TRUE(has("PORT G  --111111\n")) << out;
    EXPECT_EQ(run({"ports", "write", "80"}), 2);
}

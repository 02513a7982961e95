// tarvik-cli cal ...: the files it writes, its refusals, and the simulated meter.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "calib/cal_normalise.h"
#include "calib/cal_record.h"
#include "common/runtime.h"

using namespace tarvik;

// Runs the command-line entry point in process and checks its exit code, its two text streams and
// the files it leaves behind. Each test gets a new fixture, so its temporary folder, and the
// simulated board's state file in it, start empty. Within one test that state file carries the
// board from one simulated run to the next. Inputs come from the shipped samples or are written
// into the folder first, and results are compared as raw bytes or exact text.
class CalCli : public ::testing::Test {
protected:
    int run(std::vector<std::string> args, bool simulate = false)
    {
        // Cleared on every call, so an expectation sees the text of the latest run only.
        out.clear();
        err.clear();
        // The simulator options go in front of the command word. args is a copy, so the caller's
        // list stays as it was.
        if (simulate) args.insert(args.begin(), {"--simulate", "--sim-state", path("board.json")});
        return runCli(args, out, err);
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    static std::string sample(const char* name) { return std::string(TARVIK_CALDATA_DIR) + "/" + name; }
    static std::string bytesOf(const std::string& file)
    {
        // A file that cannot be opened gives an empty string, the same as an empty file. Zero
        // bytes inside a file are kept, which the packet check needs.
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    VirtualClock clock;
    RecordingMessages messages;
    // Declared after the clock and messages it is built from: members are constructed in this
    // order and destroyed in reverse, so both outlive it.
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
    std::string out, err;
};

TEST_F(CalCli, NormalisePacketAndSummaryFiles)
{
    // Entered points only: normalise fills in the curve and both tables.
    CalRecord bare;
    ASSERT_TRUE(readCalFile(sample("Demo_100W.fwd"), bare));
    bare.Normalised.fill(0);
    bare.TableA.fill(0);
    bare.TableB.fill(0);
    ASSERT_TRUE(writeCalFile(path("bare.fwd"), bare));
    ASSERT_EQ(run({"cal", "normalise", path("bare.fwd"), "--out", path("n.fwd")}), 0) << err;
    EXPECT_EQ(bytesOf(path("n.fwd")), bytesOf(sample("Demo_100W.fwd")));
    EXPECT_NE(out.find("ADC 992\t"), std::string::npos) << out;

    ASSERT_EQ(run({"cal", "packet", sample("Demo_100W.ref"), "--out", path("p.bin")}), 0) << err;
    const std::string p = bytesOf(path("p.bin"));
    // Must stop the test on a mismatch: the copy below writes as many bytes as the file holds and
    // has no bound of its own.
    ASSERT_EQ(p.size(), 72u);
    EXPECT_EQ(p[70], 'R');
    EXPECT_EQ(p[71], 0);
    CalPacket packet;
    std::copy(p.begin(), p.end(), packet.begin());
    EXPECT_EQ(out, "checksum " + std::to_string(calPacketChecksum(packet)) + "\n");

#ifdef TARVIK_HAVE_REPORTS
    for (const bool mono : {false, true}) {
        std::vector<std::string> args = {"cal", "summary", "--fwd", sample("Demo_100W.fwd"), "--ref",
                                         sample("Demo_100W.ref"), "--out", path("s.rtf")};
        if (mono) args.push_back("--mono");
        ASSERT_EQ(run(args), 0) << err;
        const std::string doc = bytesOf(path("s.rtf"));
        EXPECT_EQ(doc.rfind("{\\rtf1\\ansi", 0), 0u);
        // The colour switch must be missing exactly when mono is true, so one line covers both
        // passes.
        EXPECT_EQ(doc.find("\\cf6 ") == std::string::npos, mono);
        EXPECT_NE(doc.find("Forward full scale watts  =  \\b 150.00\\b0"), std::string::npos);
        EXPECT_NE(doc.find("Reflected mismatch watts  =  \\b 20.0\\b0"), std::string::npos);
    }
#endif
}

TEST_F(CalCli, RefusalsSayWhy)
{
    CalRecord five;
    // Sets slots 1 to 4 only. The refusal still counts 5, because slot 0 as constructed is a point
    // too.
    for (int i = 1; i < 5; ++i) five.Point[size_t(i)] = {100 * i, 1000 * i};
    ASSERT_TRUE(writeCalFile(path("five.fwd"), five));
    EXPECT_EQ(run({"cal", "normalise", path("five.fwd"), "--out", path("x.fwd")}), 1);
    EXPECT_EQ(err, "You have only 5 calibration points\n  - Press Abort :\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("x.fwd"))));

    {
        // The inner block closes the stream, so all 9 bytes are on disk before the command reads
        // them.
        std::ofstream s(path("short.ref"), std::ios::binary);
        s << "too short";
    }
    EXPECT_EQ(run({"cal", "packet", path("short.ref"), "--out", path("x.bin")}), 1);
    EXPECT_EQ(err, "Cannot read the calibration file " + path("short.ref") +
                       ": it holds only 9 of the 848 bytes of a calibration.\n");
    // What the file reader says is a whole clause of its own: "it" once.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("folder.ref"))));
    EXPECT_EQ(run({"cal", "packet", path("folder.ref"), "--out", path("x.bin")}), 1);
    EXPECT_EQ(err, "Cannot read the calibration file " + path("folder.ref") + ": it is not a file.\n");
    // The same record that is readable as five.fwd: here the name's ending alone brings the
    // refusal.
    ASSERT_TRUE(writeCalFile(path("curve.txt"), five));
    EXPECT_EQ(run({"cal", "packet", path("curve.txt"), "--out", path("x.bin")}), 1);
    EXPECT_NE(err.find("neither a .fwd nor a .ref file"), std::string::npos);

    // A power the packet cannot carry: refused with the limit, nothing written or sent.
    CalRecord big = five;
    // Powers are in hundredths of a watt, so 70400 is 704.00 W, above the 65535 that makes 655.35
    // W. Slot 5 is reported as value 6, since the message counts from one.
    big.Point[5] = {600, 70400};
    ASSERT_TRUE(writeCalFile(path("big.fwd"), big));
    const std::string limit = "Watts value 6 is 704.00 W, outside the 0 to 655.35 W the controller's "
                              "calibration can hold\nData cannot be processed.  Press Abort :\n";
    EXPECT_EQ(run({"cal", "normalise", path("big.fwd"), "--out", path("x.fwd")}), 1);
    EXPECT_EQ(err, limit);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("x.fwd"))));
    // Run with the simulated board, so the refusal comes from the power and not from a missing
    // controller.
    EXPECT_EQ(run({"cal", "send", path("big.fwd")}, true), 1);
    EXPECT_EQ(err, limit);

#ifdef TARVIK_HAVE_REPORTS
    // A summary of two files that are both missing is no summary.
    EXPECT_EQ(run({"cal", "summary", "--fwd", path("none.fwd"), "--ref", path("none.ref"), "--out", path("s.rtf")}),
              1);
    EXPECT_EQ(err, "Neither calibration file could be read: no summary was written.\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("s.rtf"))));
#endif

    // Malformed commands exit with 2 and the usage text, while well-formed ones that are refused
    // exit with 1. Each row lacks a needed part, or has an unknown or surplus word.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"cal"},
             {"cal", "frobnicate"},
             {"cal", "normalise", path("five.fwd")},
             {"cal", "packet", "--out", path("x.bin")},
             {"cal", "send"},
             {"cal", "adc", "now"},
             {"cal", "summary", "--fwd", "a.fwd", "--out", "s.rtf"},
         }) {
        EXPECT_EQ(run(args), 2) << args.back();
        EXPECT_NE(err.find("usage"), std::string::npos) << args.back();
    }
}

TEST_F(CalCli, LiveReadingsAndSendOnTheSimulatedBoard)
{
    ASSERT_EQ(run({"cal", "adc"}, true), 0) << err;
    EXPECT_EQ(out, "forward ADC 0\nreflected ADC 0\n");
    // Keying is a run of its own: the transmit state reaches the next reading through the state
    // file.
    ASSERT_EQ(run({"mox", "on"}, true), 0) << err;
    ASSERT_EQ(run({"cal", "adc"}, true), 0) << err;
    int fwd = 0, ref = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "forward ADC %d\nreflected ADC %d", &fwd, &ref), 2) << out;
    // The simulated forward detector gives 828 at 100 W, so the window leaves about 50 counts
    // either way.
    EXPECT_GT(fwd, 780);  // 100 W, give or take the transmitter's wobble
    EXPECT_LT(fwd, 880);
    EXPECT_GT(ref, 150);
    EXPECT_LT(ref, fwd);

    ASSERT_EQ(run({"cal", "send", sample("Demo_100W.fwd")}, true), 0) << err;
    // Only the start is compared, as the checksum value follows it.
    EXPECT_EQ(out.rfind("Calibration data sent to Quelta ... yes its fast!!\n\nChecksum on bytes sent from PC  =  ", 0),
              0u)
        << out;
    // Without a controller.
    EXPECT_EQ(run({"cal", "send", sample("Demo_100W.fwd")}), 1);
    EXPECT_EQ(err, "No Quelta controller found.\n");
}

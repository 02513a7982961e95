/*
 * Runs the command line in-process through runCli() and judges it by exit code, captured output,
 * the files it leaves and, where a trace is asked for, the bytes put on the wire. The fixture
 * installs a virtual clock and a message recorder for the length of a test and gives it a private
 * copy of the sample folder. In these tests 0 means success, 1 a load or image that failed, and 2
 * a Vale folder that could not be opened. Output is cleared between runs, so that a search sees
 * only the latest command.
 */
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "common/runtime.h"
#include "tests/dspload/dspload_support.h"
#include "tests/support/fifo_guard.h"

using namespace tarvik;

class DsploadCli : public ::testing::Test {
protected:
    VirtualClock clock;
    RecordingMessages messages;
    // Declared after the clock and the messages it refers to, so it is destroyed before them.
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
    // Needs dir, which is declared above it and so already exists.
    std::string vale = test::copyDemoVale(dir.path().toStdString());
    std::string out, err;
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
};

TEST_F(DsploadCli, ImagesAreWrittenWithoutAController)
{
    ASSERT_EQ(runCli({"params-image", "--vale", vale, "--out", path("p.bin")}, out, err), 0) << err;
    EXPECT_EQ(std::filesystem::file_size(path("p.bin")), 1048u);
    out.clear();
    ASSERT_EQ(runCli({"load-image", "--vale", vale, "--out", path("l.bin")}, out, err), 0) << err;
    EXPECT_NE(out.find("checksum"), std::string::npos) << out;
    EXPECT_GT(std::filesystem::file_size(path("l.bin")), 100u);
}

TEST_F(DsploadCli, LoadThenUploadThroughAPersistentSimulatedBoard)
{
    // Each runCli() call gets the same state file, which lets the upload read back what the load
    // before it stored.
    const std::string state = path("board.json");
    ASSERT_EQ(runCli({"--simulate", "--sim-state", state, "load", "both", "--vale", vale}, out, err), 0)
        << err;
    // Both checksum lines carry the same number.
    const auto pc = out.find("as sent from PC  =  "), board = out.find("as received by Qeulta  =  ");
    ASSERT_NE(pc, std::string::npos);
    ASSERT_NE(board, std::string::npos);
    // The label for the PC is 20 characters long and the one for the board 26, so the offsets land
    // on the first character of each number; five characters are compared.
    EXPECT_EQ(out.substr(pc + 20, 5), out.substr(board + 26, 5));
    EXPECT_NE(out.find("DSP params sent ok"), std::string::npos);

    out.clear();
    ASSERT_EQ(runCli({"--simulate", "--sim-state", state, "upload", "--vale", vale}, out, err), 0) << err;
    EXPECT_NE(out.find("DSP params received ok"), std::string::npos);
}

TEST_F(DsploadCli, MissingCodeFileFailsTheLoadAndWritesNoImage)
{
    // Takes away the filters and every .kvx file but leaves kvx.ini, so the folder still opens and
    // the failure comes from the files it needs.
    std::filesystem::remove_all(vale + "/Filters");
    for (const auto& e : std::filesystem::directory_iterator(vale))
        if (e.path().extension() == ".kvx" || e.path().extension() == ".KVX")
            std::filesystem::remove(e.path());
    EXPECT_EQ(runCli({"--simulate", "load", "code", "--vale", vale}, out, err), 1);
    EXPECT_EQ(runCli({"load-image", "--vale", vale, "--out", path("l.bin")}, out, err), 1);
    EXPECT_FALSE(std::filesystem::exists(path("l.bin")));
}

TEST_F(DsploadCli, AParameterFileCutShortSendsNothingInAnyLoad)
{
    const std::string user = vale + "/DemoUser.kvx";
    // Keeps the first 4000 bytes, so the file exists and opens but ends too early.
    test::writeFile(user, test::readFile(user).substr(0, 4000));
    // With "both" the code files are intact, yet the code must stay unsent too: the parameters
    // have to be checked before the first transfer starts.
    for (const char* what : {"params", "both"}) {
        SCOPED_TRACE(what);
        // One trace per kind of load, so no round reads another's bytes.
        const std::string trace = path((std::string(what) + ".txt").c_str());
        out.clear();
        EXPECT_EQ(runCli({"--simulate", "--trace", trace, "load", what, "--vale", vale}, out, err), 1);
        const std::string wire = test::readFile(trace);
        EXPECT_EQ(wire.find("$$$DSP_P"), std::string::npos) << wire;
        EXPECT_EQ(wire.find("$$$DSP_C"), std::string::npos) << wire;
        EXPECT_NE(out.find("Nothing was sent to Quelta\nDSP params transmission failed\n"),
                  std::string::npos) << out;
    }
}

TEST_F(DsploadCli, PullingTheCableMidTransferFailsTheLoad)
{
    // The cable goes after 511 bytes while the code is being sent. The failure names 448 bytes,
    // and the parameters are then reported as not sent.
    EXPECT_EQ(runCli({"--simulate", "--sim-fault", "unplug-after=511", "load", "both", "--vale", vale},
                     out, err), 1);
    EXPECT_NE(out.find("DSP code transmission by USB failed after 448 bytes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("DSP params not sent: the code transfer failed\n"), std::string::npos) << out;
}

// The board answering short, late, not at all or wrong: the code's checksum word does
// not come back equal, so "$$$DSP_P" and its image never follow, and the load fails
// with why.
TEST_F(DsploadCli, ParametersWaitForTheCodesChecksum)
{
    for (const char* fault : {"silent", "late", "short", "wrong"}) {
        SCOPED_TRACE(fault);
        const std::string trace = path((std::string(fault) + ".txt").c_str());
        out.clear();
        EXPECT_EQ(runCli({"--simulate", "--sim-fault", fault, "--trace", trace, "load", "both", "--vale", vale}, out,
                         err),
                  1);
        const std::string wire = test::readFile(trace);
        // The code must have gone out, otherwise the missing parameter command would prove nothing
        // about the wait for the checksum.
        EXPECT_NE(wire.find("$$$DSP_C"), std::string::npos) << wire;
        EXPECT_EQ(wire.find("$$$DSP_P"), std::string::npos) << wire;
        EXPECT_NE(out.find("DSP params not sent: "), std::string::npos) << out;
        EXPECT_EQ(out.find("DSP params sent ok"), std::string::npos) << out;
    }
}

TEST_F(DsploadCli, AnEmptyFilterListLoadsNothingAndTheFiltersLoadedAreNamed)
{
    ASSERT_EQ(runCli({"load-image", "--vale", vale, "--out", path("l.bin")}, out, err), 0) << err;
    // The names are expected in this exact order, and the load below must print the same line as
    // the image.
    EXPECT_NE(out.find("3 filters from filters.kvx: lowpass.dat, decint.dat, bandpass.dat\n"), std::string::npos)
        << out;
    out.clear();
    ASSERT_EQ(runCli({"--simulate", "load", "code", "--vale", vale}, out, err), 0) << err;
    EXPECT_NE(out.find("3 filters from filters.kvx: lowpass.dat, decint.dat, bandpass.dat\n"), std::string::npos)
        << out;

    // The list still exists but is empty, which has to be refused as an error and not taken as a
    // load of zero filters.
    test::writeFile(vale + "/Filters/filters.kvx", "");
    const std::string trace = path("empty.txt");
    out.clear();
    EXPECT_EQ(runCli({"--simulate", "--trace", trace, "load", "code", "--vale", vale}, out, err), 1);
    EXPECT_EQ(test::readFile(trace).find("$$$DSP_C"), std::string::npos);
    EXPECT_NE(messages.lastText().find("it lists no filters"), std::string::npos) << messages.lastText();
}

TEST_F(DsploadCli, OddPathsEndWithAMessageNotACrashOrAHang)
{
    namespace fs = std::filesystem;
    // Two links that point at each other can never be resolved, so opening either fails with
    // ELOOP, and the message must carry the system's text for it.
    fs::create_symlink(path("loop2"), path("loop1"));
    fs::create_symlink(path("loop1"), path("loop2"));
    EXPECT_EQ(runCli({"load-image", "--vale", path("loop1"), "--out", path("l.bin")}, out, err), 2);
    EXPECT_NE(err.find("Cannot open your Vale folder :  " + path("loop1") + " (" + std::strerror(ELOOP) + ")"),
              std::string::npos)
        << err;

    const std::string kvx = vale + "/kvx.ini";
    fs::remove(kvx);
    {
        // Opening a FIFO for reading normally blocks until a writer appears; hung() tells whether
        // the command got stuck there. The inner block ends the guard before the same path is used
        // again.
        test::FifoGuard fifo(kvx);
        ASSERT_TRUE(fifo.made());
        err.clear();
        EXPECT_EQ(runCli({"load-image", "--vale", vale, "--out", path("l.bin")}, out, err), 1);
        EXPECT_FALSE(fifo.hung());
        EXPECT_NE(err.find("Cannot read " + kvx + ": it is not a file"), std::string::npos) << err;
    }
    // This device never reaches an end, so it must be refused by its type before anything tries to
    // read it whole.
    fs::create_symlink("/dev/zero", kvx);
    err.clear();
    EXPECT_EQ(runCli({"params-image", "--vale", vale, "--out", path("p.bin")}, out, err), 1);
    EXPECT_NE(err.find("it is not a file"), std::string::npos) << err;
    fs::remove(kvx);
    // A valid section followed by 10 << 20 = 10485760 semicolons: the start is readable, so only
    // the size can be the reason for refusal.
    test::writeFile(kvx, "[DSP file]\r\nfile=TARDEMO.kvx\r\n" + std::string(10 << 20, ';'));
    err.clear();
    EXPECT_EQ(runCli({"--simulate", "load", "code", "--vale", vale}, out, err), 1);
    EXPECT_NE(err.find("it is larger than"), std::string::npos) << err;
    // None of the failed image commands may leave a file behind.
    EXPECT_FALSE(fs::exists(path("l.bin")));
    EXPECT_FALSE(fs::exists(path("p.bin")));
}

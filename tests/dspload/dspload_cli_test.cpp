#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "common/runtime.h"
#include "tests/dspload/dspload_support.h"

using namespace tarvik;

class DsploadCli : public ::testing::Test {
protected:
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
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
    const std::string state = path("board.json");
    ASSERT_EQ(runCli({"--simulate", "--sim-state", state, "load", "both", "--vale", vale}, out, err), 0)
        << err;
    // Both checksum lines carry the same number.
    const auto pc = out.find("as sent from PC  =  "), board = out.find("as received by Qeulta  =  ");
    ASSERT_NE(pc, std::string::npos);
    ASSERT_NE(board, std::string::npos);
    EXPECT_EQ(out.substr(pc + 20, 5), out.substr(board + 26, 5));
    EXPECT_NE(out.find("DSP params sent ok"), std::string::npos);

    out.clear();
    ASSERT_EQ(runCli({"--simulate", "--sim-state", state, "upload", "--vale", vale}, out, err), 0) << err;
    EXPECT_NE(out.find("DSP params received ok"), std::string::npos);
}

TEST_F(DsploadCli, MissingCodeFileFailsTheLoadAndWritesNoImage)
{
    std::filesystem::remove_all(vale + "/Filters");
    for (const auto& e : std::filesystem::directory_iterator(vale))
        if (e.path().extension() == ".kvx" || e.path().extension() == ".KVX")
            std::filesystem::remove(e.path());
    EXPECT_EQ(runCli({"--simulate", "load", "code", "--vale", vale}, out, err), 1);
    EXPECT_EQ(runCli({"load-image", "--vale", vale, "--out", path("l.bin")}, out, err), 1);
    EXPECT_FALSE(std::filesystem::exists(path("l.bin")));
}

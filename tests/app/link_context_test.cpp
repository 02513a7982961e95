/*
 * Checks how a simulated link guards the board state file between its start and its save, and how
 * fault options are parsed. The SimState tests build contexts on files in a temporary folder, use
 * the board's firmware text as a marker, and look at what saveSimState() left on disk. A context
 * keeps its claim on the file until it is destroyed, so scopes and reset() decide who may write.
 */
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "core/link_context.h"
#include "common/runtime.h"
#include "sim/sim_bench.h"

using namespace tarvik;
namespace fs = std::filesystem;

namespace {
class SimState : public ::testing::Test {
protected:
    VirtualClock clock;
    QTemporaryDir dir;
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    LinkOptions options(const std::string& state) const
    {
        LinkOptions o;
        o.simulate = true;
        o.simState = state;
        o.simStateWaitMs = 50;
        return o;
    }
    std::string read(const std::string& p)
    {
        // A file that cannot be opened reads as an empty string, so compare with known content.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
}  // namespace

TEST_F(SimState, AStateFileThatCouldNotBeReadIsNeverOverwritten)
{
    // The program warns about it at the start, then at its end must not replace it
    // with a fresh board.
    const std::string state = path("board.json");
    std::ofstream(state) << "{ half a state file";
    LinkContext link(options(state), clock);
    EXPECT_FALSE(link.ok());
    EXPECT_NE(link.error().find("is not a state file"), std::string::npos);
    EXPECT_NE(link.error().find("will not be written"), std::string::npos);
    EXPECT_TRUE(link.simStateRefused());
    // Makes the board differ from the file, so a save that did write would show.
    link.bench()->board().firmware = "8.88";
    // A save held back on purpose reports success; false is kept for a write that failed.
    EXPECT_TRUE(link.saveSimState());
    EXPECT_EQ(read(state), "{ half a state file");
}

TEST_F(SimState, RunsOnOneStateFileTakeTurns)
{
    const std::string state = path("board.json");
    auto first = std::make_unique<LinkContext>(options(state), clock);
    ASSERT_TRUE(first->ok()) << first->error();
    first->bench()->board().firmware = "4.44";
    {
        LinkContext second(options(state), clock);
        EXPECT_FALSE(second.ok());
        EXPECT_NE(second.error().find("in use by another run"), std::string::npos);
        // The refused context still has a working bench. This marker must not reach the file.
        second.bench()->board().firmware = "5.55";
        EXPECT_TRUE(second.saveSimState());  // nothing written: the first one owns the file
    }
    ASSERT_TRUE(first->saveSimState());
    // Gives up the claim; without it the third context would be refused like the second.
    first.reset();
    LinkContext third(options(state), clock);
    ASSERT_TRUE(third.ok()) << third.error();
    EXPECT_EQ(third.bench()->board().firmware, "4.44");
}

TEST_F(SimState, UnusableStatePathsGiveMessagesInsteadOfExceptions)
{
    // A link may be made before its target exists, so the two can point at each other.
    fs::create_symlink(path("loop2"), path("loop1"));
    fs::create_symlink(path("loop1"), path("loop2"));
    LinkContext loop(options(path("loop1")), clock);
    EXPECT_FALSE(loop.ok());
    EXPECT_NE(loop.error().find("cannot be read: Too many levels of symbolic links"), std::string::npos)
        << loop.error();

    LinkContext noFolder(options(path("missing/board.json")), clock);
    EXPECT_FALSE(noFolder.ok());
    EXPECT_NE(noFolder.error().find("cannot be made"), std::string::npos) << noFolder.error();

    // The folder goes away during the run: the save says so.
    fs::create_directory(path("gone"));
    LinkContext gone(options(path("gone/board.json")), clock);
    // The start succeeds while the folder is there, so the failure below belongs to the save
    // alone.
    ASSERT_TRUE(gone.ok()) << gone.error();
    fs::remove_all(path("gone"));
    std::string error;
    EXPECT_FALSE(gone.saveSimState(&error));
    EXPECT_NE(error.find("Cannot write the simulated board's state file"), std::string::npos);
}

TEST(SimFaultOption, ParsesEachFaultAndRefusesTheRest)
{
    SimFaults f;
    std::string error;
    for (const char* ok : {"late", "short", "wrong", "silent", "unplug-after=0", "unplug-after=1500"})
        EXPECT_TRUE(parseSimFault(ok, f, error)) << ok;
    // Each call adds to the same f, so all four flags stand together, and the later 1500 replaces
    // the 0.
    EXPECT_TRUE(f.late && f.shortAnswers && f.wrong && f.silent);
    EXPECT_EQ(f.unplugAfter, 1500);
    for (const char* bad : {"", "slow", "LATE", "unplug-after", "unplug-after=", "unplug-after=-5",
                            "unplug-after=+5", "unplug-after=12x", "unplug-after=99999999999999"}) {
        // Cleared each time, so an earlier message cannot pass for this one.
        error.clear();
        EXPECT_FALSE(parseSimFault(bad, f, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

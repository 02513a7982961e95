/*
 * Runs the file helpers against real files in a temporary folder: capped reads, replacing one file
 * or several together, and a lock between holders. The tests put links, folders and pipes where a
 * plain file is expected, then check the returned status together with what is left on disk, since
 * a failed call must leave neither changed contents nor stray temporaries. FifoGuard tells whether
 * a call hung on a pipe.
 */
#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "common/file_io.h"
#include "common/file_lock.h"
#include "tests/support/fifo_guard.h"

using namespace tarvik;
namespace fs = std::filesystem;

namespace {
class FileIo : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each starts with an empty folder, which is
    // removed with its contents at the end.
    QTemporaryDir dir;
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    std::string read(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Everything in the folder, so a test sees temporaries left behind.
    std::vector<std::string> listing(const char* sub = ".") const
    {
        std::vector<std::string> v;
        // System adds pipes and dangling links to the list. The entries come sorted by name, so a
        // test can compare with a fixed list.
        for (const QString& e : QDir(dir.filePath(sub)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            v.push_back(e.toStdString());
        return v;
    }
};
}  // namespace

TEST_F(FileIo, ReadsOnlyRegularFilesWithinTheLimit)
{
    write(path("ok.ini"), "[a]\r\nb=1\r\n");
    // One byte over the limit of 1000 used below.
    write(path("big.ini"), std::string(1001, 'x'));
    fs::create_symlink(path("ok.ini"), path("link.ini"));
    // Reading this device would never reach an end, so the link must be judged by what it points
    // to.
    fs::create_symlink("/dev/zero", path("zero.ini"));
    fs::create_symlink(path("loop2"), path("loop1"));
    fs::create_symlink(path("loop1"), path("loop2"));
    fs::create_directory(path("folder.ini"));
    test::FifoGuard fifo(path("fifo.ini"));
    ASSERT_TRUE(fifo.made());

    struct Case {
        const char* name;
        ReadStatus status;
    } cases[] = {
        {"ok.ini", ReadStatus::Ok},          {"link.ini", ReadStatus::Ok},
        {"missing.ini", ReadStatus::Missing}, {"big.ini", ReadStatus::TooLarge},
        {"zero.ini", ReadStatus::NotAFile},  {"folder.ini", ReadStatus::NotAFile},
        {"fifo.ini", ReadStatus::NotAFile},  {"loop1", ReadStatus::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed read must empty the text, so that stale contents can't pass for the file's.
        std::string text = "old";
        const FileReadResult r = readFileCapped(path(c.name), 1000, text);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(text, c.status == ReadStatus::Ok ? "[a]\r\nb=1\r\n" : "");
    }
    EXPECT_FALSE(fifo.hung());
    std::string text;
    // The two links point at each other, so resolving them fails with ELOOP and the message
    // carries the system's text for it.
    const FileReadResult loop = readFileCapped(path("loop1"), 1000, text);
    EXPECT_EQ(describeReadFailure(path("loop1"), loop, 1000),
              "Cannot read " + path("loop1") + ": " + std::strerror(ELOOP));  // in the user's language
}

TEST_F(FileIo, TwoWritersOfOneFileNeverShareATemporary)
{
    // Each writer's text is whole; with one shared temporary name the writers renamed
    // each other's half-written files and reported failures that were not theirs.
    const std::string target = path("kvx.ini");
    // The texts differ in letter and length, so a mix of the two or a leftover tail equals
    // neither.
    const std::string a(20000, 'a'), b(30000, 'b');
    std::atomic<int> failures{0};
    auto writer = [&](const std::string& text) {
        for (int i = 0; i < 150; ++i)
            if (!writeFileAtomically(target, text)) ++failures;
    };
    std::thread t1(writer, a), t2(writer, b);
    t1.join();
    t2.join();
    EXPECT_EQ(failures, 0);
    const std::string now = read(target);
    EXPECT_TRUE(now == a || now == b);
    EXPECT_EQ(listing(), std::vector<std::string>{"kvx.ini"});
}

TEST_F(FileIo, ASymlinkedFileIsWrittenThroughItsLink)
{
    fs::create_directory(path("real"));
    write(path("real/kvx.ini"), "old");
    fs::create_symlink(path("real/kvx.ini"), path("kvx.ini"));
    // Replacing the link itself would leave "old" in real/kvx.ini and cut the two names apart.
    ASSERT_TRUE(writeFileAtomically(path("kvx.ini"), "new"));
    EXPECT_TRUE(fs::is_symlink(path("kvx.ini")));
    EXPECT_EQ(read(path("real/kvx.ini")), "new");
}

TEST_F(FileIo, FilesWrittenTogetherChangeAllOrNone)
{
    write(path("user.kvx"), "old user");
    fs::create_directory(path("Filters"));
    write(path("Filters/xparams.kvx"), "old extra");
    // A folder where the third file goes: its temporary can be made but never renamed
    // over it, and as root a read-only folder would not stop the writes.
    fs::create_directory(path("Filters/xparams.dat"));
    std::string failed, why;
    // The third file fails when the first two may already have been replaced, so both must get
    // their old text back, and the failing path is reported.
    EXPECT_FALSE(writeFilesTogether({{path("user.kvx"), "new user"},
                                     {path("Filters/xparams.kvx"), "new extra"},
                                     {path("Filters/xparams.dat"), "new dat"}},
                                    &failed, &why));
    EXPECT_EQ(failed, path("Filters/xparams.dat"));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(read(path("user.kvx")), "old user");
    EXPECT_EQ(read(path("Filters/xparams.kvx")), "old extra");
    EXPECT_EQ(listing(), (std::vector<std::string>{"Filters", "user.kvx"}));
    EXPECT_EQ(listing("Filters"), (std::vector<std::string>{"xparams.dat", "xparams.kvx"}));

    ASSERT_TRUE(writeFilesTogether({{path("user.kvx"), "new user"}, {path("Filters/xparams.kvx"), "new extra"}}));
    EXPECT_EQ(read(path("user.kvx")), "new user");
    EXPECT_EQ(read(path("Filters/xparams.kvx")), "new extra");
}

TEST_F(FileIo, AFileLockIsHeldOnlyByItsLiveHolder)
{
    const std::string p = path("state.json.lock");
    // Whatever the file holds, nobody holds the lock.
    write(p, "garbage that is no process");
    FileLock first;
    ASSERT_EQ(first.lock(p, 0), FileLock::Result::Locked);
    FileLock second;
    // Taken before the attempt, so the 100 ms bound proves that Busy came only after the whole
    // wait.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(second.lock(p, 100), FileLock::Result::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
    // The holder lets go while the second waits: the second gets it.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        first.unlock();
    });
    EXPECT_EQ(second.lock(p, 5000), FileLock::Result::Locked);
    // Joined before first goes out of scope: the thread uses it by reference, and destroying a
    // joinable std::thread ends the program.
    release.join();

    fs::create_directory(path("dir.lock"));
    // Nothing exists at elsewhere, so an open that followed the link and created its target would
    // show up in the check at the end.
    fs::create_symlink(path("elsewhere"), path("link.lock"));
    test::FifoGuard fifo(path("fifo.lock"));
    for (const char* bad : {"dir.lock", "link.lock", "fifo.lock"}) {
        FileLock l;
        std::string why;
        EXPECT_EQ(l.lock(path(bad), 0, &why), FileLock::Result::Failed) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    EXPECT_FALSE(fs::exists(path("elsewhere")));  // a symlink is never followed
    EXPECT_FALSE(fifo.hung());
}

/*
 * Checks settings storage and error logging against real files in a temporary folder. The settings
 * tests write raw or typed values through a store, run the matching reader over them, then often
 * open a second store on the same path to see what reached the disk. Another group does the same
 * for the KVX INI file, whose other lines must survive a write, and for the file rights of a store
 * holding secrets. The error log test swaps in a recording message sink, so the shown text and the
 * logged line can be compared.
 */
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "core/error_log.h"
#include "common/ini_file.h"
#include "core/settings.h"
#include "common/runtime.h"

using namespace tarvik;

namespace {
// Fixed folders make the expected defaults the same on every machine: programDataFolder "/data",
// for example, yields "/data/Caldata/Zembo_default.fwd".
PlatformPlaces testPlaces()
{
    PlatformPlaces p;
    p.defaultValeFolder = "/home/u/Quelta";
    p.programDataFolder = "/data";
    p.defaultExportFolder = "/home/u";
    return p;
}
}  // namespace

// Member order matters: the initialiser of store calls path(), which needs dir already built, and
// on destruction the store goes before the folder is removed. GoogleTest builds a new fixture for
// each test, so no settings carry over.
class Settings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path() const { return dir.filePath("settings.ini").toStdString(); }
    std::unique_ptr<SettingsStore> store = SettingsStore::file(path());
};

TEST_F(Settings, FreshAccountGetsTheDefaults)
{
    ASSERT_TRUE(store->EnsureRegistryKey());
    RegIniData_type d;
    ReadMainSettings(*store, d, testPlaces());
    ReadMainFormCoords(*store, d, 1920, 1080);
    EXPECT_EQ(d.ValeFolder, "/home/u/Quelta");
#ifdef Q_OS_WIN
    EXPECT_EQ(d.ComPort, "COM1");
#else
    // Without COM names "COM1" would open the legacy /dev/ttyS0: the user chooses.
    EXPECT_EQ(d.ComPort, "none");
#endif
    EXPECT_EQ(d.FwdCalFile, "/data/Caldata/Zembo_default.fwd");
    EXPECT_EQ(d.SummaryExportFile, "TempSummary.rtf");
    EXPECT_TRUE(d.PrintInColor);
    EXPECT_EQ(std::vector<int>({d.MainFormLeft, d.MainFormTop, d.MainFormWidth, d.MainFormHeight}),
              std::vector<int>({30, 30, 400, 300}));
    EXPECT_FALSE(store->contains("coordinates", "mainformleft"));  // nothing to correct
}

TEST_F(Settings, MainSettingsRoundTripThroughTheStore)
{
    RegIniData_type d;
    ReadMainSettings(*store, d, testPlaces());
    d.ValeFolder = "/radio/vale";
    d.ComPort = "none";
    d.DspTelemetry = 1;
    d.SummaryExportBefore = "before";
    WriteMainSettings(*store, d);
    // The first store is still open here, so the values must reach the file without waiting for
    // its destruction.
    auto again = SettingsStore::file(path());
    RegIniData_type e;
    ReadMainSettings(*again, e, testPlaces());
    EXPECT_EQ(e.ValeFolder, "/radio/vale");
    EXPECT_EQ(e.ComPort, "none");
    EXPECT_EQ(e.DspTelemetry, 1);
    EXPECT_EQ(e.SummaryExportBefore, "before");
}

TEST_F(Settings, ClampingCorrectsAndWritesBackAtOnce)
{
    store->writeInt("coordinates", "mainformleft", 3000);
    store->writeInt("coordinates", "mainformheight", 2000);
    store->writeInt("coordinates", "summformheight", 1200);
    store->writeInt("coordinates", "summformwidth", 5000);
    RegIniData_type d;
    ReadMainFormCoords(*store, d, 1920, 1080);
    ReadCalFormCoords(*store, d, 1920, 1080);
    // 3000 lies beyond the 1920-pixel screen, so the left edge is pulled back to 1920 - 100.
    EXPECT_EQ(d.MainFormLeft, 1820);
    EXPECT_EQ(d.MainFormHeight, 1020);  // the frame keeps a 60-pixel margin
    EXPECT_EQ(d.SummFormHeight, 1080);  // the report window does not
    EXPECT_EQ(d.SummFormWidth, 1920);
    // No write function was called after the two reads: the corrected values are in the file
    // because the readers put them there.
    auto again = SettingsStore::file(path());
    EXPECT_EQ(again->readInt("coordinates", "mainformleft", 0), 1820);
    EXPECT_EQ(again->readInt("coordinates", "summformheight", 0), 1080);
}

TEST_F(Settings, BooleansAndNumbersFallBackToTheirDefaults)
{
    struct Case {
        const char* stored;
        bool autoVars;
    } cases[] = {{"1", true}, {"0", false}, {"yes", false}, {"", false}};
    for (const Case& c : cases) {
        store->writeString("DebugForm", "DebugAutoVars", c.stored);
        store->writeString("DebugForm", "DebugRefresh", c.stored);
        // A new record for each case, so that a value left from the previous one cannot pass for a
        // default.
        DebugFormData_type d;
        ReadDebugOptions(*store, d);
        EXPECT_EQ(d.DebugAutoVars, c.autoVars) << c.stored;
        // The same text read as a number: "1" and "0" give 1 and 0, while "yes" and "" are not
        // numbers and give the default 20.
        EXPECT_EQ(d.DebugRefresh, std::string(c.stored) == "1" ? 1 : std::string(c.stored) == "0" ? 0 : 20);
    }
}

TEST_F(Settings, KvxIniDefaultsAndWriteKeepsOtherLines)
{
    const std::string vale = dir.path().toStdString();
    KvxIniData_type k;
    ReadKvxIni(vale, k);
    EXPECT_EQ(k.DspFile, "VALE2b1x.kvx");
    EXPECT_EQ(k.ParamsFile, "User2B2.KVX");
    {
        // Binary mode keeps each \r\n as written; text mode on Windows would turn it into \r\r\n
        // and upset the exact comparison below.
        std::ofstream f(kvxIniPath(vale), std::ios::binary);
        f << "; my notes\r\n[Params]\r\nfile=Old.kvx\r\ncomment=tuned for 40m\r\n";
    }
    k.ParamsFile = "Mine.KVX";
    ASSERT_TRUE(WriteKvxIni(vale, k));
    std::ifstream in(kvxIniPath(vale), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The file= value is replaced in its place, and the sections the file lacked are appended
    // after the existing lines. The DSP name is the default that ReadKvxIni put into k earlier.
    EXPECT_EQ(text, "; my notes\r\n[Params]\r\nfile=Mine.KVX\r\ncomment=tuned for 40m\r\n"
                    "[Directory]\r\npath=" + vale + "\r\n[DSP file]\r\nfile=VALE2b1x.kvx\r\n");
}

TEST_F(Settings, AKvxIniThatCannotBeReadIsReportedAndNeverReplaced)
{
    // Larger than any INI file of ours: read as the defaults with the reason, and a
    // write would lose every line of it, so it is refused.
    const std::string vale = dir.path().toStdString();
    // The entry at the start is well formed, so a reader that parsed only the first part would
    // return Big.kvx instead of the default expected below.
    const std::string big = "[Params]\r\nfile=Big.kvx\r\n" + std::string(IniFileMax, ';');
    std::ofstream(kvxIniPath(vale), std::ios::binary) << big;
    KvxIniData_type k;
    std::string error;
    EXPECT_FALSE(ReadKvxIni(vale, k, &error));
    EXPECT_EQ(k.ParamsFile, "User2B2.KVX");
    EXPECT_EQ(error, "Cannot read " + kvxIniPath(vale) + ": it is larger than " +
                         std::to_string(IniFileMax) + " bytes");
    k.ParamsFile = "Mine.KVX";
    // The message from the failed read would otherwise satisfy the check that the write reports
    // its own.
    error.clear();
    EXPECT_FALSE(WriteKvxIni(vale, k, &error));
    EXPECT_FALSE(error.empty());
    std::ifstream in(kvxIniPath(vale), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), big);
}

// A store that is to hold a secret is its owner's alone before the secret is in it: a
// missing file is created that way (empty), an existing one is restricted first, and
// the store written afterwards keeps those rights.
TEST_F(Settings, ASecretGoesOnlyIntoAFileForItsOwnersEyes)
{
    namespace fs = std::filesystem;
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    ASSERT_FALSE(fs::exists(path()));
    ASSERT_TRUE(store->keepPrivate());
    ASSERT_TRUE(fs::exists(path()));
    EXPECT_EQ(fs::status(path()).permissions(), ownerOnly);
    EXPECT_EQ(fs::file_size(path()), 0u);

    store->writeString("Other", "kept", "yes");
    ASSERT_TRUE(store->writeSecret("Update", "ftppassword", "s3cret"));
    EXPECT_EQ(fs::status(path()).permissions(), ownerOnly);

    // A file others could read already: restricted, then written, nothing lost.
    const std::string shared = dir.filePath("shared.ini").toStdString();
    std::ofstream(shared) << "[Other]\nkept=yes\n";
    // Sets the rights explicitly, since those of a newly created file depend on the umask.
    fs::permissions(shared, ownerOnly | fs::perms::group_read | fs::perms::others_read);
    // keepPrivate() is not called on this store: writeSecret() has to restrict the file by itself.
    auto other = SettingsStore::file(shared);
    ASSERT_TRUE(other->writeSecret("Database", "password", "pw"));
    EXPECT_EQ(fs::status(shared).permissions(), ownerOnly);
    auto back = SettingsStore::file(shared);
    EXPECT_EQ(back->readString("Database", "password", ""), "pw");
    EXPECT_EQ(back->readString("Other", "kept", ""), "yes");
}

TEST(ErrorLog, ShowsTheReportAndAppendsOneLine)
{
    VirtualClock clock;
    RecordingMessages messages;
    // Declared after the clock and the messages it is given, so it is destroyed before them.
    ScopedRuntime rt(clock, messages);
    QTemporaryDir dir;
    // Nothing in the test creates "sub", so the log can be read back only if the logging code
    // makes the folder.
    const std::string log = dir.filePath("sub/errors.log").toStdString();
    setErrorLogFile(log);
    LogError(7, "abc", "", 1, 2, 3, 4);
    LogError(8);
    // The log path is not held by any object of this test, so it is reset before dir removes the
    // folder it points into.
    setErrorLogFile("");
    const std::string text = "Tarvik logged error no 7     u=abc    V=    a=1  b=2  c=3  d=4  ";
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, text);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
    std::ifstream in(log);
    std::string line1, line2;
    std::getline(in, line1);
    std::getline(in, line2);
    // Searched for, not compared whole, because the line has other text before the three spaces.
    EXPECT_NE(line1.find("   " + text), std::string::npos);
    EXPECT_NE(line2.find("error no 8"), std::string::npos);
}

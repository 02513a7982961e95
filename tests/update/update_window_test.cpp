// The update window against a real FTP server on loopback: looking, downloading,
// cancelling, the server going away, the authenticity check and the start of the
// setup program.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "common/runtime.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "sim/sim_bus.h"
#include "tests/support/fake_frame.h"
#include "tests/update/ftp_fixture.h"
#include "update/release_signature.h"
#include "update/update_feature.h"
#include "update/update_window.h"

using namespace tarvik;
using namespace tarvik::test;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

const char* const Control =
    "[AppUpdate]\r\nnewversion=1,4,0,0\r\ndescription=Tarvik 1.4.0.0\r\nmsga=New DSP panel\r\n"
    "msgb=Faster loader\r\nmsgd=Read the history\r\nactionmsg=An update is available\r\n"
    "scripturl=http://ignored.example.org/\r\n";

}  // namespace

class UpdateWindowTest : public FtpFixture {
protected:
    UpdateWindowTest()
    {
        device.UsbErrorReport = false;
        places.programDataFolder = temp.filePath("data").toStdString();
        frame.TempFolder = temp.filePath("Temp").toStdString();
        QDir().mkpath(QString::fromStdString(frame.TempFolder));
        makeReleaseKeyPair(secret, pub);
        writeFile(temp.filePath("release.key"), QByteArray::fromStdString(secret));
        writeFile(temp.filePath("installed.conf"),
                  "[ftpupdate]\nlocalversion=1,3,0,6\nlocaldescription=Tarvik 1.3.0.6\n");
        writeFile(temp.filePath("installer.sh"),
                  QByteArray("#!/bin/sh\necho \"$PWD $@\" > \"") +
                      temp.filePath("launched.txt").toUtf8() + "\"\n");
        QFile::setPermissions(temp.filePath("installer.sh"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        clock.setMessageHook([this] {
            QCoreApplication::processEvents();
            if (hook) hook();
        });
    }

    void configure()
    {
        store->writeString("Update", "ftphost", "127.0.0.1");
        store->writeInt("Update", "ftpport", server.port());
        store->writeString("Update", "ftpuser", "tester");
        store->writeString("Update", "ftppassword", password);
        store->writeString("Update", "releasekey", pub);
        store->writeString("Update", "installer", temp.filePath("installer.sh").toStdString());
        store->writeString("Update", "installedrecord", temp.filePath("installed.conf").toStdString());
    }

    // A setup program on the server, signed with the test's release key.
    void putSignedSetup(const QByteArray& data)
    {
        put("tarviksetup.deb", data);
        std::string err;
        ASSERT_TRUE(signRelease((served() + "/tarviksetup.deb").toStdString(),
                                temp.filePath("release.key").toStdString(),
                                (served() + "/tarviksetup.deb.sig").toStdString(), err))
            << err;
    }

    QString localSetup() const { return QString::fromStdString(frame.TempFolder) + "/tarviksetup.deb"; }

    std::unique_ptr<TfrmUpdate> lookedUp()
    {
        auto w = std::make_unique<TfrmUpdate>(frame);
        w->RzBitBtn_LookClick();
        return w;
    }

    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> t;
        for (const auto& s : messages.shown()) t.push_back(s.text);
        return t;
    }

    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime runtime{clock, messages};
    SimBus bus{clock};
    DeviceLayer device{bus};
    TUsb usb{device};
    std::unique_ptr<SettingsStore> store = SettingsStore::file(temp.filePath("settings.ini").toStdString());
    PlatformPlaces places;
    FakeFrame frame{usb, *store, places};
    std::function<void()> hook;
    std::string secret, pub;
};

TEST_F(UpdateWindowTest, LookingFindsANewerReleaseAndOffersIt)
{
    startServer();
    configure();
    put("tarvik_update.inf", Control);
    TfrmUpdate w(frame);
    EXPECT_EQ(w.RzLabel_Installed->text(), "Tarvik 1.3.0.6");
    EXPECT_TRUE(w.RzBitBtn_GetUpdate->isHidden());
    EXPECT_EQ(w.RzLabel_LatestOn->text(), "Latest version on morvanta.example.org");
    bool lookingShown = false;
    hook = [&] { lookingShown = lookingShown || !w.RzLabel_Looking->isHidden(); };
    w.RzBitBtn_LookClick();

    EXPECT_TRUE(messages.shown().empty()) << messages.lastText();
    EXPECT_TRUE(lookingShown);
    EXPECT_TRUE(w.RzLabel_Looking->isHidden());
    EXPECT_EQ(w.RzLabel_Available->text(), "Tarvik 1.4.0.0");
    EXPECT_EQ(w.RzLabel_ActionMsg->text(), "An update is available");
    EXPECT_EQ(w.RzLabel_Report1->text(), "");
    EXPECT_EQ(w.RzLabel_Report2->text(), "New DSP panel\nFaster loader");
    EXPECT_EQ(w.RzLabel_Report3->text(), "Read the history");
    EXPECT_FALSE(w.RzBitBtn_GetUpdate->isHidden());
    EXPECT_TRUE(w.RzBitBtn_Look->isEnabled());
    // The local copy of the control file is gone again.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(w.localControlPath())));
}

TEST_F(UpdateWindowTest, ATextuallyOlderReleaseIsStillOfferedWithTheAlreadyHaveLines)
{
    startServer();
    configure();
    put("tarvik_update.inf", "[AppUpdate]\nnewversion=1,3,0,10\ndescription=Tarvik 1.3.0.10\n");
    auto w = lookedUp();
    EXPECT_EQ(w->RzLabel_Report1->text(),
              "You already have the latest version installed.\nBut the 'Get update' button is "
              "enabled for test purposes!!");
    EXPECT_FALSE(w->RzBitBtn_GetUpdate->isHidden());
}

TEST_F(UpdateWindowTest, LookingFailsWithTheProgramsWords)
{
    startServer();
    configure();
    {
        SCOPED_TRACE("no control file on the server");
        auto w = lookedUp();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(messages.lastText(), "Failed to find update control file\r\n(" +
                                           w->localControlPath() +
                                           ")\r\n\r\nYou need to run Tarvik as administrator.");
        EXPECT_TRUE(w->RzBitBtn_GetUpdate->isHidden());
        EXPECT_TRUE(w->RzLabel_Looking->isHidden());
        EXPECT_TRUE(w->RzBitBtn_Look->isEnabled());
    }
    messages.clear();
    {
        SCOPED_TRACE("no server");
        server.stop();
        auto w = lookedUp();
        EXPECT_EQ(shownTexts(), std::vector<std::string>{
                                    "Failed to connect to ftpupdate folder at morvanta.example.org"});
        EXPECT_TRUE(w->RzBitBtn_Look->isEnabled());
    }
}

TEST_F(UpdateWindowTest, SignedSetupProgramIsDownloadedCheckedAndStarted)
{
    startServer();
    configure();
    put("tarvik_update.inf", Control);
    QByteArray setup(54321, 's');
    putSignedSetup(setup);
    auto w = lookedUp();
    std::vector<QString> byteTexts;
    std::vector<int> bars;
    hook = [&] {
        if (byteTexts.empty() || byteTexts.back() != w->RzLabel_Bytes->text()) {
            byteTexts.push_back(w->RzLabel_Bytes->text());
            bars.push_back(w->RzProgressBar1->value());
        }
    };
    messages.answerNext(BtnYes);
    w->RzBitBtn_GetUpdateClick();

    ASSERT_EQ(messages.shown().size(), 1u) << messages.lastText();
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.lastText(), "tarviksetup.deb  update program loaded\r\nDo you wish to process "
                                   "with the update ? (TARVIK will terminate)");
    EXPECT_EQ(byteTexts.front(), "Connecting...");
    EXPECT_NE(std::find(byteTexts.begin(), byteTexts.end(), "54000 bytes of 54321 bytes"),
              byteTexts.end());
    EXPECT_EQ(*std::max_element(bars.begin(), bars.end()), 99);
    EXPECT_EQ(w->RzLabel_Report1->text(), "tarviksetup.deb  update program loaded into Temp folder");
    EXPECT_EQ(readFile(localSetup()), setup);
    // Started from the temporary folder with the downloaded file; the program ends.
    EXPECT_TRUE(w->setupStarted());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(temp.filePath("launched.txt")); }));
    EXPECT_TRUE(waitUntil([&] {
        return readFile(temp.filePath("launched.txt")).trimmed() ==
               (QString::fromStdString(frame.TempFolder) + " " + localSetup()).toUtf8();
    }));
}

TEST_F(UpdateWindowTest, SetupProgramFailingTheCheckIsDeletedAndNotStarted)
{
    startServer();
    configure();
    put("tarvik_update.inf", Control);
    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* why;
    };
    const Row rows[] = {
        {"unsigned", [&] { QFile::remove(served() + "/tarviksetup.deb.sig"); },
         "The update server holds no signature of the maker for tarviksetup.deb"},
        {"tampered", [&] { writeFile(served() + "/tarviksetup.deb", QByteArray(5000, 'T')); },
         "tarviksetup.deb is not what the maker signed"},
        {"another key",
         [&] {
             std::string s, p;
             makeReleaseKeyPair(s, p);
             store->writeString("Update", "releasekey", p);
         },
         "tarviksetup.deb is not what the maker signed"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        configure();
        putSignedSetup(QByteArray(5000, 'g'));
        r.arrange();
        QFile::remove(temp.filePath("launched.txt"));
        messages.clear();
        auto w = lookedUp();
        messages.answerNext(BtnYes);
        w->RzBitBtn_GetUpdateClick();
        ASSERT_EQ(messages.shown().size(), 2u);
        EXPECT_EQ(messages.shown()[1].icon, MsgIcon::Warning);
        EXPECT_EQ(messages.lastText().rfind(r.why, 0), 0u) << messages.lastText();
        EXPECT_NE(messages.lastText().find("The update program has been deleted and was not started."),
                  std::string::npos);
        EXPECT_FALSE(QFile::exists(localSetup()));
        EXPECT_FALSE(QFile::exists(localSetup() + ".sig"));
        EXPECT_FALSE(w->setupStarted());
        EXPECT_FALSE(w->RzBitBtn_GetUpdate->isHidden());
        EXPECT_TRUE(w->RzBitBtn_Look->isEnabled());
        EXPECT_FALSE(waitUntil([&] { return QFile::exists(temp.filePath("launched.txt")); }, 300));
    }
}

TEST_F(UpdateWindowTest, NoKeepsTheDownloadAndTheNextOneReplacesIt)
{
    startServer();
    configure();
    put("tarvik_update.inf", Control);
    putSignedSetup(QByteArray(3000, '1'));
    auto w = lookedUp();
    messages.answerNext(BtnNo);
    w->RzBitBtn_GetUpdateClick();
    EXPECT_EQ(readFile(localSetup()), QByteArray(3000, '1'));
    EXPECT_FALSE(w->RzBitBtn_GetUpdate->isHidden());
    EXPECT_TRUE(w->RzBitBtn_Look->isEnabled());
    EXPECT_EQ(w->RzLabel_ActionMsg->text(), "An update is available");

    putSignedSetup(QByteArray(999, '2'));
    std::vector<QString> byteTexts;
    hook = [&] { byteTexts.push_back(w->RzLabel_Bytes->text()); };
    messages.answerNext(BtnNo);
    w->RzBitBtn_GetUpdateClick();
    EXPECT_EQ(readFile(localSetup()), QByteArray(999, '2'));
    // Never a multiple of 1000: the byte count is never shown.
    for (const QString& t : byteTexts) EXPECT_FALSE(t.contains("bytes of")) << t.toStdString();
    EXPECT_FALSE(w->setupStarted());
}

TEST_F(UpdateWindowTest, CancelHalfWayAbortsTheDownload)
{
    startServer({"--throttle", "40000"});
    configure();
    put("tarvik_update.inf", Control);
    putSignedSetup(QByteArray(400000, 'c'));
    auto w = lookedUp();
    bool clicked = false;
    hook = [&] {
        if (!clicked && w->RzLabel_Bytes->text().contains("bytes of")) {
            clicked = true;
            EXPECT_FALSE(w->RzBitBtn_Cancel->isHidden());
            w->RzBitBtn_Cancel->click();
        }
    };
    w->RzBitBtn_GetUpdateClick();
    ASSERT_TRUE(clicked);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Information);
    EXPECT_EQ(messages.lastText(), "Download aborted.");
    EXPECT_EQ(w->RzLabel_Report1->text(), "Download cancelled");
    EXPECT_TRUE(w->RzProgressBar1->isHidden());
    EXPECT_TRUE(w->RzBitBtn_Cancel->isHidden());
    EXPECT_EQ(w->RzLabel_Bytes->text(), "");
    EXPECT_TRUE(w->RzBitBtn_Look->isEnabled());
    EXPECT_FALSE(QFile::exists(localSetup()));
}

TEST_F(UpdateWindowTest, ServerGoingAwayOrMissingSetupFailsTheDownload)
{
    startServer({"--throttle", "40000"});
    configure();
    put("tarvik_update.inf", Control);
    auto w = lookedUp();
    const std::string failed = "Failed to find Install/Update file\r\n(tarviksetup.deb)";
    {
        SCOPED_TRACE("no setup program on the server");
        w->RzBitBtn_GetUpdateClick();
        EXPECT_EQ(shownTexts(), std::vector<std::string>{failed});
        EXPECT_FALSE(QFile::exists(localSetup()));
    }
    messages.clear();
    {
        SCOPED_TRACE("the server goes away mid-transfer");
        putSignedSetup(QByteArray(400000, 'd'));
        bool killed = false;
        hook = [&] {
            if (!killed && w->RzLabel_Bytes->text().contains("bytes of")) {
                killed = true;
                server.stop();
            }
        };
        w->RzBitBtn_GetUpdateClick();
        ASSERT_TRUE(killed);
        EXPECT_EQ(shownTexts(), std::vector<std::string>{failed});
        EXPECT_FALSE(QFile::exists(localSetup()));
        EXPECT_TRUE(w->RzProgressBar1->isHidden());
        EXPECT_TRUE(w->RzBitBtn_Look->isEnabled());
    }
}

TEST_F(UpdateWindowTest, SetupProgramThatCannotStartIsReported)
{
    startServer();
    configure();
    store->writeString("Update", "installer", temp.filePath("no-such-installer").toStdString());
    put("tarvik_update.inf", Control);
    putSignedSetup(QByteArray(2000, 'x'));
    auto w = lookedUp();
    messages.answerNext(BtnYes);
    w->RzBitBtn_GetUpdateClick();
    EXPECT_EQ(messages.lastText(), "TarvikSetup failure to launch timeout.\r\nPress any key");
    EXPECT_FALSE(w->setupStarted());
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

TEST_F(UpdateWindowTest, MenuRunsTheWindow)
{
    bool windowSeen = false;
    QTimer::singleShot(0, [&] {
        TfrmUpdate* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* u = qobject_cast<TfrmUpdate*>(t); u && u->isVisible()) w = u;
        if (w) {
            windowSeen = w->windowTitle() == " Quelta / TARVIK internet updates";
            w->RzBitBtn_Exit->click();
        }
    });
    EXPECT_FALSE(runUpdateWindow(frame));
    EXPECT_TRUE(windowSeen);
}

TEST_F(UpdateWindowTest, CommandLineMakesChecksAndFetchesASignedRelease)
{
    startServer();
    configure();
    put("tarvik_update.inf", Control);
    const std::string settings = temp.filePath("settings.ini").toStdString();
    store->sync();
    auto cli = [](std::vector<std::string> args, std::string& out, std::string& err) {
        out.clear();
        err.clear();
        return runCli(args, out, err);
    };
    std::string out, err;
    // A key pair, a signed package, its check.
    const std::string key = temp.filePath("maker.key").toStdString();
    ASSERT_EQ(cli({"release", "keygen", "--secret", key}, out, err), 0) << err;
    const std::string makerPub = QString::fromStdString(out).trimmed().toStdString();
    EXPECT_EQ(cli({"release", "keygen", "--secret", key}, out, err), 1);  // never overwritten
    EXPECT_EQ(QFile::permissions(QString::fromStdString(key)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
    put("tarviksetup.deb", QByteArray(4321, 'p'));
    const std::string pkg = (served() + "/tarviksetup.deb").toStdString();
    ASSERT_EQ(cli({"release", "sign", pkg, "--key", key}, out, err), 0) << err;
    EXPECT_EQ(cli({"release", "verify", pkg, "--public-key", makerPub}, out, err), 0) << err;
    EXPECT_EQ(cli({"release", "verify", pkg, "--public-key", pub}, out, err), 1);
    EXPECT_EQ(err, pkg + ": signature does not match: not what the maker signed\n");

    // What the window would show, and the fetch with its check.
    ASSERT_EQ(cli({"update", "check", "--settings", settings}, out, err), 0) << err;
    EXPECT_EQ(out,
              "Version currently installed: Tarvik 1.3.0.6 (1,3,0,6)\n"
              "Latest version on morvanta.example.org: Tarvik 1.4.0.0 (1,4,0,0)\n"
              "An update is available\nNew DSP panel\nFaster loader\nRead the history\n"
              "update offered\n");
    const std::string to = temp.filePath("fetched").toStdString();
    EXPECT_EQ(cli({"update", "get", "--settings", settings, "--to", to}, out, err), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(to) + "/tarviksetup.deb"));
    store->writeString("Update", "releasekey", makerPub);
    store->sync();
    ASSERT_EQ(cli({"update", "get", "--settings", settings, "--to", to}, out, err), 0) << err;
    EXPECT_EQ(readFile(QString::fromStdString(to) + "/tarviksetup.deb"), QByteArray(4321, 'p'));
}

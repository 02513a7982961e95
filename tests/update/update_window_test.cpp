// The update window against a real FTP server on loopback: looking, downloading,
// cancelling, the server going away, the signed release and the check of the setup
// program against it, the limits on what a server may send, and the start of the
// setup program.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <csignal>

#include "app/cli.h"
#include "common/runtime.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "sim/sim_bus.h"
#include "tests/support/controls.h"
#include "tests/support/fake_frame.h"
#include "tests/update/ftp_fixture.h"
#include "update/release_signature.h"
#include "update/update_feature.h"
#include "update/update_window.h"

using namespace tarvik;
using namespace tarvik::test;

namespace {

// A file that cannot be opened gives an empty array, just like an empty file. Comparisons with
// expected content then fail with a readable difference, but an empty result does not prove that
// the file exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion is fatal for this helper alone: it records the failure and returns, while the
// calling test goes on. The file is closed, and so flushed, when f goes out of scope, so a server
// or child process can read it right after the call.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Newer than the installed 1,3,0,6 that the fixture records. The tests find msga and msgb joined
// by a line break in report2Label, msgd in report3Label and actionmsg in actionMsgLabel.
const char* const Control =
    "[AppUpdate]\r\nnewversion=1,4,0,0\r\ndescription=Tarvik 1.4.0.0\r\nmsga=New DSP panel\r\n"
    "msgb=Faster loader\r\nmsgd=Read the history\r\nactionmsg=An update is available\r\n"
    "scripturl=http://ignored.example.org/\r\n";

// The window's controls, by their names.
QLabel* label(const QObject& w, const char* name) { return control<QLabel>(w, name); }
// As with label, the name is the widget's object name in the window, so renaming a control there
// breaks the tests that look it up.
QPushButton* button(const QObject& w, const char* name) { return control<QPushButton>(w, name); }

}  // namespace

// Holds one simulated program around the window: settings, folders, keys and message boxes live
// under the test's own temporary folder or in memory. A typical test starts the server, calls
// configure, puts a control file and a signed release in the served folder, opens a window and
// clicks. Looking and downloading run inside the click, so whatever must happen during them, a
// cancel or a stopped server, goes into hook, and answers to questions are queued beforehand.
class UpdateWindowTest : public FtpFixture {
protected:
    UpdateWindowTest()
    {
        device.UsbErrorReport = false;
        places.programDataFolder = temp.filePath("data").toStdString();
        // Downloads land in a Temp folder inside the test's own one, so tempHoldsNoSetup sees this
        // test's files and not those of other programs.
        frame.Shared.setTempFolder(temp.filePath("Temp").toStdString());
        QDir().mkpath(QString::fromStdString(frame.Shared.tempFolder()));
        // The two halves go different ways: the secret one into release.key, with which putRelease
        // signs, the public one into the settings through configure. A test breaks the match by
        // changing just one side.
        makeReleaseKeyPair(secret, pub);
        writeFile(temp.filePath("release.key"), QByteArray::fromStdString(secret));
        // The version that the releases are measured against: 1,4,0,0 and 1,3,0,10 are newer than
        // 1,3,0,6, and 1,2,0,9 is older.
        writeFile(temp.filePath("installed.conf"),
                  "[ftpupdate]\nlocalversion=1,3,0,6\nlocaldescription=Tarvik 1.3.0.6\n");
        // The script leaves a trace of its start: its working folder, a space, then its arguments,
        // written to launched.txt. A test can thus check both where it was started and which file
        // it was given.
        writeFile(temp.filePath("installer.sh"),
                  QByteArray("#!/bin/sh\necho \"$PWD $@\" > \"") +
                      temp.filePath("launched.txt").toUtf8() + "\"\n");
        // A file written through QFile has no execute permission by default, and without it the
        // script could not be started as a program.
        QFile::setPermissions(temp.filePath("installer.sh"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Pending events are handled first and the test's hook runs after them, so the hook sees
        // the labels as the window has just set them. The window waits through this clock, which
        // is what lets a test act in the middle of a click that has not returned yet.
        clock.setMessageHook([this] {
            QCoreApplication::processEvents();
            if (hook) hook();
        });
    }

    // Call it after startServer, because the port is read from the running server. The tables of
    // cases call it again before each row to undo a changed key; it does not touch remotesetup,
    // localsetup, remotecontrol or setupmaxmb, so a test that changes those resets them itself
    // where later steps need it.
    void configure()
    {
        store->writeString("Update", "ftphost", "127.0.0.1");
        store->writeInt("Update", "ftpport", server.port());
        store->writeString("Update", "ftpuser", "tester");
        store->writeString("Update", "ftppassword", password);
        store->writeString("Update", "releasekey", pub);
        store->writeString("Update", "installer", temp.filePath("installer.sh").toStdString());
        store->writeString("Update", "installedrecord", temp.filePath("installed.conf").toStdString());
        // The test server has no TLS.
        store->writeString("Update", "ftptls", "try");
    }

    // A setup program on the server with its manifest, signed with the test's release key.
    void putRelease(const QByteArray& data, const char* version = "1,4,0,0")
    {
        // The setup program must be in the served folder before the manifest is made, since the
        // manifest is made from that file. Replacing the file afterwards leaves the old manifest
        // and signature standing, which is how the tests build a mismatch.
        put("tarviksetup.deb", data);
        std::string err;
        ASSERT_TRUE(makeReleaseManifest((served() + "/tarviksetup.deb").toStdString(), version,
                                        temp.filePath("release.key").toStdString(),
                                        (served() + "/tarviksetup.deb.manifest").toStdString(), err))
            << err;
    }

    // Nothing of a setup program in the temporary folder: no file, no part.
    bool tempHoldsNoSetup() const
    {
        // The pattern also catches names with something after the setup program's own, such as an
        // unfinished part ending in .part.
        return QDir(QString::fromStdString(frame.Shared.tempFolder())).entryList({"tarviksetup*"}, QDir::Files).isEmpty();
    }

    QString localSetup() const { return QString::fromStdString(frame.Shared.tempFolder()) + "/tarviksetup.deb"; }

    // The look is over when this returns, whether it succeeded or not: labels and buttons have
    // their final state, and a failure is found in messages. A hook already set runs during it, so
    // tests that watch only the download set theirs afterwards.
    std::unique_ptr<TfrmUpdate> lookedUp()
    {
        auto w = std::make_unique<TfrmUpdate>(frame);
        click(*w, "lookButton");
        return w;
    }

    // Comparing the whole list with an expected one checks the number of boxes, their order and
    // their words in one step.
    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> t;
        for (const auto& s : messages.shown()) t.push_back(s.text);
        return t;
    }

    // The order of these members matters: each is built after the ones it is given, and destroyed
    // before them. The runtime takes the clock and the messages, the bus the clock, the device
    // layer the bus, the USB session the device layer, and the frame comes after the session, the
    // store and the places.
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime runtime{clock, messages};
    SimBus bus{clock};
    DeviceLayer device{bus};
    TUsb usb{device};
    // The path can be used here because temp belongs to the base class, which is fully built
    // before the members of this class.
    std::unique_ptr<SettingsStore> store = SettingsStore::file(temp.filePath("settings.ini").toStdString());
    PlatformPlaces places;
    FakeFrame frame{usb, *store, places};
    // Empty until a test sets it; the clock's message hook checks for that before calling. It
    // often refers to local variables of the test body, so it is meant for the clicks made while
    // those exist.
    std::function<void()> hook;
    std::string secret, pub;
};

TEST_F(UpdateWindowTest, LookingFindsANewerReleaseAndOffersIt)
{
    startServer();
    configure();
    put("tarvik_update.inf", Control);
    putRelease(QByteArray(54321, 's'));
    TfrmUpdate w(frame);
    EXPECT_EQ(label(w, "installedLabel")->text(), "Tarvik 1.3.0.6");
    // The tests ask isHidden and not isVisible because the window itself is not shown here. A
    // child of a window that is not shown is not visible in any case, while isHidden tells what
    // the window decided for that control.
    EXPECT_TRUE(button(w, "getUpdateButton")->isHidden());
    // The host named in the labels and messages is not the ftphost setting that configure writes,
    // so a test must not expect the loopback address here.
    EXPECT_EQ(label(w, "latestOnLabel")->text(), "Latest version on morvanta.example.org");
    bool lookingShown = false;
    // The label is up only while the look runs and is gone when click returns. The flag keeps a
    // single sighting, however many more times the hook is called.
    hook = [&] { lookingShown = lookingShown || !label(w, "lookingLabel")->isHidden(); };
    click(w, "lookButton");

    EXPECT_TRUE(messages.shown().empty()) << messages.lastText();
    EXPECT_TRUE(lookingShown);
    EXPECT_TRUE(label(w, "lookingLabel")->isHidden());
    EXPECT_EQ(label(w, "availableLabel")->text(), "Tarvik 1.4.0.0");
    EXPECT_EQ(label(w, "actionMsgLabel")->text(), "An update is available");
    EXPECT_EQ(label(w, "report1Label")->text(), "");
    EXPECT_EQ(label(w, "report2Label")->text(), "New DSP panel\nFaster loader");
    EXPECT_EQ(label(w, "report3Label")->text(), "Read the history");
    EXPECT_EQ(label(w, "releaseLabel")->text(), "Signed release 1,4,0,0: tarviksetup.deb, 54321 bytes");
    // Clear FTP is allowed in these tests: the window says what that costs.
    EXPECT_EQ(label(w, "warningLabel")->text().toStdString(),
              "The update server was reached without TLS (Update/ftptls=try): the password and the files crossed "
              "the network unprotected.");
    EXPECT_FALSE(button(w, "getUpdateButton")->isHidden());
    EXPECT_TRUE(button(w, "lookButton")->isEnabled());
    // No copy of the control file is kept.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(w.localControlPath())));
}

// The server's texts are shown as text: markup in them is not rendered.
TEST_F(UpdateWindowTest, ControlFileTextsAreShownAsPlainText)
{
    startServer();
    configure();
    put("tarvik_update.inf",
        "[AppUpdate]\nnewversion=1,4,0,0\ndescription=<b>Tarvik</b> 1.4\nmsga=<a href='http://x.example/'>click</a>\n"
        "msgd=<img src='http://x.example/p.png'>\nactionmsg=<h1>Now</h1>\n");
    putRelease(QByteArray(100, 'p'));
    auto w = lookedUp();
    // By default a QLabel guesses from the text whether it is rich text, so tags from the server
    // would be rendered. The format is checked on every label that can show such text, and the
    // texts below must still hold their tags unchanged.
    for (const char* name : {"installedLabel", "availableLabel", "actionMsgLabel", "report1Label",
                             "report2Label", "report3Label", "releaseLabel", "warningLabel"})
        EXPECT_EQ(label(*w, name)->textFormat(), Qt::PlainText) << name;
    EXPECT_EQ(label(*w, "availableLabel")->text(), "<b>Tarvik</b> 1.4");
    EXPECT_EQ(label(*w, "report2Label")->text(), "<a href='http://x.example/'>click</a>");
    EXPECT_EQ(label(*w, "actionMsgLabel")->text(), "<h1>Now</h1>");
}

// Two comparisons meet in this case. As text, 1,3,0,10 sorts before 1,3,0,6, because the character
// 1 comes before 6, and the window says the latest version is already there. As numbers, 10 is
// more than 6, so the warning about an older release must stay away.
TEST_F(UpdateWindowTest, ATextuallyOlderReleaseIsStillOfferedWithTheAlreadyHaveLines)
{
    startServer();
    configure();
    put("tarvik_update.inf", "[AppUpdate]\nnewversion=1,3,0,10\ndescription=Tarvik 1.3.0.10\n");
    putRelease(QByteArray(100, 'p'), "1,3,0,10");
    auto w = lookedUp();
    EXPECT_EQ(label(*w, "report1Label")->text(),
              "You already have the latest version installed.\nBut the 'Get update' button is "
              "enabled for test purposes!!");
    EXPECT_FALSE(button(*w, "getUpdateButton")->isHidden());
    // 10 after 6 is newer as a number: no warning of an older release.
    EXPECT_FALSE(label(*w, "warningLabel")->text().contains("older"));
}

// The version shown and compared is the signed one; a release older than the installed
// program is still offered for tests, and said to be older, there and in the question.
TEST_F(UpdateWindowTest, TheSignedVersionCountsAndAnOlderReleaseIsSaidToBeOlder)
{
    startServer();
    configure();
    put("tarvik_update.inf", "[AppUpdate]\nnewversion=9,9,9,9\ndescription=Tarvik 9\n");
    putRelease(QByteArray(3000, 'o'), "1,2,0,9");
    auto w = lookedUp();
    // The control file claims 9,9,9,9 and the manifest 1,2,0,9. The label leads with the signed
    // number and mentions the other one because they differ; when both agree, as in the first
    // test, the bracket is missing.
    EXPECT_EQ(label(*w, "releaseLabel")->text(),
              "Signed release 1,2,0,9: tarviksetup.deb, 3000 bytes (the control file names 9,9,9,9)");
    EXPECT_EQ(label(*w, "report1Label")->text(),
              "You already have the latest version installed.\nBut the 'Get update' button is "
              "enabled for test purposes!!");
    const std::string older = "The release on the server (1,2,0,9) is older than the installed version (1,3,0,6): "
                              "installing it goes back to an older program.";
    // Only the start is compared, since the same label also carries the notice about the
    // connection without TLS after this sentence.
    EXPECT_TRUE(label(*w, "warningLabel")->text().startsWith(QString::fromStdString(older)));
    ASSERT_FALSE(button(*w, "getUpdateButton")->isHidden());
    // Answers are queued before the click: the question is asked and answered while click is still
    // running, so there is no later moment to give one.
    messages.answerNext(BtnNo);
    click(*w, "getUpdateButton");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText(), older + "\r\n\r\ntarviksetup.deb  update program loaded\r\nDo you wish to "
                                           "process with the update ? (TARVIK will terminate)");
}

TEST_F(UpdateWindowTest, LookingFailsWithTheProgramsWords)
{
    // The server sends the file named here without end. It does not matter to the cases before the
    // one that sets remotecontrol to it.
    startServer({"--endless", "endless.inf"});
    configure();
    {
        SCOPED_TRACE("no control file on the server");
        auto w = lookedUp();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(messages.lastText(), "Failed to find update control file\r\n(" +
                                           w->localControlPath() +
                                           ")\r\n\r\nYou need to run Tarvik as administrator.");
        EXPECT_TRUE(button(*w, "getUpdateButton")->isHidden());
        EXPECT_TRUE(label(*w, "lookingLabel")->isHidden());
        EXPECT_TRUE(button(*w, "lookButton")->isEnabled());
    }
    // A control file that is none is not "no update": it is said to be unreadable.
    putRelease(QByteArray(100, 'p'), "9,9,9,9");
    // The release put just above is well signed and far newer than the installed one. A hidden
    // update button in these cases therefore comes from the unreadable control file and not from a
    // lack of something to offer.
    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* why;
    };
    // The binary row passes its length, 10, because the data holds zero bytes at which a plain C
    // string would end. Its literal is split after the first byte, as the E would otherwise be
    // read as one more hex digit. The padded row has 300 * 1024 = 307200 bytes of filler, more
    // than the limit of 262144.
    const Row rows[] = {
        {"binary", [&] { put("tarvik_update.inf", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10)); },
         "it holds bytes that are not text"},
        {"padded past the limit",
         [&] { put("tarvik_update.inf", "[AppUpdate]\nnewversion=9,9,9,9\n" + QByteArray(300 * 1024, ';')); },
         "it is larger than 262144 bytes"},
        {"without end",
         [&] {
             // This setting is not put back, so the row has to stay last among those that read
             // tarvik_update.inf.
             store->writeString("Update", "remotecontrol", "endless.inf");
             put("endless.inf", "x");
         },
         "it is larger than 262144 bytes"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        messages.clear();
        r.arrange();
        auto w = lookedUp();
        // The name is turned into a std::string so that the characters are compared and not two
        // pointers.
        const std::string file = r.name == std::string("without end") ? "endless.inf" : "tarvik_update.inf";
        EXPECT_EQ(shownTexts(), std::vector<std::string>{"The update control file " + file +
                                                         " on morvanta.example.org could not be read: " + r.why +
                                                         "."});
        EXPECT_EQ(label(*w, "report1Label")->text(), "");
        EXPECT_TRUE(button(*w, "getUpdateButton")->isHidden());
        EXPECT_TRUE(button(*w, "lookButton")->isEnabled());
    }
    messages.clear();
    {
        SCOPED_TRACE("no server");
        // The server is not started again in this test, so the case without one comes after all
        // the cases that need it.
        server.stop();
        auto w = lookedUp();
        // The second line names the cause.
        ASSERT_EQ(shownTexts().size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix. The message goes on with the port, which the expected text leaves open.
        EXPECT_EQ(shownTexts()[0].rfind("Failed to connect to ftpupdate folder at morvanta.example.org\r\n"
                                        "The connection was refused: nothing answers at 127.0.0.1 on port ",
                                        0),
                  0u)
            << shownTexts()[0];
        EXPECT_TRUE(button(*w, "lookButton")->isEnabled());
    }
}

// TLS is required unless the settings allow clear FTP for a server without it.
TEST_F(UpdateWindowTest, ClearFtpOnlyWhenTheSettingsAllowIt)
{
    startServer();
    configure();
    put("tarvik_update.inf", Control);
    putRelease(QByteArray(100, 'p'));
    // Overrides the value configure has just written. The release on the server is complete and
    // signed, so the missing offer below is due to the refused connection alone.
    store->writeString("Update", "ftptls", "require");
    {
        auto w = lookedUp();
        EXPECT_EQ(shownTexts(),
                  std::vector<std::string>{"Failed to connect to ftpupdate folder at morvanta.example.org\r\n"
                                           "TLS: the server offers no secure connection, and one is required."});
        EXPECT_TRUE(button(*w, "getUpdateButton")->isHidden());
        EXPECT_EQ(label(*w, "warningLabel")->text(), "");
    }
    messages.clear();
    // "require" is what a user who never set it has.
    EXPECT_EQ(readUpdateSettings(*SettingsStore::file(temp.filePath("fresh.ini").toStdString())).tls, "require");
    store->writeString("Update", "ftptls", "try");
    {
        // The window is created after the setting was changed, and its warning is checked before
        // the click. The look then replaces the general notice with one saying that this
        // connection really was made without TLS.
        TfrmUpdate w(frame);
        // Said while the setting allows it, before anything was fetched.
        EXPECT_TRUE(label(w, "warningLabel")->text().startsWith("Clear FTP is allowed (Update/ftptls=try)"));
        click(w, "lookButton");
        EXPECT_TRUE(messages.shown().empty()) << messages.lastText();
        EXPECT_FALSE(button(w, "getUpdateButton")->isHidden());
        EXPECT_TRUE(label(w, "warningLabel")->text().startsWith("The update server was reached without TLS"));
    }
}

TEST_F(UpdateWindowTest, SignedSetupProgramIsDownloadedCheckedAndStarted)
{
    startServer();
    configure();
    put("tarvik_update.inf", Control);
    QByteArray setup(54321, 's');
    putRelease(setup);
    auto w = lookedUp();
    std::vector<QString> byteTexts;
    std::vector<int> bars;
    // Notes a line only when the byte text has changed, together with the bar's value at that
    // moment. The two lists stay in step and do not grow with every pass of the event loop.
    hook = [&] {
        if (byteTexts.empty() || byteTexts.back() != label(*w, "bytesLabel")->text()) {
            byteTexts.push_back(label(*w, "bytesLabel")->text());
            bars.push_back(control<QProgressBar>(*w, "progressBar")->value());
        }
    };
    messages.answerNext(BtnYes);
    click(*w, "getUpdateButton");

    ASSERT_EQ(messages.shown().size(), 1u) << messages.lastText();
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.lastText(), "tarviksetup.deb  update program loaded\r\nDo you wish to process "
                                   "with the update ? (TARVIK will terminate)");
    EXPECT_EQ(byteTexts.front(), "Connecting...");
    // Counts are seen at multiples of 1000, so the last one for 54321 bytes is 54000 and the full
    // size does not appear as a count.
    EXPECT_NE(std::find(byteTexts.begin(), byteTexts.end(), "54000 bytes of 54321 bytes"),
              byteTexts.end());
    // The bar is sampled when the text changes, last at 54000 of 54321 bytes: 54000 * 100 / 54321
    // is 99.4, cut to 99.
    EXPECT_EQ(*std::max_element(bars.begin(), bars.end()), 99);
    EXPECT_EQ(label(*w, "report1Label")->text(), "tarviksetup.deb  update program loaded into Temp folder");
    EXPECT_EQ(readFile(localSetup()), setup);
    // Started from the temporary folder with the downloaded file; the program ends.
    EXPECT_TRUE(w->setupStarted());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The script runs in its own process and may write after click has returned. The shell creates
    // launched.txt before echo fills it, so the test waits for the file first and then,
    // separately, for the right content.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(temp.filePath("launched.txt")); }));
    EXPECT_TRUE(waitUntil([&] {
        return readFile(temp.filePath("launched.txt")).trimmed() ==
               (QString::fromStdString(frame.Shared.tempFolder()) + " " + localSetup()).toUtf8();
    }));
}

// A release without a good signature of the maker is never offered: there would be
// nothing to start.
TEST_F(UpdateWindowTest, AReleaseWithoutTheMakersSignatureIsNotOffered)
{
    // Just the signature of endless.deb is sent without end; its setup program and manifest are
    // ordinary files, so that row fails at the signature and nowhere else.
    startServer({"--endless", "endless.deb.manifest.sig"});
    configure();
    put("tarvik_update.inf", Control);
    const QString manifest = served() + "/tarviksetup.deb.manifest";
    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* why;
    };
    // Each arrange starts from a complete, well signed release and spoils one thing, so the reason
    // in the label can be traced to that one change.
    const Row rows[] = {
        {"no manifest", [&] { QFile::remove(manifest); },
         "the update server holds no signed release manifest (tarviksetup.deb.manifest)"},
        {"manifest without a signature", [&] { QFile::remove(manifest + ".sig"); },
         "its release manifest is not signed (no tarviksetup.deb.manifest.sig)"},
        {"signed with another key",
         [&] {
             // The release on the server stays as it was; what changes is the public key the
             // window trusts. The configure call at the start of the next row puts the right one
             // back.
             std::string s, p;
             makeReleaseKeyPair(s, p);
             store->writeString("Update", "releasekey", p);
         },
         "its release manifest is not what the maker signed: it was changed or made by someone else"},
        {"manifest changed after signing",
         [&] {
             // The manifest is rewritten but its signature file is left alone, so it still belongs
             // to the text with 1,4,0,0.
             QByteArray m = readFile(manifest);
             m.replace("version=1,4,0,0", "version=1,5,0,0");
             writeFile(manifest, m);
         },
         "its release manifest is not what the maker signed: it was changed or made by someone else"},
        {"a signature without end",
         [&] {
             // The server sends this release's signature for ever.
             store->writeString("Update", "remotesetup", "endless.deb");
             // This release is signed with the right key and its files are made in the same order
             // as in putRelease. The assertion below leaves just this lambda when it fails; the
             // row itself goes on.
             put("endless.deb", QByteArray(100, 'e'));
             std::string err;
             ASSERT_TRUE(makeReleaseManifest((served() + "/endless.deb").toStdString(), "1,4,0,0",
                                             temp.filePath("release.key").toStdString(),
                                             (served() + "/endless.deb.manifest").toStdString(), err));
         },
         "its release manifest carries no signature of 64 bytes"},
        {"larger than the setting allows", [&] { store->writeInt("Update", "setupmaxmb", 1); },
         "its setup program is larger (2097152 bytes) than the 1 MiB the setting Update/setupmaxmb allows"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        configure();
        // Undoes what a row may have left behind: the size limit, the name of the setup program
        // and, through putRelease, a removed or altered manifest and signature. The release has 2
        // << 20 = 2097152 bytes, well within 512 MiB but over the 1 MiB of the last row.
        store->writeInt("Update", "setupmaxmb", 512);
        store->writeString("Update", "remotesetup", "tarviksetup.deb");
        putRelease(QByteArray(2 << 20, 'g'));
        r.arrange();
        messages.clear();
        auto w = lookedUp();
        // A release that cannot be installed is told in a label and not in a message box, unlike a
        // look that fails.
        EXPECT_TRUE(messages.shown().empty()) << messages.lastText();
        EXPECT_EQ(label(*w, "releaseLabel")->text().toStdString(),
                  std::string("No signed release on the server: ") + r.why + ". It cannot be installed.");
        EXPECT_TRUE(button(*w, "getUpdateButton")->isHidden());
        // The control file's texts are still shown.
        EXPECT_EQ(label(*w, "availableLabel")->text(), "Tarvik 1.4.0.0");
        EXPECT_TRUE(tempHoldsNoSetup());
    }
}

// A setup program that is not the signed release's is deleted before anything is
// asked: nothing unchecked ever stands in the temporary folder, under any name.
TEST_F(UpdateWindowTest, ASetupProgramNotMatchingTheSignedReleaseIsDeletedBeforeAnyQuestion)
{
    startServer({"--endless", "endless.deb"});
    configure();
    put("tarvik_update.inf", Control);
    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* why;
    };
    // The first row keeps the size at 5000 bytes and changes the content, so the length cannot
    // give it away and the SHA-256 has to. The second differs in size, 6000 against 5000, and is
    // reported by size.
    const Row rows[] = {
        {"changed after signing, same size", [&] { put("tarviksetup.deb", QByteArray(5000, 'T')); },
         "tarviksetup.deb is not the file of the signed release: its SHA-256 differs"},
        {"longer than signed", [&] { put("tarviksetup.deb", QByteArray(6000, 'g')); },
         "tarviksetup.deb on the server has 6000 bytes, the signed release 5000"},
        {"sent without end",
         [&] {
             // The server says the signed size, then sends for ever.
             store->writeString("Update", "remotesetup", "endless.deb");
             // Keeps the local file under a name that starts with tarviksetup. Otherwise
             // tempHoldsNoSetup, which looks for that pattern, could miss a file left over from
             // endless.deb.
             store->writeString("Update", "localsetup", "tarviksetup.deb");
             put("endless.deb", QByteArray(5000, 'g'));
             std::string err;
             ASSERT_TRUE(makeReleaseManifest((served() + "/endless.deb").toStdString(), "1,4,0,0",
                                             temp.filePath("release.key").toStdString(),
                                             (served() + "/endless.deb.manifest").toStdString(), err));
         },
         "endless.deb is larger than the 5000 bytes of the signed release"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        configure();
        store->writeString("Update", "remotesetup", "tarviksetup.deb");
        putRelease(QByteArray(5000, 'g'));
        r.arrange();
        // A trace left by an earlier start must not be taken for one made by this row.
        QFile::remove(temp.filePath("launched.txt"));
        messages.clear();
        auto w = lookedUp();
        // The offer rests on the signed manifest, which is intact in these rows. That the setup
        // program differs comes to light only with the download.
        ASSERT_FALSE(button(*w, "getUpdateButton")->isHidden());
        click(*w, "getUpdateButton");
        // One warning, no question.
        ASSERT_EQ(messages.shown().size(), 1u) << messages.lastText();
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(messages.lastText(), std::string("The update program does not match the maker's signed release: ") +
                                           r.why + ".\r\nThe update program has been deleted and was not started.");
        EXPECT_NE(label(*w, "report1Label")->text(), "tarviksetup.deb  update program loaded into Temp folder");
        EXPECT_TRUE(tempHoldsNoSetup());
        EXPECT_FALSE(w->setupStarted());
        EXPECT_FALSE(button(*w, "getUpdateButton")->isHidden());
        EXPECT_TRUE(button(*w, "lookButton")->isEnabled());
        // A wrongly started script would write its file a little later, so the test gives it a
        // moment. A condition that stays false uses up the whole wait, hence the short limit of
        // 300.
        EXPECT_FALSE(waitUntil([&] { return QFile::exists(temp.filePath("launched.txt")); }, 300));
    }
}

TEST_F(UpdateWindowTest, NoKeepsTheDownloadAndTheNextOneReplacesIt)
{
    startServer();
    configure();
    put("tarvik_update.inf", Control);
    putRelease(QByteArray(3000, '1'));
    auto w = lookedUp();
    messages.answerNext(BtnNo);
    click(*w, "getUpdateButton");
    EXPECT_EQ(readFile(localSetup()), QByteArray(3000, '1'));
    EXPECT_FALSE(button(*w, "getUpdateButton")->isHidden());
    EXPECT_TRUE(button(*w, "lookButton")->isEnabled());
    EXPECT_EQ(label(*w, "actionMsgLabel")->text(), "An update is available");

    // The new release has its own manifest for 999 bytes, so the window looks again before
    // downloading. The second file is shorter than the first: leftovers of the 3000 bytes would
    // show in the comparison.
    putRelease(QByteArray(999, '2'));
    click(*w, "lookButton");
    std::vector<QString> byteTexts;
    hook = [&] { byteTexts.push_back(label(*w, "bytesLabel")->text()); };
    messages.answerNext(BtnNo);
    click(*w, "getUpdateButton");
    EXPECT_EQ(readFile(localSetup()), QByteArray(999, '2'));
    // Never a multiple of 1000: the byte count is never shown.
    for (const QString& t : byteTexts) EXPECT_FALSE(t.contains("bytes of")) << t.toStdString();
    EXPECT_FALSE(w->setupStarted());
}

TEST_F(UpdateWindowTest, CancelHalfWayAbortsTheDownload)
{
    // The server is slowed down so that a good part of the 400000 bytes is still to come when the
    // hook clicks.
    startServer({"--throttle", "40000"});
    configure();
    put("tarvik_update.inf", Control);
    putRelease(QByteArray(400000, 'c'));
    auto w = lookedUp();
    bool clicked = false;
    hook = [&] {
        // The text contains "bytes of" only after data has arrived, so the click hits a running
        // transfer and not the connecting phase. The flag is set before the click because handling
        // it can let events run and call this hook again.
        if (!clicked && label(*w, "bytesLabel")->text().contains("bytes of")) {
            clicked = true;
            EXPECT_FALSE(button(*w, "cancelButton")->isHidden());
            EXPECT_TRUE(button(*w, "cancelButton")->isEnabled());
            click(*w, "cancelButton");
        }
    };
    click(*w, "getUpdateButton");
    // Without this the test could pass on a download that ended before the hook found its moment.
    ASSERT_TRUE(clicked);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Information);
    EXPECT_EQ(messages.lastText(), "Download aborted.");
    EXPECT_EQ(label(*w, "report1Label")->text(), "Download cancelled");
    EXPECT_TRUE(control<QProgressBar>(*w, "progressBar")->isHidden());
    EXPECT_TRUE(button(*w, "cancelButton")->isHidden());
    EXPECT_EQ(label(*w, "bytesLabel")->text(), "");
    EXPECT_TRUE(button(*w, "lookButton")->isEnabled());
    EXPECT_TRUE(tempHoldsNoSetup());
}

// Once the transfer has ended, "Cancel download" cancels nothing: a click then is not
// answered with "Download aborted." followed by the update's question.
TEST_F(UpdateWindowTest, CancelIsOfferedOnlyWhileATransferRuns)
{
    startServer();
    configure();
    put("tarvik_update.inf", Control);
    putRelease(QByteArray(5000, 'e'));
    auto w = lookedUp();
    bool clicked = false;
    hook = [&] {
        // The whole file has come: the next moment the window lets events run, the user
        // clicks.
        if (!clicked && label(*w, "bytesLabel")->text() == "5000 bytes of 5000 bytes") {
            clicked = true;
            click(*w, "cancelButton");
        }
    };
    // Queued for the case that the click comes too late: the question is then asked and needs an
    // answer. If the download is cancelled, it stays unused.
    messages.answerNext(BtnNo);
    click(*w, "getUpdateButton");
    ASSERT_TRUE(clicked);
    const std::vector<std::string> said = shownTexts();
    const bool aborted = std::find(said.begin(), said.end(), "Download aborted.") != said.end();
    const bool asked = std::any_of(said.begin(), said.end(),
                                   [](const std::string& t) { return t.find("update program loaded") != t.npos; });
    // Either the click came too late to cancel anything, or it cancelled: never both.
    EXPECT_NE(aborted, asked) << said.size();
    // Both outcomes are allowed, but each must be complete: a cancelled download says so and
    // leaves no file, a finished one leaves all 5000 bytes.
    if (aborted) {
        EXPECT_EQ(label(*w, "report1Label")->text(), "Download cancelled");
        EXPECT_TRUE(tempHoldsNoSetup());
    } else {
        EXPECT_EQ(readFile(localSetup()), QByteArray(5000, 'e'));
    }
    EXPECT_FALSE(button(*w, "cancelButton")->isEnabled());
}

TEST_F(UpdateWindowTest, ServerGoingAwayOrMissingSetupFailsTheDownload)
{
    startServer({"--throttle", "40000"});
    configure();
    put("tarvik_update.inf", Control);
    putRelease(QByteArray(400000, 'd'));
    auto w = lookedUp();
    const std::string failed = "Failed to find Install/Update file\r\n(tarviksetup.deb)";
    {
        SCOPED_TRACE("no setup program on the server");
        // Removed after the look, so the window still offers a release whose manifest it has seen.
        // The file is missing only when the download asks for it.
        QFile::remove(served() + "/tarviksetup.deb");
        click(*w, "getUpdateButton");
        EXPECT_EQ(shownTexts(), std::vector<std::string>{failed});
        EXPECT_TRUE(tempHoldsNoSetup());
    }
    messages.clear();
    {
        SCOPED_TRACE("the server goes away mid-transfer");
        // Same size and content as the release already looked up, so the manifest the window saw
        // still fits and no new look is needed.
        putRelease(QByteArray(400000, 'd'));
        bool killed = false;
        hook = [&] {
            if (!killed && label(*w, "bytesLabel")->text().contains("bytes of")) {
                killed = true;
                // Nothing starts the server again, so this case has to come second. The message is
                // the same as for a missing file, and the part received so far must be gone.
                server.stop();
            }
        };
        click(*w, "getUpdateButton");
        ASSERT_TRUE(killed);
        EXPECT_EQ(shownTexts(), std::vector<std::string>{failed});
        EXPECT_TRUE(tempHoldsNoSetup());
        EXPECT_TRUE(control<QProgressBar>(*w, "progressBar")->isHidden());
        EXPECT_TRUE(button(*w, "lookButton")->isEnabled());
    }
}

TEST_F(UpdateWindowTest, SetupProgramThatCannotStartIsReported)
{
    startServer();
    configure();
    store->writeString("Update", "installer", temp.filePath("no-such-installer").toStdString());
    put("tarvik_update.inf", Control);
    putRelease(QByteArray(2000, 'x'));
    auto w = lookedUp();
    messages.answerNext(BtnYes);
    click(*w, "getUpdateButton");
    // The last text is checked because two boxes appear: the question, answered with yes, and then
    // this failure.
    EXPECT_EQ(messages.lastText(), "TarvikSetup failure to launch timeout.\r\nPress any key");
    EXPECT_FALSE(w->setupStarted());
    // Rejected is also the value a QDialog starts with, so this shows that the window did not
    // accept and end the program when the start failed.
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

TEST_F(UpdateWindowTest, MenuRunsTheWindow)
{
    bool windowSeen = false;
    // The window runs its own event loop and the call below returns only when it is closed. The
    // timer is therefore set first; it fires inside that loop, finds the visible window among the
    // top-level ones and leaves by its exit button.
    QTimer::singleShot(0, [&] {
        TfrmUpdate* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* u = qobject_cast<TfrmUpdate*>(t); u && u->isVisible()) w = u;
        if (w) {
            windowSeen = w->windowTitle() == " Quelta / TARVIK internet updates";
            click(*w, "RzBitBtn_Exit");
        }
    });
    // False here means that the window was left without starting a setup program. Neither a server
    // nor settings are needed, since nothing is looked up.
    EXPECT_FALSE(runUpdateWindow(frame));
    EXPECT_TRUE(windowSeen);
}

TEST_F(UpdateWindowTest, CommandLineMakesChecksAndFetchesASignedRelease)
{
    startServer();
    configure();
    put("tarvik_update.inf", Control);
    const std::string settings = temp.filePath("settings.ini").toStdString();
    // The command line opens the settings by path, so values still held in memory have to reach
    // the file first. The same goes for the later change of the release key.
    store->sync();
    auto cli = [](std::vector<std::string> args, std::string& out, std::string& err) {
        out.clear();
        err.clear();
        return runCli(args, out, err);
    };
    std::string out, err;
    // A key pair, a release's manifest, its check.
    const std::string key = temp.filePath("maker.key").toStdString();
    ASSERT_EQ(cli({"release", "keygen", "--secret", key}, out, err), 0) << err;
    // The public key is what keygen prints; the secret one goes to the file alone. The line end is
    // trimmed so that the key can be passed on and stored as a setting.
    const std::string makerPub = QString::fromStdString(out).trimmed().toStdString();
    EXPECT_EQ(cli({"release", "keygen", "--secret", key}, out, err), 1);  // never overwritten
    // Qt reports the current user's rights a second time as the User flags, so this set means read
    // and write for the owner and nothing for group or others.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(key)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
    put("tarviksetup.deb", QByteArray(4321, 'p'));
    const std::string pkg = (served() + "/tarviksetup.deb").toStdString();
    ASSERT_EQ(cli({"release", "manifest", pkg, "--version", "1,4,0,0", "--key", key}, out, err), 0) << err;
    EXPECT_EQ(out, pkg + ".manifest\n" + pkg + ".manifest.sig\n");
    EXPECT_EQ(cli({"release", "verify", pkg, "--public-key", makerPub}, out, err), 0) << err;
    EXPECT_EQ(out, pkg + ": signed release 1,4,0,0, matches\n");
    // The fixture's own public key does not belong to maker.key, so the same files that verified
    // one step earlier are refused.
    EXPECT_EQ(cli({"release", "verify", pkg, "--public-key", pub}, out, err), 1);
    EXPECT_EQ(err, pkg + ": the manifest is not what the maker signed\n");

    // What the window would show, and the fetch with its check.
    ASSERT_EQ(cli({"update", "check", "--settings", settings}, out, err), 0) << err;
    EXPECT_EQ(out,
              "Version currently installed: Tarvik 1.3.0.6 (1,3,0,6)\n"
              "Latest version on morvanta.example.org: Tarvik 1.4.0.0 (1,4,0,0)\n"
              "An update is available\nNew DSP panel\nFaster loader\nRead the history\n"
              "No signed release on the server: its release manifest is not what the maker signed: it was "
              "changed or made by someone else. It cannot be installed.\n"
              "The update server was reached without TLS: the password went unprotected.\n"
              "no signed release\n");
    const std::string to = temp.filePath("fetched").toStdString();
    EXPECT_EQ(cli({"update", "get", "--settings", settings, "--to", to}, out, err), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(to) + "/tarviksetup.deb"));
    // The same release is now judged with the key it was signed with, and nothing on the server
    // has changed. This turns the refusal into an offer and lets the fetch through.
    store->writeString("Update", "releasekey", makerPub);
    store->sync();
    ASSERT_EQ(cli({"update", "check", "--settings", settings}, out, err), 0) << err;
    EXPECT_NE(out.find("Signed release 1,4,0,0: tarviksetup.deb, 4321 bytes\n"), std::string::npos) << out;
    EXPECT_TRUE(QString::fromStdString(out).endsWith("update offered\n"));
    ASSERT_EQ(cli({"update", "get", "--settings", settings, "--to", to}, out, err), 0) << err;
    EXPECT_EQ(readFile(QString::fromStdString(to) + "/tarviksetup.deb"), QByteArray(4321, 'p'));
    // An unreadable control file is said to be one, not "no newer version".
    put("tarvik_update.inf", QByteArray("[AppUpdate]\nnewversion=9,9,9,9\n\0\0", 32));
    EXPECT_EQ(cli({"update", "check", "--settings", settings}, out, err), 1);
    EXPECT_EQ(err, "The update control file tarvik_update.inf on morvanta.example.org could not be read: it holds "
                   "bytes that are not text.\n");
}

// A look that fails is told in the same words by the window and by tarvik-cli update:
// the message box breaks its lines with CR LF, the terminal with LF.
TEST_F(UpdateWindowTest, WindowAndCommandLineTellAFailedLookAlike)
{
    startServer();
    configure();
    // The length is given because a zero byte would otherwise end the string. The text takes 12 +
    // 19 = 31 bytes, so 32 takes in exactly one zero byte, enough to make the file count as not
    // text.
    put("tarvik_update.inf", QByteArray("[AppUpdate]\nnewversion=9,9,9,9\n\0", 32));
    store->sync();
    const std::string settings = temp.filePath("settings.ini").toStdString();
    struct Row {
        const char* name;
        std::function<void()> arrange;
    };
    // The order matters: the second row stops the server for good, and the first needs it running.
    const Row rows[] = {
        {"unreadable control file", [] {}},
        {"no server", [&] { server.stop(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.arrange();
        messages.clear();
        // The window is discarded at once; the message it showed stays recorded in messages, and
        // that is what the command line's output is compared with.
        lookedUp();
        ASSERT_EQ(shownTexts().size(), 1u);
        std::string out, err;
        EXPECT_EQ(runCli({"update", "check", "--settings", settings}, out, err), 1);
        EXPECT_EQ(out, "");
        // Both runs look at the same server and settings, so apart from the line breaks and the
        // final one on the terminal the texts must be equal, including the cause in the second
        // line.
        EXPECT_EQ(err, QString::fromStdString(shownTexts()[0]).replace("\r\n", "\n").toStdString() + "\n");
    }
}

// A download ended from outside leaves no file under the setup program's name: SIGTERM
// takes its part with it; after SIGKILL the next download removes what was left.
TEST_F(UpdateWindowTest, AnInterruptedDownloadLeavesNothingBehind)
{
    startServer({"--throttle", "20000"});
    configure();
    putRelease(QByteArray(2000000, 'k'));
    store->sync();
    const QString to = temp.filePath("fetched");
    const QStringList args = {"update", "get", "--settings", temp.filePath("settings.ini"), "--to", to};
    auto partsIn = [&] { return QDir(to).entryList({"tarviksetup.deb*"}, QDir::Files); };
    // SIGTERM comes first because it must leave the folder empty, and the next run expects exactly
    // one part. SIGKILL comes last because its leftover is what the final download has to clear
    // away.
    for (int sig : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGKILL");
        // The download runs as a separate process, since a signal to this one would end the test
        // program itself.
        QProcess p;
        p.start(TARVIK_CLI, args);
        ASSERT_TRUE(p.waitForStarted());
        // The part is there, and growing.
        ASSERT_TRUE(waitUntil([&] {
            // One file with the .part ending and some content means that the transfer is under
            // way. A signal sent earlier could end the process before it had anything to leave
            // behind.
            const QStringList parts = partsIn();
            return parts.size() == 1 && parts[0].endsWith(".part") && QFileInfo(to + "/" + parts[0]).size() > 0;
        }, 30000)) << partsIn().join(' ').toStdString();
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(30000));
        if (sig == SIGTERM) {
            EXPECT_TRUE(partsIn().isEmpty()) << partsIn().join(' ').toStdString();
        } else {
            EXPECT_EQ(partsIn().size(), 1);  // nothing runs when the process is killed outright
        }
    }
    // The next download: the part of the killed run goes, the checked file stays.
    putRelease(QByteArray(3000, 'n'));
    // Uses the same target folder as the killed run. The release is now 3000 bytes, so this
    // download ends soon in spite of the slowed server.
    QProcess next;
    next.start(TARVIK_CLI, args);
    ASSERT_TRUE(next.waitForFinished(60000));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    // The exact list checks two things at once: the old part is gone and the finished file stands
    // under its proper name.
    EXPECT_EQ(partsIn(), QStringList{"tarviksetup.deb"});
    EXPECT_EQ(readFile(to + "/tarviksetup.deb"), QByteArray(3000, 'n'));
}

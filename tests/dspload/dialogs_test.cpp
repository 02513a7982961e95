/*
 * Drives the loader's windows against a simulated board, checking which buttons work when, what
 * each window says, and what reaches the board and the Vale folder. The fixture builds the main
 * window on a private copy of the sample folder and stops the USB queue's timer, so a test moves
 * the queue itself by calling Timer_USBqueueTimer(). Modal windows block the code that opens them,
 * so their buttons are pressed from a timer running inside their event loop. Windows that are not
 * modal are built directly and clicked from the test body.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "core/params.h"
#include "dspload/dspload_feature.h"
#include "dspload/loader_window.h"
#include "dspload/vale_folder_window.h"
#include "sim/sim_eeprom.h"
#include "tests/dspload/dspload_support.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using test::click;
using test::control;
using namespace tarvik::test;

namespace {

// Presses buttons of modal windows as they come up: each step waits for a visible
// window with that object name and clicks the named button once it is enabled.
class Presser {
public:
    // The button name is kept as a bare pointer, so it must outlive the steps; the tests pass
    // string literals.
    void then(const char* window, const char* button) { steps_.push_back({window, button}); }
    void start()
    {
        timer_.setInterval(5);
        // A modal dialog's own event loop still delivers timeouts, which is how this runs while
        // the test body is blocked. The timer is a member, so the captured this cannot outlive it.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (steps_.empty()) return timer_.stop();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w->objectName() != steps_.front().first) continue;
                auto* b = w->findChild<QPushButton*>(steps_.front().second);
                if (b && b->isEnabled()) {
                    seen.push_back(w->windowTitle().toStdString());
                    // The step goes before the click, because the click may open another modal
                    // window whose event loop fires this timer again. With the step still in
                    // front, the same button would be pressed twice.
                    steps_.erase(steps_.begin());
                    b->click();
                }
                // One window is handled per tick. A button that is missing or disabled is tried
                // again 5 ms later, and after a click the list of windows may be out of date, so
                // it is not walked further.
                return;
            }
        });
        timer_.start();
    }
    bool done() const { return steps_.empty(); }
    std::vector<std::string> seen;

private:
    std::vector<std::pair<QString, const char*>> steps_;
    QTimer timer_;
};

class LoaderDialogs : public SimFixture {
protected:
    void SetUp() override
    {
        // Tests delete and rewrite files in this folder, so each gets its own copy.
        vale = copyDemoVale(temp.path().toStdString());
        store = SettingsStore::file(tempPath("settings.ini"));
        store->writeString("RS232", "Comport", "none");
        store->writeString("Vale", "ValeFolder", vale);
        places.defaultValeFolder = vale;
        places.programDataFolder = tempPath("data");
        board = &addStandardBoard();
        eeprom = &ensureSimEeprom(*board);
        frame = std::make_unique<TfrmMain>(usb, *store, places, nullptr, 1920, 1080);
        // From here the queue advances only when a test steps it, which makes the moments between
        // two steps observable.
        frame->Timer_USBqueue->stop();
        // A fatal failure in SetUp keeps the test body from running without a link.
        ASSERT_TRUE(usb.CheckConnection());
    }
    std::string vale;
    std::unique_ptr<SettingsStore> store;
    PlatformPlaces places;
    SimBoard* board = nullptr;
    SimEeprom* eeprom = nullptr;
    // Declared last and so destroyed first: the window was given a reference to the settings
    // store, which has to outlive it.
    std::unique_ptr<TfrmMain> frame;
};

}  // namespace

TEST_F(LoaderDialogs, CancelInEveryConfirmationSendsNothing)
{
    const std::pair<int, const char*> dialogs[] = {{43, "TfrmLoadCodeParams"},
                                                   {44, "TfrmLoadCode"},
                                                   {50, "TfrmLoadParams"},
                                                   {51, "TfrmDownloadParams"}};
    // Connecting may already have sent commands, so the count is compared with this value and not
    // with zero.
    const size_t before = board->commands.size();
    for (auto [slot, name] : dialogs) {
        Presser p;
        p.then(name, "cancelButton");
        p.start();
        // Blocks until the Presser has cancelled the dialog; a null result means that no loader
        // window was made.
        EXPECT_EQ(startUsbLoader(*frame, slot), nullptr) << name;
        EXPECT_TRUE(p.done()) << name;
        EXPECT_FALSE(frame->Queue.isPending(slot)) << name;
    }
    EXPECT_EQ(board->commands.size(), before);
    EXPECT_EQ(eeprom->codeTransfers + eeprom->paramTransfers, 0);
}

TEST_F(LoaderDialogs, MenuAsksFirstThenTheLoaderWindowRunsTheSlotOnTheLinkToItsExit)
{
    ASSERT_TRUE(control<QAction>(frame.get(), "Menu_CodeAndParams")->isEnabled());
    Presser p;
    p.then("TfrmLoadCodeParams", "proceedButton");
    p.then("TfrmLoading", "RzBitBtn_Exit");
    p.start();
    // The confirmation is answered before anything is asked of the link; the loader
    // window then comes up without holding the program, and asks for the slot.
    control<QAction>(frame.get(), "Menu_CodeAndParams")->trigger();
    EXPECT_FALSE(QApplication::activeModalWidget());
    // The request for the slot arrives through the event loop, so it is awaited; the zero count
    // after it shows that asking for the slot moves no data yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Queue.isPending(43); }, 5000));
    EXPECT_EQ(eeprom->codeTransfers, 0);
    // The bound of two rounds over the slots turns a load that never finishes into a failed check
    // instead of an endless loop.
    for (int i = 0; i < 2 * UsbQueue::SlotCount && frame->Queue.isPending(43); ++i) frame->Timer_USBqueueTimer();
    frame->Timer_USBqueue->stop();
    // The second step can complete only when Exit becomes enabled, so this waits for the loader
    // window to report its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.done(); }, 5000));
    ASSERT_EQ(p.seen.size(), 2u);
    EXPECT_EQ(p.seen[0], "Load DSP code and parameters ");
    EXPECT_EQ(p.seen[1], "Data to Quelta EEPROM via USB");
    EXPECT_EQ(eeprom->codeTransfers, 1);
    EXPECT_EQ(eeprom->paramTransfers, 1);
}

TEST_F(LoaderDialogs, LoaderWindowLabelsAndExitFollowTheTransfer)
{
    // Given the USB object and no link, the window runs the whole load inside
    // Timer_LoadingStartTimer(), so the results can be checked as soon as that returns.
    TfrmLoading w(*frame->Params, &usb, nullptr);
    w.SetUp({LoaderUsb, LoaderCode, vale, ""});
    EXPECT_FALSE(control<QPushButton>(w, "RzBitBtn_Exit")->isEnabled());
    // The window is not shown yet, so isVisible() would be false for every child; isVisibleTo()
    // tells whether the label would appear with it.
    EXPECT_FALSE(control<QLabel>(w, "RzLabel_checksum")->isVisibleTo(&w));
    // Until the transfer has ended neither Escape nor the close box take it away.
    w.show();
    w.reject();
    w.close();
    EXPECT_TRUE(w.isVisible());
    bool closedMidway = false;
    // The window's own handler is kept and called first, so the labels are still painted while
    // each update also tries to close the window.
    const auto repaint = w.loader().onLabel;
    w.loader().onLabel = [&](LoaderLabel which, const DspLoader::Label& l) {
        repaint(which, l);
        w.close();
        // Latched, so a single successful close during the load is remembered to the end.
        closedMidway = closedMidway || !w.isVisible();
    };
    w.Timer_LoadingStartTimer();
    EXPECT_FALSE(closedMidway);
    EXPECT_TRUE(control<QPushButton>(w, "RzBitBtn_Exit")->isEnabled());
    EXPECT_TRUE(control<QLabel>(w, "RzLabel_Checksum_PC")->isVisibleTo(&w));
    EXPECT_EQ(control<QLabel>(w, "RzLabel_checksum")->text().toStdString(),
              "Checksum verification of DSP code transmission:");
    EXPECT_TRUE(control<QLabel>(w, "RzLabel_bytes1")->text().startsWith("DSP code: "));
    w.close();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(LoaderDialogs, OnTheLinkExitStaysOffUntilTheLoadHasEndedAndAPulledCableSaysWhere)
{
    for (bool pulled : {false, true}) {
        TfrmLoading w(*frame->Params, nullptr, nullptr);
        // With a link the load is not run at once: the start timer only asks for slot 44, and the
        // queue steps below do the transfer.
        w.UseLink(frame->link(), 44);
        w.SetUp({LoaderUsb, LoaderCode, vale, ""});
        w.show();
        // The board drops off after 9 + 2 + 500 = 511 bytes. The window is expected to name 448,
        // so its count is not simply the number of bytes that got through.
        if (pulled) bus.unplugAfterBytes("QLT00001", 9 + 2 + 500);
        w.Timer_LoadingStartTimer();
        ASSERT_TRUE(frame->Queue.isPending(44));
        EXPECT_FALSE(control<QPushButton>(w, "RzBitBtn_Exit")->isEnabled());
        // In the pause before the controller's checksum: the code has gone out, its
        // bytes are counted in the window, and it still cannot be closed.
        std::string during;
        // Both start at the failing value, so the checks below also fail if the hook never runs.
        bool exitDuring = true, shownDuring = false;
        clock.setPauseHook([&](int ms) {
            // Other pauses are passed over; only the 10 ms one marks the moment under test.
            if (ms != 10) return;
            during = control<QLabel>(w, "RzLabel_bytes1")->text().toStdString();
            exitDuring = control<QPushButton>(w, "RzBitBtn_Exit")->isEnabled();
            w.reject();
            shownDuring = w.isVisible();
        });
        for (int i = 0; i < 2 * UsbQueue::SlotCount && frame->Queue.isPending(44); ++i) frame->Timer_USBqueueTimer();
        frame->Timer_USBqueue->stop();
        // The hook refers to locals of this loop round and must be gone before they are.
        clock.setPauseHook({});
        EXPECT_FALSE(exitDuring);
        EXPECT_TRUE(shownDuring);
        EXPECT_TRUE(control<QPushButton>(w, "RzBitBtn_Exit")->isEnabled());
        if (!pulled) {
            // rfind with position 0 matches only at the start of the text, so this is a prefix
            // test.
            EXPECT_EQ(during.rfind("DSP code: ", 0), 0u) << during;
            EXPECT_TRUE(control<QLabel>(w, "RzLabel_Checksum_PC")->isVisibleTo(&w));
            EXPECT_TRUE(control<QLabel>(w, "RzLabel_checksum")->isVisibleTo(&w));
            EXPECT_EQ(eeprom->codeTransfers, 1);
        } else {
            EXPECT_EQ(during, "DSP code transmission by USB failed after 448 bytes");
            EXPECT_FALSE(control<QLabel>(w, "RzLabel_Checksum_PC")->isVisibleTo(&w));
            bus.plug("QLT00001");
        }
    }
}

TEST_F(LoaderDialogs, ConfirmationsAreCancelledByEnterAndStartedOnlyByAClick)
{
    TfrmLoadCode d;
    d.show();
    // Lets the show events be handled before the key arrives.
    QApplication::processEvents();
    EXPECT_FALSE(control<QPushButton>(d, "proceedButton")->isDefault());
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // Rejected is also the result a dialog holds before it has ended, so being hidden is what
    // proves that Enter closed it.
    EXPECT_FALSE(d.isVisible());
}

TEST_F(LoaderDialogs, BackupWithAMissingFileKeepsTheGoodBackup)
{
    TfrmDownloadParams d(*frame->Params);
    EXPECT_EQ(control<QLabel>(d, "RzLabel_ParamFile")->text().toStdString(),
              "to file: " + frame->Params->UserParamPath);
    click(d, "RzBitBtn_Backup");
    const std::string bak = changeFileExt(frame->Params->UserParamPath, ".BAK");
    const std::string good = readFile(bak);
    // readFile() gives an empty string for a missing file, so without this check two missing files
    // would compare as equal.
    ASSERT_FALSE(good.empty());
    EXPECT_EQ(good, readFile(frame->Params->UserParamPath));
    // Said in the window, with the files written.
    EXPECT_EQ(control<QLabel>(d, "backupLabel")->text().toStdString(),
              "Backup written: " + bak + " and " + changeFileExt(frame->Params->XparamsPath, ".BAK"));

    // With the file gone and the table empty, a backup made now could only replace good data with
    // nothing.
    std::filesystem::remove(frame->Params->UserParamPath);
    frame->Params->ResetTable();  // an empty table in memory
    messages.clear();
    click(d, "RzBitBtn_Backup");
    EXPECT_EQ(readFile(bak), good);
    // The first message names the missing file, the last one says that no backup was made.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text,
              "Cannot find your parameter file:  " + frame->Params->UserParamPath);
    EXPECT_NE(messages.lastText().find("No backup was written"), std::string::npos);
    EXPECT_EQ(control<QLabel>(d, "backupLabel")->text().toStdString(), "No backup was written.");
}

TEST_F(LoaderDialogs, ValeFolderCancelKeepsAndParamFileAcceptWritesKvxIni)
{
    const std::string before = frame->RegIniData.ValeFolder;
    {
        TfrmSelectValeDir d(frame->RegIniData, frame->settings());
        // Changes only the dialog's own selection; the setting is untouched until the dialog is
        // accepted.
        EXPECT_TRUE(d.setFolder(temp.path().toStdString()));
        click(d, "cancelButton");
    }
    EXPECT_EQ(frame->RegIniData.ValeFolder, before);
    {
        // The folder dialog starts at the folder set now; its choice is taken.
        TfrmSelectValeDir d(frame->RegIniData, frame->settings());
        EXPECT_EQ(control<QLabel>(d, "RzLabel_Dir")->text().toStdString(), before);
        QString startedAt;
        // Replaces the folder picker, which would wait for a user, and records where it was asked
        // to start.
        d.chooseFolder = [&](QWidget*, const QString& start) {
            startedAt = start;
            return QString::fromStdString(vale + "/Filters");
        };
        click(d, "browseButton");
        EXPECT_EQ(startedAt.toStdString(), before);
        EXPECT_EQ(d.selectedFolder(), vale + "/Filters");
        d.acceptClicked();
    }
    EXPECT_EQ(store->readString("Vale", "ValeFolder", ""), vale + "/Filters");

    // The file must exist before the dialog's list is searched for it, since front() on an empty
    // result is undefined.
    writeFile(vale + "/Other.kvx", "x");
    TfrmParamFile pf(vale, frame->KvxIniData);
    QListWidget* files = control<QListWidget>(pf, "FileListBox_ParamFile");
    ASSERT_NE(files->currentItem(), nullptr);
    EXPECT_EQ(files->currentItem()->text(), "DemoUser.kvx");
    files->setCurrentItem(files->findItems("Other.kvx", Qt::MatchExactly).front());
    pf.acceptClicked();
    const std::string ini = readFile(vale + "/kvx.ini");
    // Only the parameter file changes; the code file's entry, the path and the comment line must
    // survive the rewrite.
    EXPECT_NE(ini.find("[Params]\r\nfile=Other.kvx"), std::string::npos);
    EXPECT_NE(ini.find("[DSP file]\r\nfile=TARDEMO.kvx"), std::string::npos);
    EXPECT_NE(ini.find("[Directory]\r\npath=" + vale), std::string::npos);
    EXPECT_NE(ini.find("; Sample Vale folder"), std::string::npos);

    // kvx.ini that cannot be written: the dialog says so and stays open, nothing changes.
    std::filesystem::remove(vale + "/kvx.ini");
    // A directory under that name makes the write fail whatever rights the test runs with.
    std::filesystem::create_directory(vale + "/kvx.ini");
    KvxIniData_type kvx{"TARDEMO.kvx", "Other.kvx"};
    TfrmParamFile stuck(vale, kvx);
    // Shown first, so that still being visible after the refused accept means something.
    stuck.show();
    QListWidget* stuckFiles = control<QListWidget>(stuck, "FileListBox_ParamFile");
    stuckFiles->setCurrentItem(stuckFiles->findItems("DemoUser.kvx", Qt::MatchExactly).front());
    messages.clear();
    stuck.acceptClicked();
    EXPECT_TRUE(stuck.isVisible());
    EXPECT_NE(messages.lastText().find("Cannot write the file KVX.ini"), std::string::npos);
    // The choice must not reach the caller's data when it could not be saved.
    EXPECT_NE(kvx.ParamsFile, "DemoUser.kvx");
}

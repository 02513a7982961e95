/*
 * Drives the start-up and menu dialogs, the COM port names and the single-instance lock, and
 * checks what they leave behind. Opening a dialog from the frame's menu blocks the test until the
 * dialog closes, so whenModal queues the answer first and the trigger call follows; results are
 * read once it returns. The FrameDialogs tests share their fixture's store, messages, USB session
 * and simulated bus. The lock tests work on real files in temporary folders and use C++ scopes to
 * decide when a lock is given up.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/connection_dialogs.h"
#include "app/controller_select_window.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "link/vale_com_port.h"
#include "sim/sim_dsp_pty.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::control;

namespace {
// Runs f on the modal window once its event loop is running.
template <class F>
void whenModal(F f)
{
    // A zero timer fires only from an event loop, so this must be queued before the call that
    // opens the dialog; the dialog's nested loop then runs it. Anything f captured by reference
    // has to live until the dialog has closed.
    QTimer::singleShot(0, [f] {
        QWidget* w = QApplication::activeModalWidget();
        // A fatal assertion returns from this lambda only: f is not called with a null window, but
        // the test body goes on.
        ASSERT_NE(w, nullptr);
        f(w);
    });
}

// Looks the button up by object name, so renaming a widget breaks its tests. It must return void
// for ASSERT_NE to compile.
void click(QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}
}  // namespace

TEST(SelectQuelta, ListsEachControllerAndNeedsASelection)
{
    TfrmSelectQuelta w({"Quelta A  s/n: S1", "Quelta B  s/n: S2"});
    EXPECT_EQ(w.windowTitle().toStdString(), "Tarvik   -  Multiple Queltas found ");
    ASSERT_EQ(w.RzEditListBox_Quelta->count(), 2);
    w.show();
    w.RzEditListBox_Quelta->clearSelection();
    w.SelectClick();  // nothing selected: stays open
    EXPECT_TRUE(w.isVisible());
    // Neither way of dismissing the window counts as an answer; only a selected row followed by
    // SelectClick() ends it.
    w.reject();  // Escape
    w.close();   // the window manager's close
    EXPECT_TRUE(w.isVisible());
    w.RzEditListBox_Quelta->setCurrentRow(1);
    w.SelectClick();
    EXPECT_FALSE(w.isVisible());
    // The result is the row plus one: row 1 gives 2, and the first row gives 1.
    EXPECT_EQ(w.result(), 2);
}

TEST(SelectQuelta, TheFirstIsChosenForEnterAndEveryLineShowsWhole)
{
    const std::vector<std::string> lines = {"Quelta USB controller  s/n: QLT00001",
                                            "Quelta USB controller #2 with a long description  s/n: QLT00002"};
    TfrmSelectQuelta w(lines);
    w.show();
    // Lets the pending layout work run, so the widths measured below are the shown ones.
    QApplication::processEvents();
    EXPECT_EQ(w.RzEditListBox_Quelta->currentRow(), 0);
    EXPECT_TRUE(w.RzEditListBox_Quelta->currentItem()->isSelected());
    // Measured in the list's own font and against its viewport, which leaves out frame and scroll
    // bar. lines[1] is the longer text, so the first fits too.
    const QFontMetrics fm(w.RzEditListBox_Quelta->font());
    EXPECT_GE(w.RzEditListBox_Quelta->viewport()->width(),
              fm.horizontalAdvance(QString::fromStdString(lines[1])));
    EXPECT_GE(w.width(), w.fontMetrics().horizontalAdvance(w.windowTitle()) + 100);
    QTest::keyClick(w.RzEditListBox_Quelta, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), 1);
}

TEST(SelectQuelta, ComesUpCentredOnTheScreenAndTheAboutBoxHasItsPicture)
{
    QWidget owner;
    // The owner's centre is near (100, 75), so a window centred on its owner instead of the screen
    // would miss the check below.
    owner.setGeometry(0, 0, 200, 150);  // the window that was active, in a corner
    owner.show();
    TfrmSelectQuelta w({"Quelta A  s/n: S1", "Quelta B  s/n: S2"}, &owner);
    w.show();
    const QPoint centre = w.screen()->availableGeometry().center();
    // manhattanLength() adds the horizontal and vertical offsets, so 2 pixels off each way is
    // still accepted and 3 each way is not.
    EXPECT_LE((w.frameGeometry().center() - centre).manhattanLength(), 4);
    w.RzEditListBox_Quelta->setCurrentRow(0);
    w.SelectClick();

    TAboutBox about;
    ASSERT_FALSE(about.ProgramIcon->pixmap().isNull());
    const QImage img = about.ProgramIcon->pixmap().toImage();
    // A picture filled with one colour would give two equal pixels. Both points must lie inside
    // it, so it has to be at least 49 wide and 61 high.
    EXPECT_NE(img.pixel(48, 60), img.pixel(48, 30));  // something is drawn
    EXPECT_EQ(about.Version->text().toStdString(), "Version: " TARVIK_VERSION);
}

class FrameDialogs : public tarvik::test::FrameFixture {
protected:
    std::unique_ptr<TfrmMain> frame(const std::string& comPort) { return makeFrame(comPort); }
};

TEST_F(FrameDialogs, StartupOpensTheConfiguredPortAndRejectStillReopensIt)
{
    // Declared before the frame, so it is destroyed after it and the port's other end outlives the
    // frame.
    SimDspPty dsp;
    ASSERT_TRUE(dsp.ok());
    auto f = frame(dsp.portPath());
    EXPECT_TRUE(f->comPortOpen());
    EXPECT_EQ(control<QLabel>(f.get(), "RzStatusPane_COM")->text().toStdString(), dsp.portPath());
    EXPECT_FALSE(control<QLabel>(f.get(), "RzStatusPane_COM")->font().strikeOut());
    EXPECT_TRUE(messages.shown().empty());

    // An open port alone could be the wrong device; bytes that arrive at the simulator show that
    // the frame is connected to this one. poll() has to follow the write to collect them.
    const uint8_t hello[] = {0x7E, 108, 1};
    ASSERT_TRUE(f->comPort().writeBytes(hello, 3));
    dsp.poll();
    EXPECT_EQ(dsp.received(), std::vector<uint8_t>(hello, hello + 3));

    // Closed by hand, so that the port found open after the dialog can only come from the reject
    // path.
    f->comPort().close();
    whenModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), " TARVIK  -  select COM port ");
        click(w, "RzBitBtn_Reject");
    });
    control<QAction>(f.get(), "Menu_ComPort")->trigger();
    EXPECT_TRUE(f->comPort().isOpen());
    EXPECT_EQ(f->RegIniData.ComPort, dsp.portPath());
}

TEST_F(FrameDialogs, AcceptingNoneClosesThePortAndStoresTheChoice)
{
    SimDspPty dsp;
    auto f = frame(dsp.portPath());
    whenModal([](QWidget* w) {
        auto* combo = w->findChild<QComboBox*>("RzCB_comsel");
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->itemText(0).toStdString(), "none");
        combo->setCurrentIndex(0);
        click(w, "RzBitBtn_Accept");
    });
    control<QAction>(f.get(), "Menu_ComPort")->trigger();
    EXPECT_FALSE(f->comPortOpen());
    EXPECT_EQ(control<QLabel>(f.get(), "RzStatusPane_COM")->text().toStdString(), "No COM port");
    // Reads the settings store and not the frame's RegIniData, which shows that the choice was
    // written and not just held in memory.
    EXPECT_EQ(store->readString("RS232", "Comport", ""), "none");
}

TEST_F(FrameDialogs, UsbOptionsOkClosesAndReopensTheController)
{
    addStandardBoard();
    auto f = frame("none");
    ASSERT_TRUE(usb.CheckConnection());
    whenModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "USB configuration options");
        click(w, "Button_OK");
    });
    control<QAction>(f.get(), "Menu_UsbConnection")->trigger();
    EXPECT_TRUE(usb.Connected);
    EXPECT_EQ(bus.openBoard(), bus.board("QLT00001"));

    // With two controllers the choice is asked while the options dialog is still
    // up, so the selection window comes over it.
    bus.addBoard("Quelta second", "QLT00002", "2.07");
    std::string askedOver;
    // The chooser runs inside the OK click. If no modal window were up, askedOver would stay empty
    // and the title check would fail. Its answer counts from one, so 2 picks QLT00002.
    usb.setChooser([&askedOver](const std::vector<std::string>&) {
        if (QWidget* m = QApplication::activeModalWidget())
            askedOver = m->windowTitle().toStdString();
        return 2;
    });
    whenModal([](QWidget* w) { click(w, "Button_OK"); });
    control<QAction>(f.get(), "Menu_UsbConnection")->trigger();
    EXPECT_EQ(askedOver, "USB configuration options");
    EXPECT_EQ(bus.openBoard(), bus.board("QLT00002"));

    // Cancel leaves the session alone.
    bus.setBusy("QLT00001", true);  // a reopen would now fail
    whenModal([](QWidget* w) { click(w, "Button_Cancel"); });
    control<QAction>(f.get(), "Menu_UsbConnection")->trigger();
    EXPECT_TRUE(usb.Connected);
}

TEST(ComPorts, StoredNamesMapToDevicesAndTheConfiguredNameIsKept)
{
    // COM numbers count from one and ttyS numbers from zero, so COM15 becomes ttyS14. A device
    // path, or a name with no number after COM, passes through unchanged.
    EXPECT_EQ(comPortDevice("COM1"), "/dev/ttyS0");
    EXPECT_EQ(comPortDevice("COM15"), "/dev/ttyS14");
    EXPECT_EQ(comPortDevice("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(comPortDevice("COMX"), "COMX");
    const auto list = comPortChoices("COM9");
    EXPECT_EQ(list.front(), "none");
    EXPECT_EQ(list.back(), "COM9");
}

TEST(SingleInstanceLock, SecondCopyIsRefusedUntilTheFirstEnds)
{
    // A folder of this test's own: parallel runs on one machine must not share it.
    QTemporaryDir dir;
    const std::string path = dir.filePath("tarvik-test.lock").toStdString();
    {
        SingleInstance first(path);
        ASSERT_TRUE(first.acquired());
        SingleInstance second(path);
        EXPECT_FALSE(second.acquired());
        // acquired() is also false when the lock cannot be made at all; this tells a running copy
        // from such a failure.
        EXPECT_TRUE(second.anotherRunning());
    }
    // Both earlier objects ended with the block above, so the path is free again.
    SingleInstance third(path);
    EXPECT_TRUE(third.acquired());
}

TEST(SingleInstanceLock, AnythingButALiveCopyAtTheLockPathIsTakenOver)
{
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    const std::string path = dir.filePath("tarvik.lock").toStdString();
    const std::string outside = dir.filePath("someone-elses.txt").toStdString();
    std::ofstream(outside) << "keep me";
    // The entries are only described here; each lambda puts its obstacle at path when the loop
    // calls it.
    const std::vector<std::pair<const char*, std::function<void()>>> entries = {
        {"empty file", [&] { std::ofstream{path}; }},
        {"garbage", [&] { std::ofstream(path) << "4711\nsomehost\ntarvik\n\x01\x02"; }},
        {"folder", [&] { fs::create_directories(path + "/inside"); }},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"symlink", [&] { fs::create_symlink(outside, path); }},
    };
    for (const auto& [what, make] : entries) {
        SCOPED_TRACE(what);
        make();
        {
            SingleInstance s(path);
            EXPECT_TRUE(s.acquired()) << s.failure();
            // symlink_status() does not follow links, so a link left in place would fail here even
            // though its target is a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        }
        // Empties the path for the next entry; mkfifo and create_symlink fail on a name that
        // exists.
        fs::remove(path);
    }
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

TEST(SingleInstanceLock, TheLockFolderIsTheUsersAlone)
{
    QTemporaryDir dir;
    auto folder = [&](const char* name, QFile::Permissions perms) {
        const QString p = dir.filePath(name);
        QDir().mkpath(p);
        // Set after creation, because the process's umask may have removed some of the bits from a
        // new folder.
        QFile::setPermissions(p, perms);
        return p.toStdString();
    };
    const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const std::string open = folder("open", owner | QFile::WriteGroup | QFile::WriteOther |
                                                QFile::ExeGroup | QFile::ExeOther);
    const std::string mine = folder("mine", owner);
    const std::string file = dir.filePath("file").toStdString();
    std::ofstream(file) << "x";
    // Each unsuitable candidate stands before the good one, so getting "mine" back shows that all
    // of them were passed over: an empty name, a missing path, a plain file and a folder others
    // can write to.
    std::vector<std::string> candidates = {"", dir.filePath("missing").toStdString(), file, open};
    // Owned by someone else (only root can give a folder away).
    const std::string theirs = folder("theirs", owner);
    if (::chown(theirs.c_str(), 65534, 65534) == 0) candidates.push_back(theirs);
    candidates.push_back(mine);
    EXPECT_EQ(SingleInstance::privateFolder(candidates), mine);
    EXPECT_EQ(SingleInstance::privateFolder({open}), "");

    // Whatever the runtime folder variable says, the lock ends up in a folder of the
    // user's own, never in one shared with others.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    // Without root the chown above fails and "theirs" still belongs to the user. The checks hold
    // either way, as they ask only for a private folder and not for a particular one.
    for (const std::string& runtime : {std::string(), open, theirs}) {
        SCOPED_TRACE(runtime);
        if (runtime.empty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
        const std::string lock = SingleInstance::defaultLockPath();
        const std::string in = QFileInfo(QString::fromStdString(lock)).absolutePath().toStdString();
        // privateFolder() hands back a lone candidate only if it meets the rules, so this puts the
        // lock's folder through the same test.
        EXPECT_EQ(SingleInstance::privateFolder({in}), in);
        EXPECT_NE(in, QDir::tempPath().toStdString());
    }
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    qputenv("XDG_DATA_HOME", oldData);
    // qgetenv() gives an empty array for an unset variable, and qputenv() would leave it set but
    // empty, so it is removed again.
    if (oldRuntime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
    if (oldData.isEmpty()) qunsetenv("XDG_DATA_HOME");
}

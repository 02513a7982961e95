// Every window on a 1366 x 768 screen: it fits with a real title bar above it, it opens
// on the screen, and the panels arrange usefully. (The offscreen platform draws a
// two-pixel frame; a window manager's title bar is taller, so each window must leave
// room for one.)
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "app/connection_dialogs.h"
#include "app/controller_select_window.h"
#include "app/main_window.h"
#include "calib/cal_window.h"
#include "config/eemem_window.h"
#include "config/flash_window.h"
#include "config/hardware_window.h"
#include "config/i2c_window.h"
#include "config/port_window.h"
#include "config/rtc_window.h"
#include "config/yant_window.h"
#include "core/params.h"
#include "dspload/loader_window.h"
#include "dspload/vale_folder_window.h"
#include "dsppanel/cal_curve_window.h"
#include "dsppanel/dsp_window.h"
#include "dsppanel/dsppanel_feature.h"
#include "memories/memories_window.h"
#include "projects/db_password_dialog.h"
#include "projects/project_browser.h"
#include "projects/project_printout_window.h"
#include "reports/report_dialogs.h"
#include "reports/report_window.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"
#include "trxpanel/dds_clock_window.h"
#include "trxpanel/trxpanel_feature.h"
#include "update/update_window.h"

using namespace tarvik;
using tarvik::test::control;

namespace {

// What a window manager's title bar and borders take at most on common desktops.
constexpr int TitleBar = 30;
constexpr int Border = 4;

// The available area leaves out what the desktop reserves, such as a task bar, so it can be
// smaller than the screen.
QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The window's size with a title bar fits the screen, and the window lies on it.
void expectFits(QWidget* w, const char* what)
{
    // Size, position and scroll bars are final only once the window is shown and its events have
    // run, so nothing is measured before that.
    w->show();
    QApplication::processEvents();
    const QRect screen = screenArea();
    // With the whole 1366 x 768 available, a window may be at most 1366 - 2 * 4 = 1358 wide and
    // 768 - 30 - 4 = 734 tall.
    EXPECT_LE(w->width() + 2 * Border, screen.width()) << what << " is " << w->width() << " wide";
    EXPECT_LE(w->height() + TitleBar + Border, screen.height()) << what << " is " << w->height() << " tall";
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << what << " opens partly off the screen";
    // Whatever could not be shown whole scrolls: its buttons are inside the window.
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        // Asks whether the button would show if w does, which skips those on hidden pages; they
        // have no meaningful place to check.
        if (!b->isVisibleTo(w)) continue;
        bool scrolled = false;
        // Climbs from the button towards the window. One scroll area on the way is enough to
        // excuse it, as the user can scroll it into view.
        for (QWidget* p = b->parentWidget(); p && p != w; p = p->parentWidget())
            scrolled = scrolled || qobject_cast<QScrollArea*>(p);
        if (scrolled) continue;
        // A button's own position is relative to its parent, so it is mapped to the window before
        // the two rectangles are compared.
        const QRect inWindow(b->mapTo(w, QPoint(0, 0)), b->size());
        EXPECT_TRUE(w->rect().contains(inWindow))
            << what << ": " << b->objectName().toStdString() << " is cut off";
    }
}

// A shown frame with a connected standard board and its own timers under the test's control. The
// frame is built after the board and the settings are in place, because the panels opened later
// draw on both.
class Layout : public tarvik::test::FrameFixture {
protected:
    void SetUp() override
    {
        // Fatal, because the expected positions in these tests, such as the centre at (683, 384),
        // hold for this screen size only.
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
        addStandardBoard();
        ASSERT_TRUE(usb.CheckConnection());
        // Our sample Vale folder: the DSP panel reads its parameter files.
        store->writeString("Vale", "ValeFolder", TARVIK_DEMO_VALE);
        // The frame as a first start sizes it on this screen.
        frame = std::make_unique<TfrmMain>(usb, *store, places);
        // The start-up step is called directly instead of waiting for its timer. Both other timers
        // are stopped before processEvents() runs, so no periodic work can fire while the windows
        // are being measured.
        frame->Timer_USBqueue->stop();
        frame->Timer_StartupTimer();
        frame->Timer_USBstatus->stop();
        frame->show();
        QApplication::processEvents();
    }
    // The frame was given the fixture's usb, store and places, so it goes while those still exist.
    void TearDown() override { frame.reset(); }

    std::unique_ptr<TfrmMain> frame;
};

}  // namespace

TEST_F(Layout, TheFrameOfAFirstStartFitsInTheMiddleOfTheScreen)
{
    EXPECT_TRUE(frame->firstStart());
    expectFits(frame.get(), "the main window");
    EXPECT_GE(frame->width(), 1000);  // room for the panels, not 741 x 300
    EXPECT_GE(frame->height(), 600);
    const QPoint centre = frame->frameGeometry().center();
    // Half of 1366 is 683 and half of 768 is 384, so the centre may lie from 663 to 703 across and
    // from 354 to 414 down.
    EXPECT_LE(std::abs(centre.x() - 683), 20);
    EXPECT_LE(std::abs(centre.y() - 384), 30);
}

TEST_F(Layout, EveryDialogFitsTheScreen)
{
    QWidget* parent = frame.get();
    // Fills the frame's EEMEM data from the sample folder before any window in the list is made.
    ReadEememIni(frame->RegIniData.ValeFolder, frame->EememIniData);
    // Holds factories and not windows, so a window is made only when its turn comes and is gone
    // before the next. A new dialog needs just another entry here to be checked.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> windows = {
        {"hardware settings", [&] { return new TfrmHardware(*frame, parent); }},
        {"I2C bus devices", [&] { return new TfrmI2C(*frame, parent); }},
        {"port diagnostic", [&] { return new TfrmPortDiagnostic(*frame, parent); }},
        {"real time clock", [&] { return new TfrmRTC(*frame, parent); }},
        {"Yant address", [&] { return new TfrmYant_I2Caddress(*frame, parent); }},
        {"Yant signature row", [&] { return new TfrmUsrow(*frame, parent); }},
        {"display flash", [&] { return new TfrmTFTflash(*frame, parent); }},
        {"EEMEM", [&] { return new TfrmEEMEM(*frame, parent); }},
        {"DDS clock", [&] { return new TfrmDDSclock(*frame, parent); }},
        {"calibration", [&] {
             // This window is made in two steps: SetUp() has to run after the constructor and
             // before the window is shown and measured.
             auto* w = new TfrmCal(*frame, CalChannel::Reflected, parent);
             w->SetUp();
             return w;
         }},
        {"AD603 curve", [&] { return new TfrmCalCurve(*frame, parent); }},
        {"update", [&] { return new TfrmUpdate(*frame, parent); }},
        {"calibration summary", [&] { return new TfrmRtf(*frame, calSummaryConfig(), parent); }},
        {"project printout", [&] { return new TfrmRtf(*frame, projectPrintoutConfig(), parent); }},
        {"summary export", [&] { return new TfrmSummaryExport(*frame, "export", parent); }},
        {"project browser", [&] { return new ProjectBrowser(*frame, parent); }},
        {"browser password", [&] { return new DbPasswordDialog("", parent); }},
        {"Vale folder", [&] { return new TfrmSelectValeDir(frame->RegIniData, *store, parent); }},
        {"parameter file", [&] { return new TfrmParamFile(frame->RegIniData.ValeFolder, frame->KvxIniData, parent); }},
        {"download parameters", [&] { return new TfrmDownloadParams(*frame->Params, parent); }},
        {"controller selection", [&] {
             return new TfrmSelectQuelta({"1  Quelta USB controller  s/n: QLT00001",
                                          "2  Quelta USB controller  s/n: QLT00002"},
                                         parent);
         }},
        {"COM port", [&] { return new TfrmComSel({"none", "/dev/ttyUSB0"}, "none", parent); }},
        {"USB options", [&] { return new TSetupForm([] {}, parent); }},
        {"About", [&] { return new TAboutBox(parent); }},
        {"memories and band stacks", [&] { return new MemoriesWindow(*frame, nullptr, parent); }},
    };
    for (const auto& [what, make] : windows) {
        // The window has the frame as its parent but is deleted here first. Qt then takes it off
        // the parent's child list, so the frame does not delete it again.
        std::unique_ptr<QWidget> w(make());
        expectFits(w.get(), what);
        // Hiding does not go through a close request, so it also works for the controller
        // selection, which refuses to close without a choice.
        w->hide();
    }
}

TEST_F(Layout, TheSummaryAndPrintoutWindowsKeepTheirStoredPlaceOnScreen)
{
    // The summary's stored size is its designed 702 x 939; a place near the bottom.
    frame->RegIniData.SummFormTop = 600;
    // A window 939 tall placed at 600 would end at 1539, far below the screen's 768, so it has to
    // become both shorter and higher to pass. The stored place is set before construction, and
    // this local object is destroyed before TearDown() ends the frame.
    TfrmRtf summary(*frame, calSummaryConfig(), frame.get());
    expectFits(&summary, "calibration summary at a stored place");
}

TEST_F(Layout, TileShowsTheDdsAndDspPanelsSideBySide)
{
    openDdsPanel(*frame);
    RzBitBtn_DSPClick(*frame);
    QApplication::processEvents();
    QMdiArea* area = frame->mdiArea();
    // Fatal, because the sorting loop below relies on exactly two windows.
    ASSERT_EQ(area->subWindowList().size(), 2);
    frame->TileSubWindows();
    QApplication::processEvents();
    QMdiSubWindow *dds = nullptr, *dsp = nullptr;
    // The conditional picks which pointer is assigned: a widget named TfrmDSP goes to dsp and
    // anything else to dds. Two windows of one kind would leave a pointer null, which the next
    // assertion catches.
    for (QMdiSubWindow* w : area->subWindowList())
        (w->widget()->objectName() == "TfrmDSP" ? dsp : dds) = w;
    ASSERT_TRUE(dds && dsp);
    // Subwindows are placed in the viewport's coordinates, so its rectangle compares directly with
    // their geometry.
    const QRect view = area->viewport()->rect();
    EXPECT_TRUE(view.contains(dds->geometry())) << "the DDS panel is cut off";
    EXPECT_TRUE(view.contains(dsp->geometry())) << "the DSP panel is pushed off";
    EXPECT_FALSE(dds->geometry().intersects(dsp->geometry()));
    EXPECT_FALSE(dsp->isMaximized());
    // No grey gap: the two take the width between them.
    EXPECT_GE(dds->width() + dsp->width(), view.width() - 2);
    // The DSP panel has less room than it holds and scrolls.
    auto* panel = qobject_cast<TfrmDSP*>(dsp->widget());
    ASSERT_NE(panel, nullptr);
    // The panel wants more width than it was given, which is what makes the scroll bar below
    // necessary and not an accident of layout.
    EXPECT_GT(panel->sizeHint().width(), dsp->width());
    EXPECT_TRUE(test::control<QScrollArea>(*panel, "PanelScroll")->horizontalScrollBar()->isVisible());

    // Cascaded windows may run over the right or bottom edge, so only their top left corners have
    // to stay in view.
    frame->CascadeSubWindows();
    QApplication::processEvents();
    for (QMdiSubWindow* w : area->subWindowList())
        EXPECT_TRUE(view.contains(w->geometry().topLeft())) << w->windowTitle().toStdString();
}

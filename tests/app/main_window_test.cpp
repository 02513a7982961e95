/*
 * Drives the main frame in-process against simulated boards and checks what a user would see:
 * panes, menus, hints, child windows, stored layout and help pages. The tests share a fixture that
 * supplies the frame, the settings store, the recorded messages and the simulated USB bus. Time is
 * moved by hand: a board is added, unplugged or altered first, then a status period is run, and
 * only then are labels and enabled states read. Tests about what survives a run close one frame
 * and build a second on the same store.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>
#include <functional>
#include <QHelpEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include "app/help_viewer.h"
#include "app/hints.h"
#include "app/main_window.h"
#include "memories/memories_window.h"
#include "calib/cal_window.h"
#include "config/eemem_window.h"
#include "config/flash_window.h"
#include "config/hardware_window.h"
#include "config/i2c_window.h"
#include "dsppanel/cal_curve_window.h"
#include "update/update_window.h"
#include "dsppanel/dsp_window.h"
#include "projects/project_printout_window.h"
#include "reports/report_window.h"
#include "trxpanel/dds_clock_window.h"
#include "link/vale_com_port.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::control;

namespace {
// The frame's controls, by their object names.
QLabel* label(const TfrmMain& f, const char* name) { return control<QLabel>(f, name); }
QAction* item(const TfrmMain& f, const char* name) { return control<QAction>(f, name); }
QPushButton* button(const TfrmMain& f, const char* name) { return control<QPushButton>(f, name); }
}  // namespace

// Adds one step to the shared frame fixture: a complete status period on demand, so that a test
// decides exactly when the frame notices a change on the bus.
class MainWindow : public tarvik::test::FrameFixture {
protected:
    // One status period: the status timer marks slot 0, the queue timer serves it.
    void poll(TfrmMain& f)
    {
        // The timer handlers are called directly instead of waiting for the timers, so a period
        // takes no real time. This call only marks slot 0; nothing about the controller is known
        // until the queue has served it.
        f.Timer_USBstatusTimer();
        // Round robin: other pending slots may be served before slot 0.
        for (int i = 0; i < UsbQueue::SlotCount && f.Queue.isPending(0); ++i) {
            // Each call is one turn of the queue. The loop ends as soon as slot 0 is no longer
            // pending, or after SlotCount turns, so a slot that never gets served cannot hang the
            // test. Other requested slots may still be pending afterwards.
            f.Timer_USBqueueTimer();
            // Leaves the queue timer stopped after each turn, so a later processEvents() in a test
            // cannot serve slots behind its back.
            f.Timer_USBqueue->stop();
        }
    }
};

TEST_F(MainWindow, FrameHasItsCaptionToolbarAndStatusPanes)
{
    auto f = makeFrame();
    EXPECT_EQ(f->windowTitle(), " TARVIK");
    for (const char* name : {"RzBitBtn_Debug", "RzBitBtn_DSP", "RzBitBtn_DDS"})
        EXPECT_NE(f->findChild<QPushButton*>(name), nullptr) << name;
    // The left pane has one exact width, while the clock pane has only a lower bound because its
    // text depends on the locale.
    EXPECT_EQ(label(*f, "RzStatusPane_left")->width(), 330);
    EXPECT_GE(label(*f, "RzClockStatus1")->width(), 113);  // wider only where the locale needs it
    EXPECT_EQ(label(*f, "RzStatusPane_COM")->text().toStdString(), "No COM port");
    EXPECT_EQ(f->controllerMenus().size(), 10u);
}

TEST_F(MainWindow, StatusPanesFitAtTheDefaultSize)
{
    // Stored at the documented 400 x 300: widened for the panes.
    store->writeInt("coordinates", "mainformwidth", 400);
    // Both sizes must be in the store before makeFrame(), because the frame takes its stored
    // coordinates while it is being set up.
    store->writeInt("coordinates", "mainformheight", 300);
    auto f = makeFrame();
    f->show();
    // Lets the layout settle after show(); the positions and widths measured below are not final
    // before that.
    QApplication::processEvents();
    // The pane is given its connected text by hand, including a serial number, so the overlap
    // check runs with a long text and needs no board.
    label(*f, "RzStatusPane_left")->setText("USB: Quelta USB controller  s/n: QLT00001");
    // Listed from left to right; the loop below compares neighbours, so the order here is the
    // order being checked.
    const QLabel* panes[] = {label(*f, "RzStatusPane_left"), label(*f, "RzStatusPane_Quelta"),
                             label(*f, "RzStatusPane_COM"), label(*f, "RzClockStatus1")};
    // Panes may have different parents, so their left edges are mapped into the frame's
    // coordinates before they are compared.
    auto inBar = [&](const QLabel* l) { return l->mapTo(f.get(), QPoint(0, 0)).x(); };
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_LE(inBar(panes[i]) + panes[i]->width(), inBar(panes[i + 1]))
            << panes[i]->objectName().toStdString() << " overlaps the next pane";
    const QLabel* clock = label(*f, "RzClockStatus1");
    EXPECT_LE(inBar(clock) + clock->width(), f->width());
    EXPECT_GE(clock->width(), 113);
    // The pane being inside the frame is not enough: the clock text, measured in the pane's own
    // font, must also fit between its margins, or it would be cut off.
    EXPECT_LE(clock->fontMetrics().horizontalAdvance(clock->text()), clock->contentsRect().width());
}

TEST_F(MainWindow, ToolbarButtonsCarryHintsThatShowForTheirTime)
{
    auto f = makeFrame();
    for (const char* name : {"RzBitBtn_Debug", "RzBitBtn_DSP", "RzBitBtn_DDS"}) {
        const QPushButton* b = button(*f, name);
        EXPECT_FALSE(b->toolTip().isEmpty()) << name;
    }

    HintStyle style;
    // The delay before a hint appears comes from the application style, whereas showing the hint
    // is the work of the event filter tested next.
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), HintPauseMs);
    HintFilter filter;
    QPushButton plain("no hint");
    QHelpEvent none(QEvent::ToolTip, QPoint(2, 2), QPoint(2, 2));
    EXPECT_FALSE(filter.eventFilter(&plain, &none));  // goes on to the parent
    f->show();
    // The event carries both a position in the button and the matching one on the screen. The
    // filter is called directly, so no mouse movement or wake-up delay is involved.
    QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), button(*f, "RzBitBtn_DSP")->mapToGlobal(QPoint(2, 2)));
    EXPECT_TRUE(filter.eventFilter(button(*f, "RzBitBtn_DSP"), &e));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), button(*f, "RzBitBtn_DSP")->toolTip());
    // The tooltip is global to the application, so it is taken down here and not left visible for
    // the tests that follow.
    QToolTip::hideText();
}

TEST_F(MainWindow, StatusPollFollowsTheControllerInAndOut)
{
    auto f = makeFrame();
    // No board has been added yet, so this first period must end in the "not detected" state with
    // the controller menus off.
    poll(*f);
    EXPECT_EQ(label(*f, "RzStatusPane_left")->text().toStdString(), "USB: Quelta not detected");
    EXPECT_FALSE(f->controllerPresent());
    for (QAction* a : f->controllerMenus()) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    SimBoard& b = addStandardBoard();
    // Set before the poll, because the version is read when the connection is first noticed and is
    // then kept for as long as it lasts.
    b.firmware = "2.07";
    poll(*f);
    EXPECT_EQ(label(*f, "RzStatusPane_left")->text().toStdString(),
              "USB: Quelta USB controller  s/n: QLT00001");
    EXPECT_EQ(label(*f, "RzStatusPane_Quelta")->text().toStdString(), "Quelta v2.07 ready");
    EXPECT_TRUE(f->controllerPresent());
    EXPECT_EQ(f->model().controller().version, "2.07");
    // Counts the version command in the board's own log of received commands, so the check sees
    // real traffic and not only what the frame displays.
    auto versionReads = [&b] { return std::count(b.commands.begin(), b.commands.end(), "$$$CFG_Z"); };
    const long reads = versionReads();
    poll(*f);
    EXPECT_EQ(versionReads(), reads);  // once per connection

    // Leaves work queued for a controller that is about to vanish. After the poll that finds it
    // gone, neither slot may still be pending, or old requests would be waiting for the next
    // connection.
    f->Queue.request(30);
    f->Queue.request(39);
    bus.unplug("QLT00001");
    poll(*f);
    EXPECT_EQ(label(*f, "RzStatusPane_left")->text().toStdString(), "USB: Quelta not detected");
    EXPECT_EQ(label(*f, "RzStatusPane_Quelta")->text().toStdString(), "");
    EXPECT_FALSE(f->Queue.isPending(30));
    EXPECT_FALSE(f->Queue.isPending(39));
    EXPECT_FALSE(f->controllerPresent());
    for (QAction* a : f->controllerMenus()) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // Back again: a new connection, whose version is read again.
    bus.plug("QLT00001");
    poll(*f);
    // Exactly one more read than before the unplugging: the version from the old connection is not
    // reused, even though it is the same board.
    EXPECT_EQ(versionReads(), reads + 1);
    EXPECT_EQ(label(*f, "RzStatusPane_Quelta")->text().toStdString(), "Quelta v2.07 ready");
}

TEST_F(MainWindow, EmptyVersionAnswerIsAskedForAgainAtTheNextPoll)
{
    SimBoard& b = addStandardBoard();
    // Set before the frame exists, so that the very first version answer is already unusable.
    b.corrupt = true;
    auto f = makeFrame();
    poll(*f);
    // Presence and version are separate facts: the board counts as connected although its pane
    // stays blank, and the missing version is what makes the next poll ask again.
    EXPECT_TRUE(f->controllerPresent());
    EXPECT_EQ(label(*f, "RzStatusPane_Quelta")->text().toStdString(), "");
    b.corrupt = false;
    poll(*f);
    EXPECT_EQ(label(*f, "RzStatusPane_Quelta")->text().toStdString(), "Quelta v2.07 ready");
}

TEST_F(MainWindow, ComPortThatCannotOpenShowsTheErrorAndAStruckOutPane)
{
    store->writeString("RS232", "Comport", "COM9");
    auto f = std::make_unique<TfrmMain>(usb, *store, places, nullptr, 1920, 1080);
    f->Timer_USBqueue->stop();
    // Replaces the stored port name by a path in the test's folder, so the failure does not depend
    // on which ports the machine running the test has.
    f->RegIniData.ComPort = tempPath("no-such-port");
    f->OpenDspPort();
    ASSERT_FALSE(messages.shown().empty());
    // Looks at the last message only, since constructing the frame with the stored port may
    // already have shown one.
    EXPECT_EQ(messages.shown().back().icon, MsgIcon::Error);
    EXPECT_EQ(messages.lastText(), "Failed to open serial port " + f->RegIniData.ComPort +
                                       "\r\nThis port may not exist on you computer\r\nIf so "
                                       "please select another port or select 'none'\r\n    Press OK:");
    EXPECT_TRUE(label(*f, "RzStatusPane_COM")->font().strikeOut());
    EXPECT_FALSE(f->comPortOpen());
    // The direct DSP item depends on the serial port and not on the USB poll, so a port that
    // failed to open must leave it off.
    EXPECT_FALSE(item(*f, "Menu_DSP_direct")->isEnabled());

    // Choosing "none" is a valid setting and not a failed opening: the pane goes back to its plain
    // text.
    f->RegIniData.ComPort = "none";
    f->OpenDspPort();
    EXPECT_EQ(label(*f, "RzStatusPane_COM")->text().toStdString(), "No COM port");
}

TEST_F(MainWindow, CheckValeFolderWarnsWithTheFolderName)
{
    auto f = makeFrame();
    f->RegIniData.ValeFolder = tempPath("missing");
    EXPECT_FALSE(f->checkValeFolder());
    EXPECT_EQ(messages.lastText(), "Cannot find your Vale folder :  " + tempPath("missing"));
    f->RegIniData.ValeFolder = tempPath("");
    EXPECT_TRUE(f->checkValeFolder());
}

TEST_F(MainWindow, CloseStoresTheFramePositionAndStopsPolling)
{
    auto f = makeFrame();
    f->move(120, 140);
    f->resize(960, 480);
    f->close();
    EXPECT_FALSE(control<QTimer>(f.get(), "Timer_USBstatus")->isActive());
    // Calls the handler once more after closing, as a late timeout would. A closed frame must not
    // mark slot 0 again, even when the handler does run.
    f->Timer_USBstatusTimer();
    EXPECT_FALSE(f->Queue.isPending(0));
    EXPECT_EQ(store->readInt("coordinates", "mainformwidth", 0), 960);
    EXPECT_EQ(store->readInt("coordinates", "mainformheight", 0), 480);
}

TEST_F(MainWindow, TilingKeepsFixedSizeChildrenAndTheSavedFrameFitsTheScreen)
{
    auto f = makeFrame();  // on a 1920 x 1080 screen
    f->resize(1000, 700);
    f->show();
    button(*f, "RzBitBtn_DDS")->click();  // the fixed-size DDS panel
    // value(0) gives a null pointer on an empty list, so a panel that failed to open stops the
    // test at the next line instead of crashing it.
    QMdiSubWindow* dds = f->mdiArea()->subWindowList().value(0);
    ASSERT_NE(dds, nullptr);
    auto* other = new QWidget;
    other->setMinimumSize(200, 150);
    QMdiSubWindow* sub = f->mdiArea()->addSubWindow(other);
    sub->show();
    // Taken before tiling, so that the comparison afterwards shows whether the tiling stretched or
    // shrank the panel.
    const QSize fixed = dds->size();
    f->mdiArea()->tileSubWindows();
    EXPECT_EQ(f->size(), QSize(1000, 700));  // the frame does not grow for the tiles
    EXPECT_EQ(dds->size(), fixed);
    EXPECT_FALSE(dds->geometry().intersects(sub->geometry()));

    // Whatever size the frame got, it is stored as the next start will take it.
    f->resize(2264, 1400);
    f->close();
    // Read back with -1 as the fallback, which cannot be mistaken for the expected width or height
    // if a key was not written.
    RegIniData_type stored;
    stored.MainFormLeft = store->readInt("coordinates", "mainformleft", -1);
    stored.MainFormTop = store->readInt("coordinates", "mainformtop", -1);
    stored.MainFormWidth = store->readInt("coordinates", "mainformwidth", -1);
    stored.MainFormHeight = store->readInt("coordinates", "mainformheight", -1);
    // Each side is limited to the screen less 60: 1920 - 60 = 1860 for the width and 1080 - 60 =
    // 1020 for the height, so the 2264 x 1400 frame is stored smaller than it was.
    EXPECT_EQ(stored.MainFormWidth, 1860);
    EXPECT_EQ(stored.MainFormHeight, 1020);
    // The function corrects its argument and reports whether it had to. False here means that
    // saving and starting apply the same limits.
    EXPECT_FALSE(ClampMainFormCoords(stored, 1920, 1080));  // nothing left to correct
}

TEST(DataFile, NamedAfterTheStartTime)
{
    // Hours, minutes and seconds take two digits each and milliseconds three, so 9, 5, 7 and 42
    // become 090507042 and names of one day sort by time. A folder given with a trailing slash
    // does not get a second one.
    EXPECT_EQ(dataFileName("/t", 23, 59, 59, 999), "/t/DATA_235959999.RTF");
    EXPECT_EQ(dataFileName("/t/", 9, 5, 7, 42), "/t/DATA_090507042.RTF");
}

TEST_F(MainWindow, BuiltControllerMenusFollowThePollAndUnbuiltOnesStayDisabled)
{
    auto f = makeFrame();
    // As the loader binds it, in a build without the loaders.
    if (!f->isBuilt(item(*f, "Menu_CodeOnly"))) f->addMenuItems({{"Menu_CodeOnly", [] {}}});
    QAction* loaders = item(*f, "Menu_DSP_EEPROM");
    EXPECT_TRUE(loaders->isEnabled());  // before the first poll: as designed
    poll(*f);
    EXPECT_FALSE(loaders->isEnabled());
    addStandardBoard();
    poll(*f);
    EXPECT_TRUE(loaders->isEnabled());
    // A plain item follows the poll when its window is built and stays off when not.
    for (QAction* a : f->controllerMenus()) {
        // Items that open a submenu follow a different rule, checked after the loop, so they are
        // passed over here.
        if (a->menu()) continue;
        EXPECT_EQ(a->isEnabled(), f->isBuilt(a)) << a->objectName().toStdString();
    }
    // A submenu follows the poll once any of its items is built.
    EXPECT_EQ(item(*f, "Menu_SwrCal")->isEnabled(),
              f->isBuilt(item(*f, "Menu_FwdCal")) || f->isBuilt(item(*f, "Menu_RefCal")) ||
                  f->isBuilt(item(*f, "Menu_CalSummary")));
}

TEST_F(MainWindow, MenuTablesBindByNameAndAWrongRowFailsAtOnce)
{
    // Every installed subsystem's table has bound here already (a wrong row would have
    // thrown out of the frame's construction).
    auto f = makeFrame();
    auto none = [] {};
    struct Case {
        const char* what;
        MenuHook hook;
    };
    // Each row breaks one rule of the table, and its text is printed if that row is accepted. Rows
    // that omit the caption, the menu or the work rely on those fields being empty by default.
    const Case wrong[] = {
        {"an item the frame does not have", {"Menu_Nothing", none}},
        {"a menu the frame does not have",
         {.item = "Menu_Mine", .triggered = none, .menu = "Menu_Nowhere", .text = "Mine"}},
        {"an item of our own without a caption",
         {.item = "Menu_Mine", .triggered = none, .menu = "Menu_Setup"}},
        {"a place before an item the menu does not have",
         {.item = "Menu_Mine", .triggered = none, .menu = "Menu_Setup", .text = "Mine", .before = "Menu_About"}},
        {"an item of our own under a documented name",
         {.item = "Menu_RTC", .triggered = none, .menu = "Menu_Setup", .text = "Mine"}},
        {"a documented item with a caption but no menu",
         {.item = "Menu_RTC", .triggered = none, .text = "Mine"}},
        {"the frame's own item bound again", {"Menu_Exit", none}},
        {"a row that does nothing", {"Menu_RTC", {}}},
    };
    // Every row goes in as a table of its own, so one rejected row cannot hide another that was
    // wrongly accepted.
    for (const Case& c : wrong) EXPECT_THROW(f->addMenuItems({c.hook}), std::logic_error) << c.what;
    // Several of the refused rows used this name. None may leave a half-made item behind, and the
    // valid row below needs the name to be free.
    EXPECT_EQ(f->findChild<QAction*>("Menu_Mine"), nullptr);

    // A button bound twice is refused as an item is.
    if (!f->isBuilt(button(*f, "RzBitBtn_DDS"))) f->addMenuItems({{"RzBitBtn_DDS", none}});
    // The button is bound by now, either by its own subsystem or by the line above, so the next
    // binding is certain to be the second one.
    EXPECT_TRUE(button(*f, "RzBitBtn_DDS")->isEnabled());
    EXPECT_THROW(f->addMenuItems({{"RzBitBtn_DDS", none}}), std::logic_error);

    // An item of our own: in its menu where asked, running its work, and following the
    // poll when it talks to the controller.
    int runs = 0;
    f->addMenuItems({{.item = "Menu_Mine",
                      .triggered = [&runs] { ++runs; },
                      .needsController = true,
                      .menu = "Menu_Setup",
                      .text = "Mine",
                      .before = "Menu_hardware",
                      .separator = true}});
    QAction* mine = item(*f, "Menu_Mine");
    const QList<QAction*> setup = control<QMenu>(*f, "Menu_Setup")->actions();
    const auto at = setup.indexOf(mine);
    // indexOf() gives -1 for a missing item, and 0 would mean there is no separator before it.
    // Stopping here also keeps the index at - 1 below within the list.
    ASSERT_GT(at, 0);
    EXPECT_TRUE(setup[at - 1]->isSeparator());
    // value() returns null past the end of the list, so an item wrongly put last fails the
    // comparison without reading out of range.
    EXPECT_EQ(setup.value(at + 1), item(*f, "Menu_hardware"));
    EXPECT_EQ(mine->text(), "Mine");
    mine->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(mine->isEnabled());  // before the first poll, as every built item
    poll(*f);
    EXPECT_FALSE(mine->isEnabled());
    addStandardBoard();
    poll(*f);
    EXPECT_TRUE(mine->isEnabled());
}

TEST_F(MainWindow, AFirstStartIsLargeAndCentredAndSaysWhatToDo)
{
    auto f = makeFrame();  // nothing stored: a 1920 x 1080 screen's first start
    EXPECT_TRUE(f->firstStart());
    EXPECT_EQ(f->size(), QSize(1280, 860));
    // Centred on the screen: (1920 - 1280) / 2 = 320 and (1080 - 860) / 2 = 110.
    EXPECT_EQ(f->pos(), QPoint(320, 110));
    f->show();
    QApplication::processEvents();
    ASSERT_NE(label(*f, "StartHint"), nullptr);
    EXPECT_TRUE(label(*f, "StartHint")->isVisible());
    const QString hint = label(*f, "StartHint")->text();
    for (const char* words : {"Connect the Quelta controller", "<b>DSP</b>", "<b>DDS</b>", "Window &rarr; Tile"})
        EXPECT_TRUE(hint.contains(words)) << words;
    EXPECT_FALSE(hint.contains("Simulator"));
    EXPECT_TRUE(f->mdiArea()->rect().contains(label(*f, "StartHint")->geometry()));
    // The hint mentions the Simulator menu only after this call, which is why its absence was
    // checked first.
    f->noteSimulatedRun();
    EXPECT_TRUE(label(*f, "StartHint")->text().contains("The Simulator menu pulls the controller's cable"));

    // A panel takes the hint's place; with the panel gone it is back.
    button(*f, "RzBitBtn_DDS")->click();
    QApplication::processEvents();
    EXPECT_FALSE(label(*f, "StartHint")->isVisible());
    // Closing does not have to remove a sub-window from the area at once, so any still listed is
    // hidden as well. The frame is then told that no child is active, and the hint is checked
    // after that.
    f->mdiArea()->closeAllSubWindows();
    for (QMdiSubWindow* w : f->mdiArea()->subWindowList()) w->hide();
    f->MergeChildViewMenu(nullptr);
    EXPECT_TRUE(label(*f, "StartHint")->isVisible());

    f->close();
    auto again = makeFrame();
    // Closing the first frame stored its coordinates, and their presence is what makes this start
    // an ordinary one.
    EXPECT_FALSE(again->firstStart());
    EXPECT_EQ(again->size(), QSize(1280, 860));
}

TEST_F(MainWindow, PanelsOpenAtTheEndOfARunOpenAgainWhereTheyWere)
{
    {
        auto f = makeFrame();
        f->show();
        button(*f, "RzBitBtn_DDS")->click();
        QMdiSubWindow* dds = f->mdiArea()->subWindowList().value(0);
        ASSERT_NE(dds, nullptr);
        // A maximized panel would have no position of its own to restore, so this is made sure of
        // before it is moved.
        EXPECT_FALSE(dds->isMaximized());
        dds->move(40, 30);
        f->close();
    }
    // The stored entry begins with the panel's object name, then @ and its position: a panel moved
    // to 40, 30 gives "frmDDS@40,30,". What follows the last comma is left open here.
    EXPECT_NE(store->readString("Layout", "openpanels", "").find("frmDDS@40,30,"), std::string::npos);
    auto f = makeFrame();  // its start-up timer reopens them
    const QList<QMdiSubWindow*> subs = f->mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs[0]->widget()->objectName(), "frmDDS");
    EXPECT_EQ(subs[0]->pos(), QPoint(40, 30));
    // Closed before the end of the next run: not reopened after it.
    f->mdiArea()->closeAllSubWindows();
    for (QMdiSubWindow* w : f->mdiArea()->subWindowList()) w->hide();
    f->close();
    // The fallback differs from the expected value, so a key that was never written would fail
    // this check too.
    EXPECT_EQ(store->readString("Layout", "openpanels", "x"), "");
}

TEST_F(MainWindow, HelpMenuHoldsTheContentsAndAboutAndAnEmptyViewMenuIsHidden)
{
    auto f = makeFrame();
    QMenu* help = f->findChild<QMenu*>("Menu_Help");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->actions().contains(item(*f, "Menu_HelpContents")));
    EXPECT_TRUE(help->actions().contains(item(*f, "Menu_About")));
    EXPECT_FALSE(f->findChild<QMenu*>("Menu_Website")->actions().contains(item(*f, "Menu_About")));
    EXPECT_TRUE(item(*f, "Menu_HelpContents")->isEnabled());
    std::vector<std::string> opened;
    // Takes the place of the real viewer: addresses are recorded and nothing is opened on the
    // desktop.
    f->setWebViewer([&opened](const std::string& a) { opened.push_back(a); });
    item(*f, "Menu_HelpContents")->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{"qrc:/help/index.html"});
    // Nothing of the frame's own is in View: it is not offered.
    QMenu* view = control<QMenu>(f.get(), "Menu_View");
    EXPECT_TRUE(view->actions().isEmpty());
    // A menu's place in the menu bar is shown or hidden through its menuAction(), so that is what
    // has to be asked, not the menu itself.
    EXPECT_FALSE(view->menuAction()->isVisible());
}

TEST_F(MainWindow, EveryHelpPageIsBuiltInAndEveryLinkBetweenThemLeadsToOne)
{
    makeFrame();  // every subsystem's pages are linked into the program
    const std::vector<std::string> pages = {
        TfrmMain::HelpContentsPage,   "qrc:/help/main_window.html", TfrmHardware::HelpPage,
        TfrmEEMEM::HelpPage,          TfrmI2C::HelpPage,            TfrmTFTflash::HelpPage,
        TfrmDDSclock::HelpPage,       TfrmCal::HelpPage,            TfrmDSP::HelpPage,
        "qrc:/help/ad603_curve.html", "qrc:/help/" + calSummaryConfig().helpPage.toStdString(),
        "qrc:/help/" + projectPrintoutConfig().helpPage.toStdString(), "qrc:/help/update.html",
        MemoriesWindow::HelpPage};
    const QRegularExpression href("href=\"([^\"]+)\"");
    int links = 0;
    for (const std::string& page : pages) {
        ASSERT_EQ(page.rfind("qrc:/help/", 0), 0u) << page;
        // Turns the address into a resource path: dropping the four characters "qrc:" and putting
        // ":" in front makes "qrc:/help/update.html" into ":/help/update.html", which QFile can
        // open.
        QFile f(QString::fromStdString(":" + page.substr(4)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page << " is not built in";
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains("<title>")) << page;
        for (auto m = href.globalMatch(html); m.hasNext();) {
            const QString target = m.next().captured(1);
            if (target.startsWith("https://")) continue;  // the maker's pages, on the web
            ++links;
            // Targets are looked up as plain file names in the help folder. A link with a
            // #fragment would therefore be reported as missing even if its page exists.
            EXPECT_TRUE(QFile::exists(":/help/" + target)) << page << " links to a missing " << target.toStdString();
        }
    }
    // Guards the test itself: if the expression stopped matching the pages' markup, the loop would
    // check nothing and still pass.
    EXPECT_GE(links, 20);
}

TEST_F(MainWindow, HelpAskedForFromAModalDialogComesAboveItAndTakesInput)
{
    auto f = makeFrame();
    f->setWebViewer(nullptr);  // our own viewer (the web window behaves alike)
    f->show();
    QDialog modal(f.get());
    modal.setModal(true);
    modal.show();
    QApplication::processEvents();
    f->ShowWebPage("qrc:/help/index.html");
    HelpViewer* viewer = f->helpViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->isVisible());
    ASSERT_NE(viewer->windowHandle(), nullptr);
    // Being a transient child of the dialog's window is what keeps the viewer above it and outside
    // the input block that a modal dialog puts on other windows.
    EXPECT_EQ(viewer->windowHandle()->transientParent(), modal.windowHandle());
    // A click reaches it through the window system: the modal dialog does not block it.
    int presses = 0;
    struct Count : QObject {
        int& n;
        explicit Count(int& c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Only counts and then lets the event go on, so the browser behaves as it would
            // without the filter.
            if (e->type() == QEvent::MouseButtonPress) ++n;
            return false;
        }
    } counter(presses);
    viewer->browser()->viewport()->installEventFilter(&counter);
    const QPoint at = viewer->browser()->viewport()->mapTo(viewer, QPoint(20, 20));
    // Sent to the native window and not to the widget, because an event given straight to the
    // widget would bypass the modal blocking under test. The point is therefore in the viewer's
    // coordinates.
    QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(presses, 1);
    // Asked for from the main window, it is a window of its own again.
    modal.hide();
    f->activateWindow();
    // Sets the active window within Qt directly, since a platform without a window manager may not
    // act on the request above.
    QApplication::setActiveWindow(f.get());
    f->ShowWebPage("qrc:/help/main_window.html");
    EXPECT_EQ(viewer->windowHandle()->transientParent(), nullptr);
}

TEST_F(MainWindow, EveryWindowsHelpButtonOpensItsPageBuiltIntoTheProgram)
{
    addStandardBoard();
    auto f = makeFrame();
    std::vector<std::string> opened;
    f->setWebViewer([&opened](const std::string& a) { opened.push_back(a); });
    // Pairs each page with a function that builds its window, so a window is created only when its
    // turn comes and is destroyed before the next one.
    const std::vector<std::pair<std::string, std::function<QWidget*()>>> windows = {
        {"qrc:/help/hardware.html", [&] { return new TfrmHardware(*f); }},
        {"qrc:/help/eemem.html", [&] { return new TfrmEEMEM(*f); }},
        {"qrc:/help/i2c.html", [&] { return new TfrmI2C(*f); }},
        {"qrc:/help/display_flash.html", [&] { return new TfrmTFTflash(*f); }},
        {"qrc:/help/dds_clock.html", [&] { return new TfrmDDSclock(*f); }},
        {"qrc:/help/ad603_curve.html", [&] { return new TfrmCalCurve(*f); }},
        {"qrc:/help/update.html", [&] { return new TfrmUpdate(*f); }},
    };
    for (const auto& [page, make] : windows) {
        std::unique_ptr<QWidget> w(make());
        auto* help = w->findChild<QPushButton*>("RzBitBtn_Help");
        ASSERT_NE(help, nullptr) << page;
        EXPECT_TRUE(help->isEnabled()) << page;
        // Emptied for each window, so the comparison below proves that this one click opened
        // exactly one page, and the right one.
        opened.clear();
        help->click();
        EXPECT_EQ(opened, std::vector<std::string>{page});
        EXPECT_TRUE(QFile::exists(QString::fromStdString(":" + page.substr(4)))) << page;
    }
}

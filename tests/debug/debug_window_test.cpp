/*
 * Drives the debug monitor window inside the real main frame, with a simulated board answering on
 * virtual time. Clicks and refresh ticks only mark requests in the frame's USB queue; the tests
 * then turn that queue by hand and compare the commands the board received with what the grids
 * show. Pause hooks on the clock let a test act in the middle of an exchange, for instance to
 * click or close. The rest covers saved settings, warnings, the window's lifetime and the pixels
 * of drawn cells.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "debug/debug_feature.h"
#include "debug/debug_grid.h"
#include "debug/debug_link.h"
#include "debug/debug_value.h"
#include "debug/debug_window.h"
#include "link/exchange.h"
#include "link/usb_link.h"
#include "sim/sim_debug_model.h"
#include "tests/support/comma_locale.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::click;
using tarvik::test::control;
using Col = DebugTableModel::Column;

namespace {
// The window's controls, by their names.
DebugGrid* grid(const QObject& w, const char* name) { return control<DebugGrid>(w, name); }
QTimer* refreshTimer(const QObject& w) { return control<QTimer>(w, "refreshTimer"); }
QDoubleSpinBox* refreshSpinBox(const QObject& w) { return control<QDoubleSpinBox>(w, "refreshSpinBox"); }
}  // namespace

// The monitor in the real frame against the simulated firmware listing, on virtual
// time: the frame's timers are stopped and the test turns them by hand.
class DebugMonitor : public tarvik::test::FrameFixture {
protected:
    // The frame is left unmade here, so a test can put settings into the store before start()
    // reads them.
    void SetUp() override
    {
        board = &addStandardBoard();
        auto m = std::make_shared<SimDebugModel>();
        model = m.get();
        board->addModel(m);
    }
    void TearDown() override
    {
        // The hook goes first, since it may refer to locals of the finished test and closing the
        // frame could pause the clock again.
        clock.setPauseHook({});
        frame.reset();
    }
    void start()
    {
        frame = makeFrame();
        // One status tick finds the controller and marks requests in the queue, which have to be
        // served before a test counts its own commands.
        frame->Timer_USBstatusTimer();
        serve();
        ASSERT_TRUE(frame->model().controllerPresent());
    }
    TfrmDebug* open()
    {
        // The button opens the monitor or returns to the open one. The result is null if no
        // monitor is open afterwards.
        control<QPushButton>(frame.get(), "RzBitBtn_Debug")->click();
        return debugMonitor(*frame);
    }
    bool anyPending() const
    {
        for (int s = 0; s < UsbQueue::SlotCount; ++s)
            if (frame->Queue.isPending(s)) return true;
        return false;
    }
    void serve()
    {
        // The limit of two turns per slot keeps a request that marks itself again from looping for
        // ever. The timer is stopped after each turn, so the event loop cannot run the queue
        // behind the test's back.
        for (int i = 0; i < 2 * UsbQueue::SlotCount && anyPending(); ++i) {
            frame->Timer_USBqueueTimer();
            frame->Timer_USBqueue->stop();
        }
    }
    // A click, and the link's ticks that serve what it asked for.
    void clickAndServe(const QObject* w, const char* name)
    {
        tarvik::test::click(w, name);
        serve();
    }
    // Slot 29 asked for with an exchange of another window: the DDS status read.
    void requestStatusRead(bool& read)
    {
        // The flag is captured by reference and has to live until the queue has run the request.
        // The 50 ms between command and answer is the pause that the hooks below wait for.
        frame->link().request(29, frame.get(), [&read](TUsb& usb) {
            uint8_t block[28];
            read = readExchange(usb, "$$$DDS_S", 50, block, sizeof block);
        });
    }
    std::vector<std::string> commandsSince(size_t n) const
    {
        // n is the size of the command list taken before the action under test, so the result
        // holds only what that action sent.
        return std::vector<std::string>(board->commands.begin() + long(n), board->commands.end());
    }
    // The default "-" tells a key that was not written from one holding an empty text or 0.
    std::string stored(const char* key) const { return store->readString("DebugForm", key, "-"); }
    static QMdiSubWindow* sub(TfrmDebug* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }
    // Qt frees objects marked with deleteLater from its event loop, which does not run here, so
    // those events are sent by hand.
    static void deferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static std::string cell(DebugGrid* g, int row, int col) { return g->cellText(row, col).toStdString(); }
    // The visible "View" entry of the frame's menu bar.
    QAction* visibleView() const
    {
        // More than one visible entry fails the test, as the frame and the monitor could otherwise
        // both show a View menu.
        QAction* found = nullptr;
        for (QAction* a : frame->menuBar()->actions())
            if (a->text() == "View" && a->isVisible()) {
                EXPECT_EQ(found, nullptr);
                found = a;
            }
        return found;
    }

    SimBoard* board = nullptr;
    SimDebugModel* model = nullptr;
    std::unique_ptr<TfrmMain> frame;
};

TEST_F(DebugMonitor, OpensOnceAsANormalWindowAndItsViewMenuShowsWhileItIsActive)
{
    start();
    EXPECT_TRUE(control<QPushButton>(frame.get(), "RzBitBtn_Debug")->isEnabled());
    EXPECT_EQ(visibleView(), nullptr);  // the frame has nothing of its own to view
    TfrmDebug* w = open();
    ASSERT_NE(w, nullptr);
    // A second click must return the same window instead of adding another to the frame.
    EXPECT_EQ(open(), w);
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(sub(w)->isMaximized());  // the other panels stay in reach
    EXPECT_EQ(w->windowTitle().toStdString(), "ATmega2560 internal variable display");
    EXPECT_EQ(visibleView(), control<QMenu>(*w, "Menu_View")->menuAction());
    EXPECT_EQ(control<QLabel>(*w, "refreshLabel")->text().toStdString(), "Auto refesh (sec)");
    EXPECT_EQ(refreshSpinBox(*w)->minimum(), 0.2);
    EXPECT_EQ(refreshSpinBox(*w)->maximum(), 100.0);
    EXPECT_FALSE(refreshTimer(*w)->isActive());
    auto header = [](DebugGrid* g, int c) {
        return g->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    };
    EXPECT_EQ(header(grid(*w, "dxDBGrid_DebugA"), Col::ColVARNAME), "Name  ");
    EXPECT_EQ(header(grid(*w, "dxDbGrid_DebugB"), Col::ColVARNAME), "   Name");
    EXPECT_TRUE(grid(*w, "dxDbGrid_DebugB")->isColumnHidden(Col::ColID));
    EXPECT_TRUE(grid(*w, "dxDBGrid_DebugA")->isColumnHidden(Col::ColSHOWAS));

    // The View menu's items are the tool strip's.
    click(*w, "Menu_ViewAutoVars");
    EXPECT_TRUE(control<QCheckBox>(*w, "autoVarsCheck")->isChecked());
    const size_t before = board->commands.size();
    click(*w, "Menu_ViewVar");
    serve();
    EXPECT_EQ(commandsSince(before), std::vector<std::string>{"$$$DBG_V"});

    // Closing takes the window out of the frame's reach at once, but the object lives on until the
    // deferred delete. The guarded pointer turns null only then.
    QPointer<TfrmDebug> p(w);
    click(*w, "RzBitBtn_Exit");
    EXPECT_EQ(debugMonitor(*frame), nullptr);
    serve();  // the device reset
    EXPECT_FALSE(frame->Queue.isPending(TfrmDebug::SlotDebug));
    deferredDeletes();
    EXPECT_FALSE(p);
    EXPECT_EQ(visibleView(), nullptr);
    EXPECT_NE(open(), nullptr);  // and it opens again
}

TEST_F(DebugMonitor, AllAndVarReadAtOnceAndEachRowIsDrawnAsItAsks)
{
    start();
    TfrmDebug* w = open();
    // The count is taken after opening, so the list below holds the two reads of the click alone.
    size_t n = board->commands.size();
    clickAndServe(w, "allButton");
    EXPECT_EQ(commandsSince(n), (std::vector<std::string>{"$$$DBG_V", "$$$DBG_P"}));
    EXPECT_FALSE(frame->Queue.isPending(TfrmDebug::SlotDebug));
    DebugGrid* a = grid(*w, "dxDBGrid_DebugA");
    DebugGrid* b = grid(*w, "dxDbGrid_DebugB");
    ASSERT_EQ(a->model()->rowCount(), 17);
    ASSERT_EQ(b->model()->rowCount(), 22);
    EXPECT_EQ(cell(a, 8, Col::ColID), "9");
    EXPECT_EQ(cell(a, 8, Col::ColVARNAME), "KeyState");
    EXPECT_EQ(cell(a, 8, Col::ColVARVALUE), "hex  A5  bin  1010 0101");
    EXPECT_EQ(cell(a, 11, Col::ColVARVALUE), "dec  4294967295");
    EXPECT_EQ(cell(a, 0, Col::ColVARVALUE), "str   2.07");
    EXPECT_EQ(cell(b, 2, Col::ColVARNAME), "PORTB");
    EXPECT_EQ(cell(b, 2, Col::ColVARVALUE), "hex  20  bin  0010 0000");

    // A click on a header sorts, and the order holds through the next reply.
    QHeaderView* h = a->horizontalHeader();
    // The point lies 5 pixels inside the name column's header. A header sorts on release, so both
    // press and release are sent to its viewport.
    const QPointF at(h->sectionViewportPosition(Col::ColVARNAME) + 5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, h->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, h->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &release);
    EXPECT_EQ(cell(a, 0, Col::ColVARNAME), "AdcFwd");
    n = board->commands.size();
    clickAndServe(w, "varButton");
    EXPECT_EQ(commandsSince(n), std::vector<std::string>{"$$$DBG_V"});
    // The new reply replaces all rows, and without sorting them again FwVersion would be back on
    // top.
    EXPECT_EQ(cell(a, 0, Col::ColVARNAME), "AdcFwd");
    EXPECT_EQ(cell(a, 16, Col::ColVARNAME), "Uptime_s");
}

TEST_F(DebugMonitor, AButtonAndASlotExchangeNeverShareTheWire)
{
    start();
    TfrmDebug* w = open();
    // "All" clicked while another window's exchange waits between command and answer.
    bool read = false;
    requestStatusRead(read);
    bool clicked = false;
    // The first 50 ms pause lies between the status read's command and its answer. The flag limits
    // the hook to one click, as later pauses may have the same length.
    clock.setPauseHook([&](int ms) {
        if (ms == 50 && !clicked) {
            clicked = true;
            click(*w, "allButton");
        }
    });
    size_t n = board->commands.size();
    serve();
    clock.setPauseHook({});
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(read);  // nothing came between its command and its answer
    // The order shows that the click waited: its commands follow the finished status read.
    EXPECT_EQ(commandsSince(n), (std::vector<std::string>{"$$$DDS_S", "$$$DBG_V", "$$$DBG_P"}));
    EXPECT_EQ(grid(*w, "dxDbGrid_DebugB")->model()->rowCount(), 22);

    // The other way round: the queue timer firing while "All" waits runs nothing.
    read = false;
    int ticks = 0;
    model->fault = SimDebugModel::Fault::Silent;
    // Each poll of the silent wait asks for the status read and turns the queue, which must run
    // nothing while the link is busy. The cap on ticks keeps this from repeating through both
    // four-second waits.
    clock.setPauseHook([&](int ms) {
        if (ms != DebugPollMs || ticks > 10) return;
        requestStatusRead(read);
        frame->Timer_USBqueueTimer();
        frame->Timer_USBqueue->stop();
        ++ticks;
    });
    n = board->commands.size();
    click(*w, "allButton");
    // The click has only marked its request. This turn runs it, and the hook's turns happen nested
    // inside it.
    frame->Timer_USBqueueTimer();
    frame->Timer_USBqueue->stop();
    clock.setPauseHook({});
    EXPECT_GT(ticks, 0);
    EXPECT_FALSE(read);
    EXPECT_EQ(commandsSince(n), (std::vector<std::string>{"$$$DBG_V", "$$$DBG_P"}));
    // The status read was put off, not lost, and runs once the link is free.
    serve();
    EXPECT_TRUE(read);
}

TEST_F(DebugMonitor, AutoRefreshMarksSlot37OnlyWhileTheControllerIsPresent)
{
    start();
    TfrmDebug* w = open();
    click(*w, "autoPortsCheck");
    EXPECT_TRUE(refreshTimer(*w)->isActive());
    EXPECT_EQ(refreshTimer(*w)->interval(), 2000);
    EXPECT_EQ(stored("DebugAutoPorts"), "1");
    // The setting is kept in tenths of a second while the timer counts milliseconds, so 0.2 is
    // stored as 2 and run as 200.
    refreshSpinBox(*w)->setValue(0.2);
    EXPECT_EQ(refreshTimer(*w)->interval(), 200);
    EXPECT_EQ(stored("DebugRefresh"), "2");
    refreshSpinBox(*w)->setValue(0.3);  // 0.29999… as a double
    EXPECT_EQ(refreshTimer(*w)->interval(), 300);
    EXPECT_EQ(stored("DebugRefresh"), "3");

    const size_t n = board->commands.size();
    // Virtual time does not drive Qt's timers, so the tick is called directly.
    w->refreshTimerTick();
    EXPECT_TRUE(frame->Queue.isPending(TfrmDebug::SlotDebug));
    EXPECT_TRUE(board->commands.size() == n);  // only marked; the queue runs it
    serve();
    EXPECT_EQ(commandsSince(n), std::vector<std::string>{"$$$DBG_P"});
    EXPECT_EQ(grid(*w, "dxDbGrid_DebugB")->model()->rowCount(), 22);
    EXPECT_EQ(grid(*w, "dxDBGrid_DebugA")->model()->rowCount(), 0);

    // Without a controller a tick must leave the slot unmarked, or requests would be queued for a
    // device that cannot answer.
    frame->model().setControllerPresent(false);
    w->refreshTimerTick();
    EXPECT_FALSE(frame->Queue.isPending(TfrmDebug::SlotDebug));

    click(*w, "autoPortsCheck");
    EXPECT_FALSE(refreshTimer(*w)->isActive());
    EXPECT_EQ(stored("DebugAutoPorts"), "0");
}

// A refresh asked for while a click still waits for the link replaces its request, and
// carries the click along: one exchange reads both.
TEST_F(DebugMonitor, ARefreshBeforeTheLinkTookAClickCarriesIt)
{
    start();
    TfrmDebug* w = open();
    click(*w, "autoPortsCheck");
    const size_t n = board->commands.size();
    click(*w, "varButton");
    // Both requests use the same slot and the later one replaces the earlier. Without carrying the
    // click along, only the ports would be read.
    w->refreshTimerTick();
    serve();
    EXPECT_EQ(commandsSince(n), (std::vector<std::string>{"$$$DBG_V", "$$$DBG_P"}));
    EXPECT_EQ(grid(*w, "dxDBGrid_DebugA")->model()->rowCount(), 17);
    // Served: the next refresh reads the ports alone.
    w->refreshTimerTick();
    serve();
    EXPECT_EQ(commandsSince(n).back(), "$$$DBG_P");
    // Two commands from the joined exchange and one from this refresh: the click was used up and
    // is not repeated.
    EXPECT_EQ(commandsSince(n).size(), 3u);
}

TEST_F(DebugMonitor, SavedLayoutAndOptionsApplyAtSetUpAndAreWrittenOnlyAfterIt)
{
    // These are written before start(), since the window reads them while it is set up. The
    // refresh period of 5 tenths must come out as 0.5 seconds and 500 ms.
    store->writeString("DebugForm", "DebugIdColWidthA", "5");  // below the column's 22
    store->writeString("DebugForm", "DebugVarNameColWidthA", "120");
    store->writeString("DebugForm", "DebugVarNameColWidthB", "70");
    store->writeString("DebugForm", "DebugSplitterPosition", "420");
    store->writeString("DebugForm", "DebugAutoVars", "1");
    store->writeString("DebugForm", "DebugRefresh", "5");
    store->writeString("DebugForm", "DebugViewVars", "0");
    start();
    TfrmDebug* w = open();
    QHeaderView* ha = grid(*w, "dxDBGrid_DebugA")->horizontalHeader();
    EXPECT_EQ(ha->sectionSize(Col::ColID), 22);
    EXPECT_EQ(ha->sectionSize(Col::ColVARNAME), 120);
    EXPECT_EQ(grid(*w, "dxDbGrid_DebugB")->horizontalHeader()->sectionSize(Col::ColVARNAME), 70);
    EXPECT_TRUE(control<QCheckBox>(*w, "autoVarsCheck")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*w, "autoPortsCheck")->isChecked());
    EXPECT_EQ(refreshSpinBox(*w)->value(), 0.5);
    EXPECT_TRUE(refreshTimer(*w)->isActive());
    EXPECT_EQ(refreshTimer(*w)->interval(), 500);
    // Applying them wrote nothing back.
    EXPECT_EQ(stored("DebugIdColWidthA"), "5");
    // This key was not in the store, so a "-" shows that setting the controls from saved values
    // did not set off a save.
    EXPECT_EQ(stored("DebugAutoPorts"), "-");

    // From now on a change saves its group.
    ha->resizeSection(Col::ColVARNAME, 100);
    EXPECT_EQ(stored("DebugIdColWidthA"), "22");
    EXPECT_EQ(stored("DebugVarNameColWidthA"), "100");
    EXPECT_EQ(stored("DebugSplitterPosition"), "420");
    const int value = ha->sectionSize(Col::ColVARVALUE);
    // The value column takes what the Id and name columns leave of the grid's width, less 21, but
    // at least 220.
    EXPECT_EQ(value, std::max(220, grid(*w, "dxDBGrid_DebugA")->width() - 22 - 100 - 21));
    // A width below the column's minimum is raised to it, here from 40 to 75.
    ha->resizeSection(Col::ColVARNAME, 40);
    EXPECT_EQ(ha->sectionSize(Col::ColVARNAME), 75);
    click(*w, "autoPortsCheck");
    EXPECT_EQ(stored("DebugAutoPorts"), "1");
    EXPECT_EQ(stored("DebugViewVars"), "0");  // kept as it was
    EXPECT_EQ(stored("DebugViewPorts"), "1");
}

TEST_F(DebugMonitor, TheSplitterRefusesPositionsLeftOf360)
{
    store->writeString("DebugForm", "DebugSplitterPosition", "420");
    start();
    // The frame is shown at a fixed size, because a splitter has real pane widths only once it is
    // laid out.
    frame->resize(1200, 800);
    frame->show();
    TfrmDebug* w = open();
    QApplication::processEvents();
    QSplitter* s = control<QSplitter>(*w, "splitter");
    EXPECT_EQ(s->sizes()[0], 420);  // the saved position, kept through the maximising
    EXPECT_EQ(stored("DebugSplitterPosition"), "420");
    QWidget* h = s->handle(1);
    // toX is the wanted width of the left pane. The handle is gripped 5 pixels from its edge, so
    // the target is toX + 5 in the splitter's coordinates, turned back into the handle's own for
    // the events.
    auto drag = [&](int toX) {
        const QPointF local(5, 20);
        QMouseEvent press(QEvent::MouseButtonPress, local, h->mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h, &press);
        const QPointF to = h->mapFromGlobal(s->mapToGlobal(QPointF(toX + 5, 20)));
        QMouseEvent move(QEvent::MouseMove, to, h->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(h, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, h->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h, &release);
    };
    drag(500);
    EXPECT_EQ(s->sizes()[0], 500);
    EXPECT_EQ(stored("DebugSplitterPosition"), "500");
    // A drag to 200 stops at 360, and the stored position is the corrected one.
    drag(200);
    EXPECT_EQ(s->sizes()[0], 360);
    EXPECT_EQ(stored("DebugSplitterPosition"), "360");
    // The value columns follow their panes.
    QHeaderView* hb = grid(*w, "dxDbGrid_DebugB")->horizontalHeader();
    // The Id column of this grid is hidden and takes no width, so only the name column and 21 are
    // taken off, with 160 as the least.
    EXPECT_EQ(hb->sectionSize(Col::ColVARVALUE),
              std::max(160, grid(*w, "dxDbGrid_DebugB")->width() - hb->sectionSize(Col::ColVARNAME) - 21));
}

TEST_F(DebugMonitor, FailuresWarnOnTheirSixthAndTheGridKeepsWhatItHad)
{
    start();
    TfrmDebug* w = open();
    model->fault = SimDebugModel::Fault::CountMismatch;
    // A mismatched count is no reason to drop rows: five such replies fill the grid without a
    // message, and the sixth adds the warning.
    for (int i = 0; i < 5; ++i) clickAndServe(w, "varButton");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(grid(*w, "dxDBGrid_DebugA")->model()->rowCount(), 17);  // every row sent is listed
    clickAndServe(w, "varButton");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(messages.lastText(),
              "Debug data requested from Quelta.\r\nCount of received items doesn't match checksum.");

    // No byte: each request ends after 4 s, the rows stay.
    messages.clear();
    model->fault = SimDebugModel::Fault::Silent;
    // Each request waits out its full four seconds of virtual time. With no reply there is nothing
    // to replace the rows with, so the 17 stay.
    for (int i = 0; i < 5; ++i) {
        const int64_t t = clock.nowMs();
        clickAndServe(w, "varButton");
        EXPECT_GT(clock.nowMs() - t, DebugReplyWaitMs);
    }
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(grid(*w, "dxDBGrid_DebugA")->model()->rowCount(), 17);
    clickAndServe(w, "varButton");
    EXPECT_EQ(messages.lastText(),
              "Debug data requested from Quelta.\r\nInput queue remains empty after 4 seconds.");

    // A reply that ends early lists what came, without a word.
    messages.clear();
    model->fault = SimDebugModel::Fault::NoEnd;
    clickAndServe(w, "varButton");
    // The 17 variables and the empty row that closes a reply without an END line make 18.
    EXPECT_EQ(grid(*w, "dxDBGrid_DebugA")->model()->rowCount(), 18);
    model->fault = SimDebugModel::Fault::Short;
    // A reply too short to hold a list leaves the grid alone, so the 18 rows are those of the
    // request before. One short reply is also below the warning's count.
    clickAndServe(w, "varButton");
    EXPECT_EQ(grid(*w, "dxDBGrid_DebugA")->model()->rowCount(), 18);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DebugMonitor, ClosingDuringTheWaitEndsItAndFreesTheWindowAfterwards)
{
    start();
    TfrmDebug* w = open();
    QPointer<TfrmDebug> p(w);
    model->fault = SimDebugModel::Fault::Silent;
    const int64_t t = clock.nowMs();
    const size_t n = board->commands.size();
    // The window is closed from inside its own exchange, so it has to stay alive until that
    // exchange has returned. The closing() check keeps the hook from closing it again in later
    // pauses.
    clock.setPauseHook([&](int) {
        if (p && !p->closing() && clock.nowMs() - t > 1000) sub(p)->close();
    });
    clickAndServe(w, "allButton");
    clock.setPauseHook({});
    // Closing came just after 1000 ms, and the 100 ms of slack is far below the four seconds a
    // full wait would take.
    EXPECT_LT(clock.nowMs() - t, 1100);
    EXPECT_EQ(commandsSince(n), std::vector<std::string>{"$$$DBG_V"});  // the ports never asked
    EXPECT_EQ(debugMonitor(*frame), nullptr);
    // The link must be free again, or the queue would stay blocked for the other windows.
    EXPECT_FALSE(frame->Queue.onWire());
    deferredDeletes();
    EXPECT_FALSE(p);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DebugMonitor, ClosingResetsTheDeviceButNeverInsideAnotherExchange)
{
    start();
    TfrmDebug* w = open();
    // Bytes on their way are dropped by the reset.
    board->answer({1, 2, 3});
    click(*w, "RzBitBtn_Exit");
    serve();
    // Bytes still under way get 50 ms to arrive, so an empty input shows that the reset dropped
    // them.
    clock.advance(50);
    EXPECT_EQ(board->available(), 0u);

    // Closed while another exchange waits for its answer: that answer arrives whole,
    // and the reset comes after it, through slot 37.
    w = open();
    bool read = false;
    requestStatusRead(read);
    clock.setPauseHook([&](int ms) {
        // Once the monitor is closed debugMonitor returns null, which keeps later 50 ms pauses
        // from clicking again.
        if (ms == 50 && debugMonitor(*frame)) click(*w, "RzBitBtn_Exit");
    });
    // A single turn and not serve(): the reset has to be still waiting in its slot for the check
    // below.
    frame->Timer_USBqueueTimer();
    frame->Timer_USBqueue->stop();
    clock.setPauseHook({});
    EXPECT_TRUE(read);
    EXPECT_EQ(debugMonitor(*frame), nullptr);
    EXPECT_TRUE(frame->Queue.isPending(TfrmDebug::SlotDebug));
    board->answer({4, 5});
    clock.advance(50);
    // The bytes have arrived by now, and the reset that runs here has to clear them.
    serve();
    EXPECT_EQ(board->available(), 0u);
    EXPECT_FALSE(frame->Queue.isPending(TfrmDebug::SlotDebug));

    // The frame's close closes the monitor too.
    w = open();
    QPointer<TfrmDebug> p(w);
    // The frame's own close must take the monitor with it, so that no window is left working on a
    // closed frame.
    frame->close();
    EXPECT_EQ(debugMonitor(*frame), nullptr);
    deferredDeletes();
    EXPECT_FALSE(p);
}

TEST_F(DebugMonitor, CellsAreDrawnInTheirColoursAndPlaces)
{
    DebugTableModel table({"Id", "Name  ", "   Value", "T", "S"});
    // The rows give three forms: a value with hex and binary labels, a blank cell for an L shown
    // as binary, and a plain number that its show-as S turns green.
    table.setRows({{1, "KeyState", "165", "B", "B"},
                   {2, "Timer2Ovf", "4711", "L", "B"},
                   {3, "Green", "7", "B", "S"}});
    DebugCellDelegate d;
    QStyleOptionViewItem opt;
    opt.font = QApplication::font();
    // Without smoothing every pixel of a glyph has the pen's own colour.
    opt.font.setStyleStrategy(QFont::NoAntialias);
    opt.font.setPixelSize(12);
    opt.palette.setColor(QPalette::Base, Qt::white);
    opt.rect = QRect(0, 0, 300, 18);
    auto render = [&](int row, int col) {
        QImage img(300, 18, QImage::Format_RGB32);
        // The image starts out black, so white in its far corner proves that the delegate filled
        // the background itself.
        img.fill(Qt::black);
        QPainter p(&img);
        d.paint(&p, opt, table.index(row, col));
        return img;
    };
    // Columns in which a colour appears, as [first, last].
    auto span = [](const QImage& img, QColor c) {
        // The pair stays at -1 if the colour does not appear. The match is exact, which works
        // because smoothing is off.
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (img.pixelColor(x, y) == c) {
                    if (first < 0) first = x;
                    last = x;
                }
        return std::pair(first, last);
    };
    const QColor teal(0, 0x80, 0x80), navy(0, 0, 0x80), blue(0, 0, 0xFF), green(0, 0x80, 0);

    const QImage v = render(0, Col::ColVARVALUE);
    EXPECT_EQ(v.pixelColor(299, 17), QColor(Qt::white));  // the grid's colour, filled
    const auto [labelFrom, labelTo] = span(v, teal);
    const auto [valueFrom, valueTo] = span(v, navy);
    // The first label starts at the inset, with up to 4 pixels for the blank edge of its glyph.
    EXPECT_GE(labelFrom, DebugCellInset);
    EXPECT_LT(labelFrom, DebugCellInset + 4);
    EXPECT_GE(valueFrom, DebugCellInset + DebugLabelOffset);
    EXPECT_GT(labelTo, DebugBinaryColumn);   // the "bin  " label
    // Navy beyond the second label's offset shows that the binary digits were drawn too, not just
    // the hex value.
    EXPECT_GT(valueTo, DebugBinaryColumn + DebugLabelOffset);

    const QImage blank = render(1, Col::ColVARVALUE);
    EXPECT_EQ(span(blank, QColor(Qt::white)), std::pair(0, 299));
    // The span gives only the outermost white columns, so stray pixels between them have to be
    // counted.
    int ink = 0;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 18; ++y) ink += blank.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_EQ(ink, 0);

    // A first column of 0 or more means the colour occurs somewhere in the cell.
    EXPECT_GE(span(render(2, Col::ColVARVALUE), green).first, 0);
    const auto [nameFrom, nameTo] = span(render(0, Col::ColVARNAME), blue);
    EXPECT_GT(nameFrom, 150);  // right-aligned
    EXPECT_LE(nameTo, 299 - DebugNameRightGap);
    // The name's last pixel has to lie within 4 pixels of the gap at the right edge, which also
    // catches text that stops too early.
    EXPECT_GT(nameTo, 299 - DebugNameRightGap - 4);
    const auto [idFrom, idTo] = span(render(0, Col::ColID), teal);
    // The middle of the digit's first and last column should be near 150, half of the 300 pixel
    // cell. The 6 pixels allow for the shape of the glyph.
    EXPECT_NEAR((idFrom + idTo) / 2.0, 150, 6);  // centred
}

TEST_F(DebugMonitor, RendersOffscreenWithBothGridsFilled)
{
    store->writeString("DebugForm", "DebugSplitterPosition", "440");
    start();
    frame->resize(1180, 640);
    frame->show();
    TfrmDebug* w = open();
    clickAndServe(w, "allButton");
    // Pending layout and paint events are handled first, so the picture shows the filled grids.
    QApplication::processEvents();
    const QImage img = frame->grab().toImage();
    ASSERT_FALSE(img.isNull());
    const QImage picture = grid(*w, "dxDbGrid_DebugB")->viewport()->grab().toImage();
    // Text is smoothed here, unlike in the cell test, so a range of dark blues is accepted instead
    // of one exact colour.
    bool navy = false;
    for (int x = 0; x < picture.width() && !navy; ++x)
        for (int y = 0; y < picture.height() && !navy; ++y) navy = picture.pixelColor(x, y).blue() > 0x60 &&
                                                                 picture.pixelColor(x, y).red() < 0x30 &&
                                                                 picture.pixelColor(x, y).green() < 0x30;
    EXPECT_TRUE(navy);
    // The documentation picture is made by running this test with the variable set.
    const QByteArray dir = qgetenv("TARVIK_SCREENSHOT_DIR");
    // Without the variable nothing is written, so an ordinary run leaves no files behind.
    if (!dir.isEmpty()) {
        EXPECT_TRUE(img.save(QString::fromLocal8Bit(dir) + "/debug_monitor.png"));
    }
}

// The refresh period shows the point of the settings it is kept in, whatever the locale.
TEST_F(DebugMonitor, TheRefreshPeriodShowsAPointUnderACommaLocale)
{
    // The locale has to be in force before the window is built, and the guard must last through
    // the check. If it cannot be set, the test stops with the reason.
    test::CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << comma.why();
    start();
    TfrmDebug* w = open();
    ASSERT_NE(w, nullptr);
    refreshSpinBox(*w)->setValue(0.5);
    // A spin box that followed the locale would show "0,5".
    EXPECT_EQ(refreshSpinBox(*w)->text(), "0.5");
}

/*
 * Runs the real panel window on top of the main frame, with a simulated board, DSP model and clock
 * beneath. The timers are stopped and their slots called by hand: a tick requests a queue slot,
 * runQueue carries it out over the simulated link, and the answer then appears in the widgets.
 * Slot 30 is the status poll, 39 telemetry and 42 a parameter or switch write, and the tests check
 * these numbers directly. Widgets are found by object name, so renaming one breaks the lookups
 * here. Two tests compare drawn pixels, and one replaces the USB route with a pseudo-terminal.
 */
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QFile>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/help_viewer.h"
#include "app/main_window.h"
#include "core/params.h"
#include "dsppanel/dsp_blocks.h"
#include "dsppanel/dsp_delegates.h"
#include "dsppanel/dsp_window.h"
#include "link/vale_com_port.h"
#include "sim/sim_dsp_model.h"
#include "sim/sim_dsp_pty.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"
#include "tests/support/pixels.h"
#include "widgets/dim_overlay.h"
#include "widgets/scaled_meter.h"
#include "widgets/segment_meter.h"

using namespace tarvik;
using test::click;
using test::control;

namespace {

// The panel's controls that come three or six at a time, by their names.
const char* const GridNames[3] = {"dxDBGrid_DSPleft", "dxDBGrid_DSPmid", "dxDBGrid_DSPright"};
// These tables are indexed by grid: 0 left, 1 middle, 2 right. The three name tables for editors
// and menu items must keep the order of GridNames.
const char* const SpinNames[3] = {"RzSpinEdit_ValueLeft", "RzSpinEdit_ValueMid", "RzSpinEdit_ValueRight"};
const char* const Set254Names[3] = {"MI_Set254_Left", "MI_Set254_Mid", "MI_Set254_Right"};
const char* const BackupNames[3] = {"MI_SetBackup_Left", "MI_SetBackup_Mid", "MI_SetBackup_Right"};
// switchBox indexes this table with a SwitchBox value, so the names must stay in the order of that
// enum.
const char* const BoxNames[BoxCount] = {"RzChBx_Denoiser", "RzChBx_NoiseBlank", "RzChBx_AutoNotch",
                                        "RzChBx_ManualNotch", "RzChBx_VoxQsk", "RzChBx_SpeechComp"};

// Owns the frame and the panel built on it. The panel is declared after the frame and is therefore
// destroyed first, which matters because it was constructed with a reference to the frame.
class DspWindow : public tarvik::test::FrameFixture {
protected:
    void SetUp() override
    {
        board = &addStandardBoard();
        dsp = &ensureSimDspModel(*board, true);
        frame = makeFrame();
        ASSERT_TRUE(usb.CheckConnection());
        // The controller is marked present before the panel is built, so the panel opens in its
        // connected state.
        frame->model().setControllerPresent(true);
        panel = std::make_unique<TfrmDSP>(*frame);
        // With its timers stopped the panel polls when a test calls a slot and at no other time,
        // which makes the command counts exact.
        for (QTimer* t : panel->findChildren<QTimer*>()) t->stop();
    }
    // The queue timer's ticks until nothing is pending.
    void runQueue()
    {
        // Two full rounds of slots leave room for requests made while an earlier one runs. The
        // timer is stopped after each tick so that the event loop cannot add ticks of its own.
        for (int i = 0; i < 2 * UsbQueue::SlotCount; ++i) {
            frame->Timer_USBqueueTimer();
            frame->Timer_USBqueue->stop();
        }
    }
    long count(const std::string& cmd) const
    {
        return long(std::count(board->commands.begin(), board->commands.end(), cmd));
    }
    static void pressOn(QWidget* w)
    {
        // A press without a release, delivered straight to the widget, so the result does not
        // depend on window focus or the real mouse.
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    static void typeInto(QWidget* w, const QString& text)
    {
        // Keys are sent directly to the widget one character at a time, and Return then finishes
        // the edit as a user would.
        for (QChar c : text) {
            QKeyEvent k(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &k);
        }
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &ret);
    }
    QTableView* gridView(size_t g) const { return control<QTableView>(*panel, GridNames[g]); }
    QDoubleSpinBox* valueSpin(size_t g) const { return control<QDoubleSpinBox>(*panel, SpinNames[g]); }
    QAction* set254Item(size_t g) const { return control<QAction>(*panel, Set254Names[g]); }
    QAction* backupItem(size_t g) const { return control<QAction>(*panel, BackupNames[g]); }
    QCheckBox* switchBox(SwitchBox b) const { return control<QCheckBox>(*panel, BoxNames[b]); }
    // The widgets are numbered from 1 while callers count from 0, so index 0 is RzLabel_Fwd1.
    QLabel* fwdLabel(size_t i) const { return control<QLabel>(*panel, QString("RzLabel_Fwd%1").arg(i + 1)); }
    QLabel* refLabel(size_t i) const { return control<QLabel>(*panel, QString("RzLabel_Ref%1").arg(i + 1)); }

    SimBoard* board = nullptr;
    SimDspModel* dsp = nullptr;
    std::unique_ptr<TfrmMain> frame;
    std::unique_ptr<TfrmDSP> panel;
};

}  // namespace

TEST_F(DspWindow, PollsStatusAndTelemetryAndShowsThemOnUsb)
{
    EXPECT_EQ(control<QLabel>(*panel, "RzLabel_Telem")->text().toStdString(), "USB-Quelta");
    runQueue();  // the full-scale read requested at opening
    EXPECT_EQ(count("$$$SWR_F"), 1);
    // The three labels divide the scale into thirds, so a full scale of 150 W starts with 50.
    EXPECT_EQ(fwdLabel(0)->text().toStdString(), "50");
    // These slots merely ask for the reads. The commands reach the board in the runQueue that
    // follows, so the counts would still be 0 before it.
    panel->Timer_DSPTimer();
    panel->Timer_TelemTimer();
    runQueue();
    EXPECT_EQ(count("$$$DSP_A"), 1);
    EXPECT_EQ(count("$$$DSP_T"), 1);
    QAbstractItemModel* m = gridView(0)->model();
    // Shown through the parameter set's multiplier (100 when no set is loaded).
    const int mult = frame->Params ? frame->Params->Multiplier[31] : 100;
    // Model row 9 is table row 10, which holds parameter 31.
    EXPECT_EQ(m->index(9, 2).data().toString().toStdString(),
              displayValue(mult, dsp->effective(31)));
    EXPECT_EQ(control<QPushButton>(*panel, "RzBitBtn_Mode")->text().toStdString(), "USB");
    EXPECT_FALSE(control<QLabel>(*panel, "RzLabel_ss")->text().isEmpty());
    EXPECT_FALSE(set254Item(0)->isVisible());  // green set: no 254 item

    // "Lock display" stops both polls; an edit hold skips nine status ticks.
    control<QCheckBox>(*panel, "RzChBox_Lock")->setChecked(true);
    panel->Timer_DSPTimer();
    panel->Timer_TelemTimer();
    EXPECT_FALSE(frame->Queue.isPending(30));
    EXPECT_FALSE(frame->Queue.isPending(39));
    control<QCheckBox>(*panel, "RzChBox_Lock")->setChecked(false);
    // A press on a grid starts the hold. Nine ticks pass without a request and the tenth asks
    // again.
    panel->gridMousePressed(0, 2);
    for (int i = 0; i < 9; ++i) panel->Timer_DSPTimer();
    EXPECT_FALSE(frame->Queue.isPending(30));
    panel->Timer_DSPTimer();
    EXPECT_TRUE(frame->Queue.isPending(30));

    board->transmitting = true;
    panel->Timer_TelemTimer();
    runQueue();
    EXPECT_FALSE(control<QLabel>(*panel, "RzPanel_RT")->isHidden());
    EXPECT_GT(control<SegmentMeter>(*panel, "RzMeter_Fwd")->lit(), 0);
    // The receive gain grid has no place while transmitting, and the scale's top caption changes
    // to match.
    EXPECT_TRUE(control<QTableView>(*panel, "dxDBGrid_Gain")->isHidden());
    EXPECT_EQ(control<QLabel>(*panel, "RzLabel_S930")->text().toStdString(), "Tx out");
}

TEST_F(DspWindow, SwitchClicksAfterTheBlockAndTheColourButtons)
{
    // A first status gives the boxes the DSP's own state, so the clicks below start from known
    // positions.
    panel->Timer_DSPTimer();
    runQueue();
    QCheckBox* nb = switchBox(BoxNoiseBlank);
    nb->click();  // within the first two seconds: nothing
    // An ignored click must also put the box back, or it would show a state that was never
    // requested.
    EXPECT_FALSE(nb->isChecked());
    EXPECT_FALSE(frame->Queue.isPending(42));
    // Calls the slot that ends the click block, instead of waiting for its two seconds.
    panel->Timer_UnblockChBoxClicksTimer();
    nb->click();
    EXPECT_TRUE(frame->Queue.isPending(42));
    runQueue();
    EXPECT_EQ(dsp->Switches[3], 1);

    // NR + TK off with auto notch off greys the filter button.
    switchBox(BoxDenoiser)->click();
    EXPECT_FALSE(control<QPushButton>(*panel, "RzBitBtn_WidthSpot")->isEnabled());
    EXPECT_TRUE(control<QTimer>(*panel, "Timer_UnBlockSpot")->isActive());

    // The second press comes before the first has been sent and must not add another command.
    click(*panel, "RzBitBtn_Red");
    click(*panel, "RzBitBtn_Red");
    runQueue();
    EXPECT_EQ(count("$$$DSP_L"), 1);
    // The bold button follows the DSP's reported colour set, so a fresh status is needed after the
    // write.
    panel->Timer_DSPTimer();
    runQueue();
    EXPECT_TRUE(control<QPushButton>(*panel, "RzBitBtn_Red")->font().bold());
    EXPECT_FALSE(set254Item(1)->text().isEmpty());
    // The menu text names the colour of the active set, so it has to change along with it.
    EXPECT_EQ(backupItem(1)->text().toStdString(), "Set this red param to backup value");
}

TEST_F(DspWindow, ClosesInTwoStepsAndItsSlotsThenRunNothing)
{
    // Without this the opening's own request would still be waiting and would mix with the polls
    // under test.
    runQueue();  // the full-scale read of the opening
    panel->Timer_DSPTimer();
    panel->Timer_TelemTimer();
    panel->close();
    EXPECT_TRUE(control<QTimer>(*panel, "Timer_Close")->isActive());
    EXPECT_EQ(control<QTimer>(*panel, "Timer_Close")->interval(), 2300);
    EXPECT_TRUE(control<QCheckBox>(*panel, "RzChBox_Lock")->isChecked());
    // The second step is the timer again, 1200 ms: nothing waits on the window's thread.
    const int64_t t0 = clock.nowMs();
    // The first step ends by starting the same timer again with a shorter interval. The unchanged
    // clock proves that the slot did not wait.
    panel->Timer_CloseTimer();
    EXPECT_EQ(clock.nowMs(), t0);
    EXPECT_FALSE(panel->closeDone());
    EXPECT_TRUE(control<QTimer>(*panel, "Timer_Close")->isActive());
    EXPECT_EQ(control<QTimer>(*panel, "Timer_Close")->interval(), 1200);
    panel->Timer_CloseTimer();
    EXPECT_TRUE(panel->closeDone());
    // What was still asked for went with it.
    for (int s : {30, 39}) EXPECT_FALSE(frame->Queue.isPending(s)) << s;
    // The queue runs once more after the close. Counts of 0 show that both requests were withdrawn
    // and not just left unread.
    runQueue();
    EXPECT_EQ(count("$$$DSP_A"), 0);
    EXPECT_EQ(count("$$$DSP_T"), 0);
}

TEST_F(DspWindow, AnAnswerForAPanelThatHasGoneIsDropped)
{
    runQueue();
    // The panel goes while its status read waits in its 50 ms pause on the link.
    panel->Timer_DSPTimer();
    bool gone = false;
    // The hook runs inside the link's pauses. Waiting for the first $$$DSP_A places the deletion
    // between command and answer, and the flag keeps it from happening twice.
    clock.setPauseHook([&](int) {
        if (!gone && count("$$$DSP_A") == 1) {
            gone = true;
            panel.reset();
        }
    });
    runQueue();
    // The hook refers to a local variable of this test, so it must be removed before the test
    // returns.
    clock.setPauseHook({});
    EXPECT_TRUE(gone);
    EXPECT_EQ(count("$$$DSP_A"), 1);
    // Losing the panel says nothing about the link, so the controller must still count as present.
    EXPECT_TRUE(frame->model().controllerPresent());
}

TEST_F(DspWindow, TheModeWriteWaitsItsSecondOnTheLinkNotOnTheWindow)
{
    runQueue();
    panel->Timer_DSPTimer();
    runQueue();
    const int64_t t0 = clock.nowMs();
    click(*panel, "RzBitBtn_Mode");
    EXPECT_EQ(clock.nowMs(), t0) << "the click returns at once";
    // The button moves from USB (mode 1) to CW_L (mode 2) immediately, before the DSP has been
    // told.
    EXPECT_EQ(control<QPushButton>(*panel, "RzBitBtn_Mode")->text().toStdString(), "CW_L");
    runQueue();
    ASSERT_EQ(count("$$$DSP_Q"), 1);
    EXPECT_EQ(board->written["$$$DSP_Q"], (Bytes{SwMode, 2}));
    // The second passes while the queue runs the write, which is where the clock is allowed to
    // move.
    EXPECT_GE(clock.nowMs() - t0, 1000);
}

TEST(DspRendering, MeterBarsAreDrawnInTheirBandColours)
{
    // Painting into an image of known size and background makes exact pixel colours comparable,
    // with no style or screen scaling involved.
    QImage img(380, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        // The level is 45, so segment 45 is the last one lit and 46 must stay unpainted.
        paintMeterBar(&p, QRect(0, 0, 372, 18), 45, 9);
    }
    // Segment p spans x = 4p-2 .. 4p-1; p = 5 is band 0, p = 45 band 4 (navy).
    EXPECT_EQ(img.pixelColor(4 * 5 - 2, 9), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(img.pixelColor(4 * 15 - 2, 9), QColor(0x80, 0x80, 0x00));
    EXPECT_EQ(img.pixelColor(4 * 45 - 1, 9), QColor(0x00, 0x00, 0x80));
    EXPECT_NE(img.pixelColor(4 * 46 - 2, 9), QColor(0x00, 0x00, 0x80));  // past the level

    img.fill(Qt::white);
    {
        QPainter p(&img);
        // Gains of 0, 3 and 2 put the ADC run at positions 1 to 3, the AGC run at 4 and 5, and the
        // headroom from 6 on.
        paintGainBar(&p, QRect(0, 0, 500, 18), 0, 3, 2);
    }
    EXPECT_EQ(img.pixelColor(4 * 1 - 2, 9), QColor(0xFF, 0, 0));    // ADC from the first position
    EXPECT_EQ(img.pixelColor(4 * 4 - 2, 9), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(img.pixelColor(4 * 6 - 2, 9), QColor(0, 0x80, 0));    // headroom
    // Row 4 lies inside the headroom bar but above the lower gain runs, so the same row tells the
    // two heights apart.
    EXPECT_EQ(img.pixelColor(4 * 6 - 2, 4), QColor(0, 0x80, 0));    // taller than the runs
    EXPECT_NE(img.pixelColor(4 * 1 - 2, 4), QColor(0xFF, 0, 0));
}

TEST_F(DspWindow, ValueEditorsHoldThePollOnlyWhileTheyCanEdit)
{
    // Child widgets report isVisible as true only when their window is shown, so the editor checks
    // need this.
    panel->show();
    panel->Timer_DSPTimer();
    runQueue();
    QDoubleSpinBox* left = valueSpin(0);
    // An editor that can edit holds the status poll until editing finishes.
    panel->openEditor(0, 9);  // row 10, parameter 31
    ASSERT_TRUE(left->isVisible());
    ASSERT_TRUE(left->isEnabled());
    panel->Timer_DSPTimer();
    EXPECT_FALSE(frame->Queue.isPending(30));
    // Emitting the signal ends the edit without depending on keyboard focus. It hides the editor
    // and releases the hold, so the locked case below starts clean.
    emit left->editingFinished();
    EXPECT_FALSE(left->isVisible());

    // A locked parameter's editor shows disabled; it can never take focus and finish,
    // so it must not stop the poll, and the next press on a grid puts it away.
    panel->openEditor(0, 8);  // row 9, parameter 26
    EXPECT_TRUE(left->isVisible());
    EXPECT_FALSE(left->isEnabled());
    panel->Timer_DSPTimer();
    EXPECT_TRUE(frame->Queue.isPending(30));
    // The press goes to the middle grid although the editor belongs to the left one, so a press on
    // a different grid is enough to close it.
    pressOn(gridView(1)->viewport());
    EXPECT_FALSE(left->isVisible());
}

TEST_F(DspWindow, OnlyTheRightEditorTakesTypedValues)
{
    ASSERT_TRUE(frame->Params);
    // A multiplier of 100 makes shown and raw values equal, and a maximum of 200 puts 42 within
    // range.
    for (int n = 1; n <= 99; ++n) {
        frame->Params->Multiplier[size_t(n)] = 100;
        frame->Params->MaxValue[size_t(n)] = 200;
    }
    panel->show();
    panel->Timer_DSPTimer();
    runQueue();
    // With the lock off, whether an editor is enabled no longer depends on which parameter its row
    // holds.
    control<QCheckBox>(*panel, "RzChBox_LockXparams")->setChecked(false);
    struct Case {
        int grid, rowInGrid;
        bool typed;
    } cases[] = {{0, 0, false}, {1, 0, false}, {2, 0, true}};  // rows 1, 20, 39
    for (const Case& c : cases) {
        QDoubleSpinBox* spin = valueSpin(size_t(c.grid));
        panel->openEditor(c.grid, c.rowInGrid);
        ASSERT_TRUE(spin->isEnabled());
        // Taken after the editor has opened, so it is the row's own value that typing must leave
        // unchanged in the left and middle grids.
        const double before = spin->value();
        spin->findChild<QLineEdit*>()->selectAll();
        typeInto(spin, "42");
        EXPECT_EQ(spin->value() == 42.0, c.typed) << c.grid;
        if (!c.typed) {
            EXPECT_EQ(spin->value(), before) << c.grid;
        }
        // The arrows step every one of them.
        spin->show();
        // Stepping has to work even where typing is refused: the right editor leaves 42 and the
        // others leave their old value.
        spin->stepUp();
        EXPECT_NE(spin->value(), c.typed ? 42.0 : before) << c.grid;
        spin->hide();
    }
}

TEST_F(DspWindow, AClickThatIsNotSentLeavesTheFilterButtonAlone)
{
    panel->Timer_DSPTimer();
    runQueue();
    panel->Timer_UnblockChBoxClicksTimer();
    ASSERT_TRUE(switchBox(BoxDenoiser)->isChecked());
    ASSERT_FALSE(switchBox(BoxAutoNotch)->isChecked());
    // Occupies the write slot by hand, as an earlier write that has not run yet would.
    frame->Queue.request(42);  // another write still waits: this click is not sent
    switchBox(BoxDenoiser)->click();
    // The box keeps the user's wish as pending although nothing was sent. The filter button must
    // follow sent clicks, so it stays enabled and its timer stays off.
    EXPECT_TRUE(panel->logic().PendingFlag[BoxDenoiser]);
    EXPECT_TRUE(control<QPushButton>(*panel, "RzBitBtn_WidthSpot")->isEnabled());
    EXPECT_FALSE(control<QTimer>(*panel, "Timer_UnBlockSpot")->isActive());
}

TEST_F(DspWindow, StartsWithTheFormsScaleCaption)
{
    // The caption set at construction differs in wording from the one the first receive telemetry
    // writes, and both are checked.
    EXPECT_EQ(control<QLabel>(*panel, "RzLabel_S930")->text().toStdString(), "S9+30");
    panel->Timer_TelemTimer();
    runQueue();
    EXPECT_EQ(control<QLabel>(*panel, "RzLabel_S930")->text().toStdString(), "S9 + 30dB");
}

TEST_F(DspWindow, ComRouteSendsControlFramesAndShowsTheDspsOwnFrames)
{
    // The panel goes first because it refers to the frame. Both are rebuilt, since the serial port
    // is handed over when the frame is made.
    panel.reset();
    frame.reset();
    SimDspPty pty;
    ASSERT_TRUE(pty.ok());
    // Connects the DSP model to the far end of the pseudo-terminal, so bytes written by the
    // program reach the same model the checks read.
    SimDspSerial serial(*dsp, pty, *board);
    frame = makeFrame(pty.portPath());
    ASSERT_TRUE(frame->comPort().isOpen());
    frame->model().setControllerPresent(true);
    // Set before the panel is built, so that it opens with the serial source already chosen.
    frame->RegIniData.DspTelemetry = 1;
    panel = std::make_unique<TfrmDSP>(*frame);
    for (QTimer* t : panel->findChildren<QTimer*>()) t->stop();
    EXPECT_EQ(frame->model().telemetrySource(), 'S');
    EXPECT_EQ(control<QLabel>(*panel, "RzLabel_Telem")->text().toStdString(), "Serial-DSP");

    // No status and no full scales on this route.
    panel->Timer_DSPTimer();
    runQueue();
    EXPECT_EQ(count("$$$DSP_A"), 0);
    EXPECT_EQ(count("$$$SWR_F"), 0);

    // Telemetry comes from the frame the DSP sent on its own.
    board->transmitting = false;
    // The simulated DSP puts a frame on the line by itself. The panel's tick then has something to
    // read without sending a command.
    serial.tick(clock.nowMs());
    panel->Timer_TelemTimer();
    runQueue();
    EXPECT_EQ(count("$$$DSP_T"), 0);
    // The expected text is rebuilt from the model's block. Test point 1 is big-endian at bytes 2
    // and 3, so the byte at 2 is shifted up by 8.
    const Bytes sent = dsp->telemetryBlock(false, clock.nowMs());
    const uint16_t tp1 = uint16_t((sent[2] << 8) | sent[3]);
    EXPECT_EQ(control<QTableView>(*panel, "dxDBGrid_Meter")->model()->index(0, 1).data().toString().toStdString(),
              hexText(tp1));
    EXPECT_FALSE(control<QLabel>(*panel, "RzLabel_ss")->text().isEmpty());
    // A silent DSP leaves the display as it was.
    panel->Timer_TelemTimer();
    runQueue();
    EXPECT_EQ(control<QTableView>(*panel, "dxDBGrid_Meter")->model()->index(0, 1).data().toString().toStdString(),
              hexText(tp1));

    // Switch clicks and the mode button go out as control frames.
    panel->Timer_UnblockChBoxClicksTimer();
    // Discards what arrived earlier, so the comparison below covers just the two clicks.
    pty.clearReceived();
    switchBox(BoxNoiseBlank)->click();
    click(*panel, "RzBitBtn_Mode");
    // Collects the bytes waiting at the far end and lets the simulated DSP act on them. Before
    // this, neither the received list nor the switch would show the clicks.
    pty.poll();
    // The first frame turns on switch 3. The second sets switch 2, the mode, to 1, because no
    // status is read on this route and the mode still stood at 0.
    EXPECT_EQ(pty.received(), (std::vector<uint8_t>{0x7E, 3, 1, 0x7E, 0x7E, 0x7E, 2, 1, 0x7E, 0x7E}));
    EXPECT_EQ(dsp->Switches[3], 1);
    EXPECT_FALSE(frame->Queue.isPending(42));
    EXPECT_EQ(count("$$$DSP_Q"), 0);
}

TEST_F(DspWindow, ScaleLabelsSitWhereTheirValuesLand)
{
    using tarvik::test::inkCentre;
    using tarvik::test::litEnd;
    using tarvik::test::rectIn;
    QWidget* w = panel.get();
    // The whole panel in view (it scrolls when it has less room than it holds).
    panel->resize(panel->sizeHint());
    auto lit = [](const QColor& c) {
        return c == QColor(0, 255, 0) || c == QColor(255, 255, 0) || c == QColor(255, 0, 0) ||
               c == QColor(255, 0, 255);
    };
    // The rendered top of the lit segments against the rendered label text.
    auto expectAt = [&](SegmentMeter* m, QLabel* label, int segments) {
        const QImage img = w->grab().toImage();
        // With no segment lit there is no coloured pixel to find, so the meter's lower edge stands
        // in for the end of the bar.
        const auto end = segments == 0 ? std::optional<int>(rectIn(m, w).bottom() + 1)
                                       : litEnd(img, rectIn(m, w), Qt::Vertical, lit);
        const auto ink = inkCentre(img, rectIn(label, w));
        // Both searches can come back empty. Stopping here gives the label's name instead of
        // reading an empty optional.
        ASSERT_TRUE(end && ink) << label->text().toStdString();
        EXPECT_NEAR(ink->y(), *end, 2.0) << "\"" << label->text().toStdString() << "\" at " << segments;
    };
    runQueue();  // the full scales: 150 W forward
    // S9 lights nine segments (one per S-unit), and "S9" stands at their top.
    dsp->signal().fixed = 54;
    panel->Timer_TelemTimer();
    runQueue();
    ASSERT_EQ(control<SegmentMeter>(*panel, "RzMeter_Smeter")->lit(), 9);
    expectAt(control<SegmentMeter>(*panel, "RzMeter_Smeter"), control<QLabel>(*panel, "RzLabel_S9"), 9);
    for (auto [label, segments] : {std::pair{control<QLabel>(*panel, "RzLabel_S1"), 1},
                                   {control<QLabel>(*panel, "RzLabel_S5"), 5},
                                   {control<QLabel>(*panel, "RzLabel_S930"), 12}}) {
        // The remaining positions are lit directly, since this part tests where labels stand and
        // not how telemetry turns into segments.
        control<SegmentMeter>(*panel, "RzMeter_Smeter")->setLit(segments);
        expectAt(control<SegmentMeter>(*panel, "RzMeter_Smeter"), label, segments);
    }

    // 100 W on a 150 W scale lights 20 of 31 segments: up to "100".
    board->transmitting = true;
    panel->Timer_TelemTimer();
    runQueue();
    ASSERT_EQ(control<SegmentMeter>(*panel, "RzMeter_Fwd")->lit(), 20);
    ASSERT_EQ(fwdLabel(1)->text().toStdString(), "100");
    expectAt(control<SegmentMeter>(*panel, "RzMeter_Fwd"), fwdLabel(1), 20);
    for (int k : {0, 2}) {
        // Labels stand ten segments apart, so k = 0 belongs to segment 10 and k = 2 to segment 30.
        // The middle one was checked above with a real reading.
        control<SegmentMeter>(*panel, "RzMeter_Fwd")->setLit(10 * (k + 1));
        expectAt(control<SegmentMeter>(*panel, "RzMeter_Fwd"), fwdLabel(size_t(k)), 10 * (k + 1));
        control<SegmentMeter>(*panel, "RzMeter_Ref")->setLit(10 * (k + 1));
        expectAt(control<SegmentMeter>(*panel, "RzMeter_Ref"), refLabel(size_t(k)), 10 * (k + 1));
    }
    // The SWR scale starts at 1, which is an empty bar: label 1 belongs to 0 segments, 2 to 10, 3
    // to 20 and 4 to 30.
    for (int k = 0; k < 4; ++k) {
        QLabel* label = nullptr;
        for (QLabel* l : control<ScaledMeter>(*panel, "SwrScale")->findChildren<QLabel*>())
            if (l->text() == QString::number(k + 1)) label = l;
        // These labels are looked up by their text, so a changed caption would otherwise end in a
        // null pointer below.
        ASSERT_NE(label, nullptr);
        control<SegmentMeter>(*panel, "RzMeter_SWR")->setLit(10 * k);
        expectAt(control<SegmentMeter>(*panel, "RzMeter_SWR"), label, 10 * k);
    }
}

TEST_F(DspWindow, WithoutTheControllerTheDisplaysAreVeiledAndNothingSends)
{
    panel->show();
    panel->Timer_UnblockChBoxClicksTimer();
    panel->Timer_DSPTimer();
    panel->Timer_TelemTimer();
    runQueue();
    // The starting point is a connected, unveiled panel, so the veils seen later come from the
    // unplugging.
    EXPECT_TRUE(control<DimOverlay>(*panel, "MetersVeil")->isHidden());
    bus.unplug("QLT00001");
    // Pulling the device changes nothing by itself. The frame's status tick and the queue run are
    // what let the model notice the loss.
    frame->Timer_USBstatusTimer();
    runQueue();
    ASSERT_FALSE(frame->model().controllerPresent());
    panel->Timer_TelemTimer();
    EXPECT_FALSE(control<DimOverlay>(*panel, "MetersVeil")->isHidden());
    EXPECT_FALSE(control<DimOverlay>(*panel, "GridsVeil")->isHidden());
    EXPECT_EQ(control<DimOverlay>(*panel, "MetersVeil")->note().toStdString(), "No controller");
    for (QWidget* c : std::initializer_list<QWidget*>{switchBox(BoxNoiseBlank),
                                                     control<QPushButton>(*panel, "RzBitBtn_Mode"),
                                                     control<QPushButton>(*panel, "RzBitBtn_Red"),
                                                     control<QPushButton>(*panel, "RzBitBtn_Bkp"),
                                                     control<QPushButton>(*panel, "RzBitBtn_WidthSpot")})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // Closing and help stay usable.
    EXPECT_TRUE(control<QPushButton>(*panel, "RzBitBtn_Close")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*panel, "RzBitBtn_Help")->isEnabled());
    panel->Timer_DSPTimer();
    EXPECT_FALSE(frame->Queue.isPending(30));
    // A press on the veiled grids opens no editor.
    DimOverlay* gridsVeil = control<DimOverlay>(*panel, "GridsVeil");
    // The point is inside the first grid, translated to the parent that holds the veil, so that
    // childAt can be asked about it.
    const QPoint at = gridView(0)->viewport()->mapTo(gridsVeil->parentWidget(), QPoint(100, 30));
    // childAt returns the topmost visible child at a point. Getting the veil back means that it,
    // and not the grid below, receives the mouse press.
    QWidget* hit = control<DimOverlay>(*panel, "GridsVeil")->parentWidget()->childAt(at);
    EXPECT_EQ(hit, control<DimOverlay>(*panel, "GridsVeil"));

    bus.plug("QLT00001");
    // The return is noticed in the same way as the loss, and the panel must then recover without
    // being reopened.
    frame->Timer_USBstatusTimer();
    runQueue();
    panel->Timer_DSPTimer();
    EXPECT_TRUE(control<DimOverlay>(*panel, "MetersVeil")->isHidden());
    EXPECT_TRUE(control<DimOverlay>(*panel, "GridsVeil")->isHidden());
    EXPECT_TRUE(control<QPushButton>(*panel, "RzBitBtn_Mode")->isEnabled());
    EXPECT_TRUE(frame->Queue.isPending(30));
}

TEST_F(DspWindow, CloseHidesAtOnceAndOpeningAgainCallsTheCloseOff)
{
    runQueue();
    panel->show();
    // Leaves a status request waiting, so the close begins with work still outstanding.
    panel->Timer_DSPTimer();
    panel->close();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(control<QTimer>(*panel, "Timer_Close")->isActive());
    runQueue();  // what was asked for still runs during the steps, and is shown
    EXPECT_EQ(count("$$$DSP_A"), 1);
    EXPECT_EQ(control<QPushButton>(*panel, "RzBitBtn_Mode")->text().toStdString(), "USB");
    // Reopening has to undo each part of the close: the closing state, its timer, the display lock
    // and the stopped poll.
    panel->Reopen();
    EXPECT_FALSE(panel->closing());
    EXPECT_FALSE(control<QTimer>(*panel, "Timer_Close")->isActive());
    EXPECT_TRUE(control<QTimer>(*panel, "Timer_DSP")->isActive());
    EXPECT_FALSE(control<QCheckBox>(*panel, "RzChBox_Lock")->isChecked());  // as it was before the close
    panel->Timer_CloseTimer();  // a tick already on its way does nothing now
    EXPECT_FALSE(panel->closeDone());
    // Polling must work again, which would fail if the lock set by the close had stayed on.
    panel->Timer_DSPTimer();
    EXPECT_TRUE(frame->Queue.isPending(30));
}

TEST_F(DspWindow, HelpOpensThePageShippedWithTheProgram)
{
    std::vector<std::string> opened;
    // Replaces the web window with a recorder, so the test sees the requested address and nothing
    // opens on the screen.
    frame->setWebViewer([&opened](const std::string& address) { opened.push_back(address); });
    click(*panel, "RzBitBtn_Help");
    EXPECT_EQ(opened, std::vector<std::string>{"qrc:/help/dsp_panel.html"});
    // A leading colon is how QFile names the resource that a URL calls qrc:, so this checks that
    // the requested page is really built in.
    QFile page(":/help/dsp_panel.html");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("<title>DSP control panel</title>"));

    // A build without the web window shows our own pages in a viewer of ours.
    frame->setWebViewer(nullptr);
    // The same button now takes the other path, where the frame provides a viewer of its own.
    click(*panel, "RzBitBtn_Help");
    HelpViewer* viewer = frame->helpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    // The title and text come from the loaded document, so an empty viewer window would not pass.
    EXPECT_EQ(viewer->browser()->documentTitle().toStdString(), "DSP control panel");
    EXPECT_TRUE(viewer->browser()->toPlainText().contains("Parameter grids"));
    // A page that does not exist opens nothing and says so.
    messages.clear();
    // Uses the frame's own call, which the button cannot reach with a wrong name. Messages were
    // cleared first, so the count of one belongs to this failure.
    frame->ShowWebPage("qrc:/help/no_such_page.html");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText(), "Cannot open the page qrc:/help/no_such_page.html");
}

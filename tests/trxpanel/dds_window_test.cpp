/*
 * Runs the real DDS window inside the main frame against a simulated transceiver, from clicks,
 * keys and wheel turns down to the bytes that reach the board and back to the labels, meters and
 * rendered pixels. The fixture builds frame, board and model; open() shows the panel and stops its
 * poll, and tick() stands for one poll period: it calls the timer handler and then works the USB
 * queue until nothing is pending. A test usually changes the model or operates a control, lets the
 * queue run, and compares what the board received with what the window shows. A status reaches the
 * display only after a tick or a served command, so the order of these calls matters.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

#include "app/main_window.h"
#include "link/exchange.h"
#include "link/wire_trace.h"
#include "sim/sim_dsp_model.h"
#include "sim/sim_trx_model.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"
#include "tests/support/controls.h"
#include "tests/support/pixels.h"
#include "trxpanel/dds_window.h"
#include "trxpanel/spin_buttons.h"
#include "trxpanel/trxpanel_feature.h"
#include "widgets/scaled_meter.h"
#include "widgets/segment_meter.h"

using namespace tarvik;
using tarvik::test::click;
using tarvik::test::control;
using tarvik::test::inkCentre;
using tarvik::test::litEnd;
using tarvik::test::rectIn;

// The panel in the frame against the simulated transceiver, on virtual time: the
// timers are stopped and the test turns them by calling their handlers.
class DdsPanel : public tarvik::test::FrameFixture {
protected:
    // Gives the board a transceiver model and keeps a raw pointer to it, so that a test can turn
    // the radio's knobs behind the panel's back. The status poll then has to run once: before its
    // answer the frame does not know that a controller is present, and without one the panel sends
    // nothing.
    void SetUp() override
    {
        board = &addStandardBoard();
        auto m = std::make_shared<SimTrxModel>(true);
        model = m.get();
        board->addModel(m);
        frame = makeFrame();
        frame->Timer_USBstatusTimer();
        serve();
        ASSERT_TRUE(frame->model().controllerPresent());
    }
    // Frees the frame, and the panel inside it, while the fixture's other members still exist.
    void TearDown() override { frame.reset(); }

    // Clicks the frame's own button, so a test takes the path a user takes. The poll timer is
    // stopped on each call, which leaves tick() as the only source of periodic reads. The result
    // is null when no panel came up.
    TfrmDDS* open()
    {
        control<QPushButton>(frame.get(), "RzBitBtn_DDS")->click();
        TfrmDDS* w = ddsPanel(*frame);
        if (w) timer(w, "Timer_freq")->stop();
        return w;
    }
    bool anyPending() const
    {
        for (int s = 0; s < UsbQueue::SlotCount; ++s)
            if (frame->Queue.isPending(s)) return true;
        return false;
    }
    // Queue ticks until nothing is pending.
    void serve()
    {
        // Served exchanges can ask for further ones, so the loop goes on until the queue is empty,
        // but for no more than two rounds of the slots, so that a slot which keeps asking cannot
        // hang the test. The handler may start its timer again; stopping it keeps real time out of
        // the run.
        for (int i = 0; i < 2 * UsbQueue::SlotCount && anyPending(); ++i) {
            frame->Timer_USBqueueTimer();
            frame->Timer_USBqueue->stop();
        }
    }
    // One 100 ms period of the panel.
    void tick(TfrmDDS* w)
    {
        w->Timer_freqTimer();
        serve();
    }
    // Counts since the fixture was set up, opening included. Tests therefore note the count first
    // and compare the difference.
    long count(const std::string& cmd) const
    {
        return long(std::count(board->commands.begin(), board->commands.end(), cmd));
    }
    static std::string text(QLabel* l) { return l->text().toStdString(); }
    // The panel's controls by their object names.
    static QLabel* label(const QWidget* w, const QString& name) { return control<QLabel>(w, name); }
    static QPushButton* button(const QWidget* w, const QString& name) { return control<QPushButton>(w, name); }
    static QTimer* timer(const QWidget* w, const QString& name) { return control<QTimer>(w, name); }
    static SegmentMeter* meter(const QWidget* w, const QString& name) { return control<SegmentMeter>(w, name); }
    // The tuning rate's item for hz, by its caption.
    static QRadioButton* rate(const QWidget* w, int hz)
    {
        // 10 looks for "10Hz" and 10000 for "10kHz". An unknown rate throws, so a wrong caption
        // fails the test with its name instead of through a null pointer.
        const QString caption = hz >= 1000 ? QString("%1kHz").arg(hz / 1000) : QString("%1Hz").arg(hz);
        for (QRadioButton* r : control<QGroupBox>(w, "RzRG_Step")->findChildren<QRadioButton*>())
            if (r->text() == caption) return r;
        throw std::runtime_error("no tuning rate \"" + caption.toStdString() + "\"");
    }
    // sendEvent delivers at once, so the effect can be checked on the next line. The event carries
    // no text: the panel can tell the key only by its code and modifiers.
    void key(QWidget* target, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(target, &e);
    }
    void press(QWidget* target, Qt::MouseButton b, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                      b, b, mods);
        QApplication::sendEvent(target, &e);
        // The release reports no button as still held, as a real one does after a single button
        // goes up. Controls that act on the press have acted before this.
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(5, 5),
                      target->mapToGlobal(QPointF(5, 5)), b, Qt::NoButton, mods);
        QApplication::sendEvent(target, &r);
    }
    // dy is in Qt's wheel unit, where 120 is one notch of a common mouse wheel; positive turns up.
    // The pixel delta stays empty.
    void wheel(QWidget* target, int dy)
    {
        QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }

    // Neither pointer owns its object: the fixture's simulation keeps the board, and the board
    // keeps the model.
    SimBoard* board = nullptr;
    SimTrxModel* model = nullptr;
    std::unique_ptr<TfrmMain> frame;
};

TEST_F(DdsPanel, OpensOnceFixedSizeAndShowsTheTransceiver)
{
    EXPECT_TRUE(control<QPushButton>(frame.get(), "RzBitBtn_DDS")->isEnabled());
    TfrmDDS* w = open();
    ASSERT_NE(w, nullptr);
    // A second click brings up the same window again, and the frame still holds a single
    // subwindow.
    EXPECT_EQ(open(), w);
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(w->windowTitle().toStdString(), "DDS / CAT transceiver control");
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_TRUE(control<QFrame>(w, "RzPanel_Smeter")->isVisibleTo(w));
    EXPECT_FALSE(control<QFrame>(w, "RzPanel_SWRmeter")->isVisibleTo(w));
    EXPECT_TRUE(rate(w, 10)->isChecked());

    model->vfo[0].frequency = 3727000;
    model->vfo[1].frequency = 10000000;
    tick(w);
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), "   3.727.000");
    EXPECT_EQ(text(label(w, "RzLabel_VFOB")), " 10.000.000");
    EXPECT_TRUE(label(w, "RzLabel_VFOA")->styleSheet().contains("#ffff00"));
    EXPECT_TRUE(label(w, "RzLabel_VFOB")->styleSheet().contains("#c0dcc0"));
    EXPECT_TRUE(control<QCheckBox>(w, "RzChBx_USB_A")->isChecked());   // A: USB
    EXPECT_TRUE(control<QCheckBox>(w, "RzChBx_LSB_B")->isChecked());   // B: LSB
    EXPECT_FALSE(control<QCheckBox>(w, "RzChBx_LSB_A")->isChecked());
    // The band comes from its own index in the status, not from the frequency: A now reads 3.727
    // MHz and still shows 20m.
    EXPECT_EQ(text(label(w, "RzLabel_BandA")), "20m");
    EXPECT_EQ(text(label(w, "RzLabel_BandB")), "40m");
    EXPECT_EQ(button(w, "RzBitBtn_IP3B")->text().toStdString(), "Best IP3");
    // smeterSegments gives 18 for levels from 54 to 58, which is where the simulated signal stands
    // when no test changes it.
    EXPECT_EQ(meter(w, "RzMeter_Smeter")->lit(), 18);
    EXPECT_TRUE(button(w, "RzBitBtn_Green_A")->styleSheet().contains("#008000"));
    EXPECT_EQ(button(w, "RzBitBtn_Mox")->text().toStdString(), "MOX");
    EXPECT_TRUE(button(w, "RzBitBtn_Mox")->styleSheet().contains("#00ff00"));

    // Without a controller the timer asks for nothing, not even the power of a
    // transceiver last seen transmitting.
    board->transmitting = true;
    // This tick makes the panel know of the transmission. Without it the check on the power slot
    // below would pass for the wrong reason, since power is asked for only once a status has
    // reported transmitting.
    tick(w);
    ASSERT_TRUE(w->logic().Status.DdsTransmitting);
    frame->model().setControllerPresent(false);
    // The handler is called without serve(), which would empty the slots before they can be looked
    // at.
    w->Timer_freqTimer();
    EXPECT_FALSE(frame->Queue.isPending(TfrmDDS::SlotStatus));
    EXPECT_FALSE(frame->Queue.isPending(TfrmDDS::SlotPower));
}

TEST_F(DdsPanel, SmeterSegmentsFollowTheSignalLevel)
{
    TfrmDDS* w = open();
    for (auto [level, lit] : {std::pair{54, 18}, {59, 19}, {255, 31}, {0, 0}}) {
        model->signal().fixed = level;
        tick(w);
        EXPECT_EQ(meter(w, "RzMeter_Smeter")->lit(), lit) << level;
    }
}

TEST_F(DdsPanel, ManualEntryEchoesDigitsAndWritesTheEighth)
{
    TfrmDDS* w = open();
    tick(w);
    // Keys reach the form before whatever control has the focus.
    QWidget* control = button(w, "RzBitBtn_RIT");
    // The entry starts on a plain right click on a frequency display, and the display clicked
    // decides the VFO.
    press(label(w, "RzLabel_VFOB"), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_FALSE(w->logic().Entry.EntryActive);  // a right click with a modifier is not entry
    press(label(w, "RzLabel_VFOB"), Qt::RightButton);
    ASSERT_TRUE(w->logic().Entry.EntryActive);
    EXPECT_EQ(text(label(w, "RzLabel_VFOB")), "_");
    const char* echo[] = {"1_", "14_", "14.2_", "14.25_", "14.250_", "14.250.0_", "14.250.00_"};
    const int digits[] = {1, 4, 2, 5, 0, 0, 0};
    for (int i = 0; i < 7; ++i) {
        // The number pad's digits count as the main row's.
        key(control, Qt::Key_0 + digits[i], i % 2 ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(text(label(w, "RzLabel_VFOB")), echo[i]);
    }
    key(control, Qt::Key_A);  // ignored
    EXPECT_EQ(text(label(w, "RzLabel_VFOB")), "14.250.00_");
    // A status arriving meanwhile leaves the display being typed into alone.
    tick(w);
    EXPECT_EQ(text(label(w, "RzLabel_VFOB")), "14.250.00_");
    key(control, Qt::Key_0);
    // The eighth digit stays on show for half a second, on a timer: the window goes on.
    EXPECT_FALSE(w->logic().Entry.EntryActive);
    EXPECT_TRUE(timer(w, "entryTimer")->isActive());
    EXPECT_EQ(timer(w, "entryTimer")->interval(), 500);
    EXPECT_EQ(text(label(w, "RzLabel_VFOB")), "14.250.000");
    EXPECT_FALSE(frame->Queue.isPending(TfrmDDS::SlotFrequency));
    // Called by hand in place of the half second. Only now does the typed text change to the
    // padded form of a normal display and the write go into the queue.
    w->entryTimerTimeout();
    EXPECT_EQ(text(label(w, "RzLabel_VFOB")), " 14.250.000");
    ASSERT_TRUE(frame->Queue.isPending(TfrmDDS::SlotFrequency));
    serve();
    // The same five bytes FrequencyWrite gives for 14250000 on B: the frequency low byte first,
    // then the VFO.
    EXPECT_EQ(board->written["$$$DDS_F"], (Bytes{0x10, 0x70, 0xD9, 0x00, 1}));
    EXPECT_EQ(model->vfo[1].frequency, 14250000);

    // Esc after three digits gives the frequency back.
    press(label(w, "RzLabel_VFOA"), Qt::RightButton);
    for (int k : {Qt::Key_7, Qt::Key_0, Qt::Key_1}) key(control, k);
    // The third digit brought its point with it, and Backspace takes both away, from "70.1_" to
    // "70_".
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), "70.1_");
    key(control, Qt::Key_Backspace);
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), "70_");
    key(control, Qt::Key_Escape);
    EXPECT_FALSE(w->logic().Entry.EntryActive);
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), " 14.200.000");
    EXPECT_FALSE(frame->Queue.isPending(TfrmDDS::SlotFrequency));
}

TEST_F(DdsPanel, FilterClickIsIgnoredInCwAndInvertsAndSendsInSsb)
{
    TfrmDDS* w = open();
    model->vfo[0].mode = 2;
    tick(w);
    EXPECT_FALSE(button(w, "RzBitBtn_FilterA")->isVisibleTo(w));
    // Started here only so that the click's effect on it can be seen: an ignored click must leave
    // the poll running.
    timer(w, "Timer_freq")->start();
    click(w, "RzBitBtn_FilterA");
    EXPECT_FALSE(frame->Queue.isPending(TfrmDDS::SlotCommand));
    EXPECT_TRUE(timer(w, "Timer_freq")->isActive());

    model->vfo[0].mode = 1;
    tick(w);
    EXPECT_EQ(button(w, "RzBitBtn_FilterA")->text().toStdString(), "Wide");
    timer(w, "Timer_freq")->start();
    // Put in the queue by hand, as if a poll had just asked. A click that sends must withdraw it,
    // or a status read from before the command could show the old filter again.
    frame->Queue.request(TfrmDDS::SlotStatus);
    click(w, "RzBitBtn_FilterA");
    // The poll gives way to the command and its own status read.
    EXPECT_FALSE(timer(w, "Timer_freq")->isActive());
    EXPECT_FALSE(frame->Queue.isPending(TfrmDDS::SlotStatus));
    EXPECT_TRUE(frame->Queue.isPending(TfrmDDS::SlotCommand));
    const long reads = count("$$$DDS_S");
    serve();
    // Wide is 0 and Narrow is 1. The command carries the value wanted, not a request to toggle, so
    // the panel has to know the present one from its last status.
    EXPECT_EQ(board->written["$$$DDS_B"], (Bytes{'F', 0, 1}));
    EXPECT_EQ(model->vfo[0].filter, 1);
    // One read follows the command without any tick, and its answer turns the button to "Narrow"
    // and starts the poll again.
    EXPECT_EQ(count("$$$DDS_S"), reads + 1);
    EXPECT_EQ(button(w, "RzBitBtn_FilterA")->text().toStdString(), "Narrow");
    EXPECT_TRUE(timer(w, "Timer_freq")->isActive());
}

// Steps through one session in which each command builds on the state left by the one before, on
// the panel as well as in the model. The value byte is the part to watch: commands without a value
// repeat the last one, so reordering the steps changes the expected bytes.
TEST_F(DdsPanel, CommandsCarryTheirLetterVfoAndTheValueLeftBefore)
{
    TfrmDDS* w = open();
    tick(w);
    click(w, "RzBitBtn_Red_B");
    serve();
    // 'P' sets a colour set; B is VFO 1 and red is set 3. The 3 stays behind as the value of the
    // next two commands.
    EXPECT_EQ(board->written["$$$DDS_B"], (Bytes{'P', 1, 3}));
    EXPECT_TRUE(button(w, "RzBitBtn_Red_B")->styleSheet().contains("#ff0000"));
    // A <> B has no value of its own: the previous one goes again.
    click(w, "RzBitBtn_ABswap");
    serve();
    EXPECT_EQ(board->written["$$$DDS_B"], (Bytes{'W', 0, 3}));
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), "   7.100.000");
    click(w, "RzBitBtn_BtoA");
    serve();
    EXPECT_EQ(board->written["$$$DDS_B"], (Bytes{'<', 1, 3}));
    control<SpinButtons>(w, "RzSpinButtons_BandA")->up()->click();
    serve();
    EXPECT_EQ(board->written["$$$DDS_B"], (Bytes{'Q', 0, 1}));
    // The swap gave B the 14.2 MHz of A, the copy brought it back to A, and one band up from 20m
    // is 17m.
    EXPECT_EQ(text(label(w, "RzLabel_BandA")), "17m");  // B > A brought 20 m over
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), " 18.120.000");

    // Mode boxes act on the press and show only what the controller reports.
    press(control<QCheckBox>(w, "RzChBx_CWL_B"), Qt::LeftButton);
    EXPECT_FALSE(control<QCheckBox>(w, "RzChBx_CWL_B")->isChecked());
    EXPECT_TRUE(frame->Queue.isPending(TfrmDDS::SlotCommand));
    serve();
    EXPECT_EQ(board->written["$$$DDS_B"], (Bytes{'M', 1, 2}));
    EXPECT_TRUE(control<QCheckBox>(w, "RzChBx_CWL_B")->isChecked());

    press(label(w, "RzLabel_VFOB"), Qt::LeftButton);
    serve();
    // Selecting B also has no value of its own: the 2 was left by the mode command before it.
    EXPECT_EQ(board->written["$$$DDS_B"], (Bytes{'B', 0, 2}));
    EXPECT_TRUE(label(w, "RzLabel_VFOB")->styleSheet().contains("#ffff00"));

    for (QPushButton* b : {button(w, "RzBitBtn_DNR"), button(w, "RzBitBtn_Atten"), button(w, "RzBitBtn_XIT")}) {
        // Served after each click, because commands share one slot and a second click before the
        // first was sent would take its place.
        b->click();
        serve();
    }
    EXPECT_EQ(button(w, "RzBitBtn_DNR")->text().toStdString(), "NR TK on");
    EXPECT_EQ(button(w, "RzBitBtn_Atten")->text().toStdString(), "Atten ON");
    EXPECT_EQ(button(w, "RzBitBtn_XIT")->text().toStdString(), "XIT mode");
    EXPECT_TRUE(button(w, "RzBitBtn_Split")->styleSheet().contains("bold"));
}

// A click stops the poll until the command has been answered. If a failed write did not start it
// again, the panel would stay on its last status for good.
TEST_F(DdsPanel, FailedCommandWriteStillRestartsThePoll)
{
    TfrmDDS* w = open();
    tick(w);
    click(w, "RzBitBtn_IP3A");
    EXPECT_FALSE(timer(w, "Timer_freq")->isActive());
    board->silent = true;  // the board stays but the command write itself fails:
    bus.unplug("QLT00001");
    const long reads = count("$$$DDS_S");
    serve();
    // The board has seen no further status read, so the poll came back from the failure itself and
    // not from a successful answer.
    EXPECT_EQ(count("$$$DDS_S"), reads);
    EXPECT_TRUE(timer(w, "Timer_freq")->isActive());
}

// A command thrown out of the queue never gets an answer, so the restart that comes with an answer
// cannot happen. The resume timer covers this case: each time it runs out it looks whether the
// command is still queued, and it brings the poll back once it is not.
TEST_F(DdsPanel, ACommandDroppedFromTheQueueStillRestartsThePoll)
{
    TfrmDDS* w = open();
    tick(w);
    press(control<QCheckBox>(w, "RzChBx_LSB_A"), Qt::LeftButton);
    ASSERT_FALSE(timer(w, "Timer_freq")->isActive());
    ASSERT_TRUE(timer(w, "resumeTimer")->isActive());
    // While the command is still queued the poll stays held back.
    w->resumeTimerTimeout();
    EXPECT_FALSE(timer(w, "Timer_freq")->isActive());
    EXPECT_TRUE(timer(w, "resumeTimer")->isActive());
    // A failed status poll drops every pending slot, the command with it.
    bus.unplug("QLT00001");
    frame->Timer_USBstatusTimer();
    frame->Queue.UsbQueuePos = 0;  // the poll is served first
    frame->Timer_USBqueueTimer();
    ASSERT_FALSE(frame->Queue.isPending(TfrmDDS::SlotCommand));
    // With the command gone, the same call that did nothing above now starts the poll.
    w->resumeTimerTimeout();
    EXPECT_TRUE(timer(w, "Timer_freq")->isActive());
    bus.plug("QLT00001");
    frame->Timer_USBstatusTimer();
    serve();
    const long reads = count("$$$DDS_S");
    tick(w);
    EXPECT_EQ(count("$$$DDS_S"), reads + 1);
    // The dropped command is not sent later, even though the board is back and the queue has run.
    EXPECT_EQ(count("$$$DDS_B"), 0);
}

TEST_F(DdsPanel, RitSplitAndTransmitSwapTheVfosAndShowThePowerMeters)
{
    // Two 16-bit values, low byte first, in tenths of a watt: DC 05 is 1500 for 150 W forward, 2C
    // 01 is 300 for 30 W reflected.
    board->setHandler("$$$SWR_F", {[](SimBoard& b) {
                                       b.answer({0xDC, 0x05, 0x2C, 0x01});  // 1500, 300
                                       return 0;
                                   },
                                   nullptr});
    TfrmDDS* w = open();
    serve();  // the full scales, asked for at opening
    EXPECT_EQ(w->logic().DdsFullScaleFwd, 1500);
    EXPECT_EQ(text(label(w, "RzLabel_Ref3")), "30");
    model->rit = true;
    model->split = true;
    board->transmitting = true;
    // This period only learns that the radio transmits. The handler decides what to ask for from
    // the last status, so power is first read one period later.
    tick(w);
    EXPECT_TRUE(label(w, "RzLabel_VFOA")->styleSheet().contains("#c0dcc0"));
    EXPECT_TRUE(label(w, "RzLabel_VFOB")->styleSheet().contains("#ffff00"));
    EXPECT_EQ(text(label(w, "RzLabel_A")), "R");
    EXPECT_EQ(text(label(w, "RzLabel_B")), "T");
    EXPECT_FALSE(button(w, "RzBitBtn_TransmitA")->isVisibleTo(w));
    EXPECT_TRUE(button(w, "RzBitBtn_TransmitB")->isVisibleTo(w));
    EXPECT_TRUE(control<QFrame>(w, "RzPanel_SWRmeter")->isVisibleTo(w));
    EXPECT_FALSE(control<QFrame>(w, "RzPanel_Smeter")->isVisibleTo(w));
    EXPECT_TRUE(button(w, "RzBitBtn_Mox")->styleSheet().contains("#ff0000"));
    // Transmitting: the next period also reads the power.
    tick(w);
    // 1000 * 30 / 1500 = 20 segments; for the reflected power 17 * 30 / 300 = 1.7, rounded down to
    // 1; and (130 - 100) / 10 = 3 for the SWR.
    EXPECT_EQ(meter(w, "RzMeter_Fwd")->lit(), 20);  // 100 W of 150
    EXPECT_EQ(meter(w, "RzMeter_Ref")->lit(), 1);   // 1.7 W of 30
    EXPECT_EQ(meter(w, "RzMeter_SWR")->lit(), 3);   // 1.3:1

    board->transmitting = false;
    // RIT stays on. Without Split it does not turn the letters into R and T, so A gets its own
    // letter back.
    model->split = false;
    tick(w);
    EXPECT_EQ(text(label(w, "RzLabel_A")), "A");
    EXPECT_FALSE(button(w, "RzBitBtn_TransmitB")->isVisibleTo(w));
    EXPECT_TRUE(control<QFrame>(w, "RzPanel_Smeter")->isVisibleTo(w));
    EXPECT_FALSE(frame->Queue.isPending(TfrmDDS::SlotPower));
}

TEST_F(DdsPanel, UnreadFullScalesFallBackAndAZeroScaleLightsNothing)
{
    // Set before the panel opens, because the full scales are asked for at opening and this
    // request has to fail.
    board->silent = true;
    TfrmDDS* w = open();
    serve();
    EXPECT_EQ(w->logic().DdsFullScaleFwd, 1400);
    EXPECT_EQ(w->logic().DdsFullScaleRef, 200);
    // Both fallback scales, 1400 and 200, get the same labels, since powerFullScaleLabels gives
    // 50, 100 and 150 for a scale it does not know.
    for (int k = 0; k < 3; ++k) {
        const char* want[] = {"50", "100", "150"};
        EXPECT_EQ(text(label(w, QString("RzLabel_Fwd%1").arg(k + 1))), want[k]);
        EXPECT_EQ(text(label(w, QString("RzLabel_Ref%1").arg(k + 1))), want[k]);
    }
    // A controller answering 0 for its scales: no division, empty bars.
    board->silent = false;
    w->RequestFullScale();
    serve();
    ASSERT_EQ(w->logic().DdsFullScaleFwd, 0);
    board->transmitting = true;
    tick(w);
    tick(w);
    EXPECT_EQ(meter(w, "RzMeter_Fwd")->lit(), 0);
    EXPECT_EQ(meter(w, "RzMeter_Ref")->lit(), 0);
    // The SWR bar needs no full scale, so it still shows the 1.3:1 reading while the two power
    // bars stay empty.
    EXPECT_EQ(meter(w, "RzMeter_SWR")->lit(), 3);
}

TEST_F(DdsPanel, TuningShowsEachStepAndSendsOnlyTheLatest)
{
    TfrmDDS* w = open();
    tick(w);
    rate(w, 1000)->click();
    EXPECT_EQ(w->logic().TuningStep, 1000);
    // Three steps up and one down without serving the queue: the display follows each of them,
    // while the four requests fall into one slot and leave as a single write of 14.202.000.
    for (int i = 0; i < 3; ++i) control<SpinButtons>(w, "RzSpin_VFOA")->up()->click();
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), " 14.203.000");
    control<SpinButtons>(w, "RzSpin_VFOA")->down()->click();
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), " 14.202.000");
    const long writes = count("$$$DDS_F");
    serve();
    EXPECT_EQ(count("$$$DDS_F"), writes + 1);
    EXPECT_EQ(model->vfo[0].frequency, 14202000);

    // The wheel tunes the active VFO wherever it turns on the window.
    model->active = 1;
    tick(w);
    rate(w, 10000)->click();
    wheel(button(w, "RzBitBtn_Atten"), -120);
    wheel(control<QGroupBox>(w, "RzRG_Step"), -120);
    // Two notches down at 10 kHz take B from 7.100.000 to 7.080.000. They land on two different
    // controls, which shows that the place under the pointer does not matter.
    EXPECT_EQ(text(label(w, "RzLabel_VFOB")), "   7.080.000");
    serve();
    EXPECT_EQ(model->vfo[1].frequency, 7080000);
    EXPECT_EQ(model->vfo[0].frequency, 14202000);
}

TEST_F(DdsPanel, MoxTogglesThroughTheFramesSlotAndNotOnTheComRoute)
{
    // The DSP's telemetry carries the transmit bit the toggle decides on.
    board->setHandler("$$$DSP_T", {[](SimBoard& b) {
                                       Bytes t(30, 0);
                                       // Bit 0x80 of byte 4 follows the board's real state, so the
                                       // second click finds the transmission the first one
                                       // started.
                                       t[4] = b.transmitting ? 0x80 : 0x00;
                                       b.answer(t);
                                       return 0;
                                   },
                                   nullptr});
    TfrmDDS* w = open();
    serve();
    click(w, "RzBitBtn_Mox");
    EXPECT_TRUE(frame->Queue.isPending(TfrmDDS::SlotMox));
    serve();
    // The toggle sends the opposite of the transmit bit: $$$CTL_T when it is clear, $$$CTL_R when
    // it is set.
    EXPECT_EQ(board->commands.back(), "$$$CTL_T");
    EXPECT_TRUE(board->transmitting);
    click(w, "RzBitBtn_Mox");
    serve();
    EXPECT_EQ(board->commands.back(), "$$$CTL_R");
    EXPECT_FALSE(board->transmitting);

    frame->model().setTelemetrySource('S');
    const size_t before = board->commands.size();
    click(w, "RzBitBtn_Mox");
    serve();
    // With telemetry source 'S' the click puts nothing at all on the wire, not even a telemetry
    // read.
    EXPECT_EQ(board->commands.size(), before);
}

// Closing takes two waits, 2300 ms and then 1200 ms, so that exchanges already queued can end
// while the window object still exists. The test calls the close timer's handler once for each
// wait and checks in between that the panel is still registered with the frame.
TEST_F(DdsPanel, CloseWaitsForQueuedExchangesThenFreesTheWindow)
{
    TfrmDDS* w = open();
    QPointer<TfrmDDS> p(w);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    // Started only to show that the close stops it.
    timer(w, "Timer_freq")->start();
    w->Timer_freqTimer();  // a status asked for just before the close
    sub->close();
    EXPECT_TRUE(p);  // first step: timers stop, the close timer runs
    EXPECT_TRUE(sub->isHidden());  // but the window is off the screen at once
    EXPECT_FALSE(timer(w, "Timer_freq")->isActive());
    EXPECT_TRUE(timer(w, "Timer_Close")->isActive());
    EXPECT_EQ(timer(w, "Timer_Close")->interval(), 2300);
    // A status already queued still runs.
    const long reads = count("$$$DDS_S");
    serve();
    EXPECT_EQ(count("$$$DDS_S"), reads + 1);

    // The second step waits 1200 ms more, on the timer: nothing sleeps meanwhile.
    const int64_t paused = clock.pausedTotalMs();
    w->Timer_CloseTimer();
    EXPECT_EQ(clock.pausedTotalMs(), paused);
    EXPECT_TRUE(timer(w, "Timer_Close")->isActive());
    EXPECT_EQ(timer(w, "Timer_Close")->interval(), 1200);
    EXPECT_EQ(ddsPanel(*frame), w);
    w->Timer_CloseTimer();
    EXPECT_EQ(ddsPanel(*frame), nullptr);
    // Qt deletes such an object from its event loop, which does not run here, so the deletion is
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(p);
    // Asked for after the window is gone: its slots must no longer reach the board, and the counts
    // below stay where they were.
    frame->Queue.request(TfrmDDS::SlotStatus);
    frame->Queue.request(TfrmDDS::SlotCommand);
    serve();
    EXPECT_EQ(count("$$$DDS_S"), reads + 1);
    EXPECT_EQ(count("$$$DDS_B"), 0);

    EXPECT_NE(open(), nullptr);  // and it opens again
}

TEST_F(DdsPanel, RendersOffscreenWithTheDisplaysLit)
{
    TfrmDDS* w = open();
    model->vfo[0].frequency = 14250000;
    model->vfo[1].colour = 2;
    model->nr = true;
    model->signal().fixed = 64;
    tick(w);
    const QImage img = w->grab().toImage();
    // The pixel positions below are window coordinates, so the image has to be exactly as large as
    // the window.
    ASSERT_EQ(img.size(), w->size());
    // The VFO A display: black behind yellow digits.
    const QRect r = label(w, "RzLabel_VFOA")->geometry().translated(
        label(w, "RzLabel_VFOA")->parentWidget()->mapTo(w, QPoint(0, 0)));
    EXPECT_EQ(img.pixelColor(r.topLeft() + QPoint(2, 2)), QColor(Qt::black));
    bool yellow = false;
    // Looks for one pixel of pure yellow. Smoothed digit edges are mixed with black and do not
    // match, the inside of a stroke does, so a single hit proves that digits were drawn.
    for (int x = r.left(); x < r.right() && !yellow; ++x)
        for (int y = r.top(); y < r.bottom() && !yellow; ++y)
            yellow = img.pixelColor(x, y) == QColor(0xFF, 0xFF, 0x00);
    EXPECT_TRUE(yellow);
}

TEST_F(DdsPanel, APanelGoneWhileItsExchangeIsOnTheWireLeavesTheAnswerUntaken)
{
    TfrmDDS* w = open();
    tick(w);
    QPointer<TfrmDDS> p(w);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    w->Timer_freqTimer();
    // While the link waits in the status read's pause, the panel closes and is freed.
    bool gone = false;
    // Acts once, in a 50 ms pause, and runs both close steps and the deletion inside it, while the
    // exchange that paused is still on the call stack. gone becomes true only if the window was
    // really freed, which the ASSERT below relies on.
    clock.setPauseHook([&](int ms) {
        if (gone || ms != 50 || !p) return;
        sub->close();
        w->Timer_CloseTimer();
        w->Timer_CloseTimer();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gone = !p;
    });
    const long reads = count("$$$DDS_S");
    serve();
    // The hook refers to local variables of this test, so it is taken off before they go out of
    // scope.
    clock.setPauseHook(nullptr);
    ASSERT_TRUE(gone);
    // The exchange ended on the wire; its answer found no window, and nothing else ran.
    EXPECT_EQ(count("$$$DDS_S"), reads + 1);
    EXPECT_EQ(ddsPanel(*frame), nullptr);
    EXPECT_FALSE(anyPending());
}

TEST_F(DdsPanel, OpeningAgainDuringTheCloseStepsKeepsThePanel)
{
    TfrmDDS* w = open();
    QPointer<TfrmDDS> p(w);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    sub->close();
    ASSERT_TRUE(timer(w, "Timer_Close")->isActive());
    ASSERT_TRUE(sub->isHidden());
    // The frame's button brings back the window that is closing instead of making a second one:
    // shown again, with the close steps called off.
    EXPECT_EQ(open(), w);
    EXPECT_FALSE(sub->isHidden());
    EXPECT_FALSE(w->logic().Closing);
    EXPECT_FALSE(timer(w, "Timer_Close")->isActive());
    w->Timer_CloseTimer();  // a tick already on its way changes nothing now
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p);
    EXPECT_EQ(ddsPanel(*frame), w);
    const long reads = count("$$$DDS_S");
    tick(w);
    EXPECT_EQ(count("$$$DDS_S"), reads + 1);
}

namespace {
// The lit colours of the panel's meters (S-meter yellow, aqua, red; lime; fuchsia).
bool litColour(const QColor& c)
{
    // Only exact matches count, so the edge found is the end of the lit segments and not a dimmed
    // or blended pixel beside them.
    for (QColor l : {QColor(0xFF, 0xFF, 0x00), QColor(0x00, 0xFF, 0xFF), QColor(0xFF, 0x00, 0x00),
                     QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0x00, 0xFF)})
        if (c == l) return true;
    return false;
}
// Finds the first label under parent with exactly this text, or null. The search must start at one
// scale, because "1" and "3" stand on both the S-meter's and the SWR meter's.
QLabel* labelReading(QWidget* parent, const char* text)
{
    for (QLabel* l : parent->findChildren<QLabel*>())
        if (l->text() == text) return l;
    return nullptr;
}
}  // namespace

TEST_F(DdsPanel, ScaleLabelsSitWhereTheirValuesLand)
{
    board->setHandler("$$$SWR_F", {[](SimBoard& b) {
                                       b.answer({0xDC, 0x05, 0x2C, 0x01});  // 150 W, 30 W
                                       return 0;
                                   },
                                   nullptr});
    TfrmDDS* w = open();
    serve();
    // The rendered edge of the lit segments against the rendered label text.
    auto expectAt = [&](SegmentMeter* m, QLabel* label, int segments) {
        ASSERT_NE(label, nullptr) << segments;
        const QImage img = w->grab().toImage();
        // With no segment lit there is no coloured pixel to find, so the left edge of the meter
        // stands for zero.
        const auto end = segments == 0 ? std::optional<int>(rectIn(m, w).left())
                                       : litEnd(img, rectIn(m, w), Qt::Horizontal, litColour);
        const auto ink = inkCentre(img, rectIn(label, w));
        ASSERT_TRUE(end && ink) << label->text().toStdString();
        EXPECT_NEAR(ink->x(), *end, 2.0) << "\"" << label->text().toStdString() << "\" at " << segments;
    };
    // S9 (54 dB) lights 18 segments, and "9" stands at their end.
    model->signal().fixed = 54;
    tick(w);
    ASSERT_EQ(meter(w, "RzMeter_Smeter")->lit(), 18);
    expectAt(meter(w, "RzMeter_Smeter"), labelReading(control<ScaledMeter>(w, "SmeterScale"), "9"), 18);
    // 3 dB a segment below S9 (S-unit n at 2n), 5 dB above (+20 dB at 22).
    const std::pair<const char*, int> sMarks[] = {{"1", 2},   {"3", 6},    {"5", 10},   {"7", 14},
                                                  {"+20", 22}, {"+40", 26}, {"+60", 30}};
    for (auto [text, segments] : sMarks) {
        // Set straight on the widget, past the transceiver. No tick may come before the check, or
        // the next status would put the meter back to 18. As an example, +20 is level 74, which is
        // 18 + 20 / 5 = 22 segments.
        meter(w, "RzMeter_Smeter")->setLit(segments);
        expectAt(meter(w, "RzMeter_Smeter"), labelReading(control<ScaledMeter>(w, "SmeterScale"), text), segments);
    }

    // Transmitting 100 W on a 150 W scale: the bar ends at "100".
    board->transmitting = true;
    tick(w);
    tick(w);
    ASSERT_EQ(meter(w, "RzMeter_Fwd")->lit(), 20);
    ASSERT_EQ(text(label(w, "RzLabel_Fwd2")), "100");
    expectAt(meter(w, "RzMeter_Fwd"), label(w, "RzLabel_Fwd2"), 20);
    // The forward meter's middle label was checked just above at 20 segments; these are the first
    // and the last, at 10 and 30.
    for (int k : {0, 2}) {
        meter(w, "RzMeter_Fwd")->setLit(10 * (k + 1));
        expectAt(meter(w, "RzMeter_Fwd"), label(w, QString("RzLabel_Fwd%1").arg(k + 1)), 10 * (k + 1));
        meter(w, "RzMeter_Ref")->setLit(10 * (k + 1));
        expectAt(meter(w, "RzMeter_Ref"), label(w, QString("RzLabel_Ref%1").arg(k + 1)), 10 * (k + 1));
    }
    // The SWR scale starts at 1:1 with nothing lit and takes ten segments for each whole step, so
    // label k + 1 belongs at 10 * k.
    for (int k = 0; k < 4; ++k) {
        meter(w, "RzMeter_SWR")->setLit(10 * k);
        expectAt(meter(w, "RzMeter_SWR"), labelReading(control<ScaledMeter>(w, "SwrScale"), std::to_string(k + 1).c_str()), 10 * k);
    }
}

TEST_F(DdsPanel, FixedWindowKeepsEveryControlInPlaceReceivingAndTransmitting)
{
    frame->show();  // laid out as on screen
    TfrmDDS* w = open();
    tick(w);
    // Takes the place of each visible control in window coordinates. Pending layout requests are
    // delivered first, since after a change of state the geometry could otherwise still be the old
    // one. Plain frames are not collected, as they only hold other controls.
    auto controls = [w] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        std::map<QWidget*, QRect> at;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisibleTo(w) && (qobject_cast<QAbstractButton*>(c) || qobject_cast<QLabel*>(c) ||
                                      qobject_cast<QGroupBox*>(c) || qobject_cast<SegmentMeter*>(c)))
                at[c] = rectIn(c, w);
        return at;
    };
    auto expectApart = [w](const std::map<QWidget*, QRect>& at, const char* state) {
        for (auto a = at.begin(); a != at.end(); ++a) {
            EXPECT_TRUE(w->rect().contains(a->second)) << state << " " << a->first->objectName().toStdString();
            // Starts behind a, so a pair is looked at once. A control inside another overlaps it
            // by design and is skipped.
            for (auto b = std::next(a); b != at.end(); ++b) {
                if (a->first->isAncestorOf(b->first) || b->first->isAncestorOf(a->first)) continue;
                EXPECT_FALSE(a->second.intersects(b->second))
                    << state << ": " << a->first->metaObject()->className() << " \""
                    << a->first->objectName().toStdString() << "\" over "
                    << b->first->metaObject()->className() << " \"" << b->first->objectName().toStdString() << "\"";
            }
        }
    };
    const QSize size = w->size();
    const auto rx = controls();
    expectApart(rx, "receiving");
    board->transmitting = true;
    tick(w);
    tick(w);
    ASSERT_TRUE(control<QFrame>(w, "RzPanel_SWRmeter")->isVisibleTo(w));
    const auto tx = controls();
    expectApart(tx, "transmitting");
    EXPECT_EQ(w->size(), size);
    // What shows in both states stays where it was.
    for (const auto& [c, r] : tx)
        if (rx.count(c)) {
            // Keyed by the widget itself, so the same control is compared with its own earlier
            // place. Those that appear only while transmitting, such as the power meters, are
            // passed over.
            EXPECT_EQ(r, rx.at(c)) << c->objectName().toStdString();
        }
}

// Turns the wheel ten notches under four board latencies, with every second notch landing in the
// middle of an exchange. Two things could go wrong: an old status could take a step back, or a
// write could repeat an earlier frequency. The final frequency would show the first, the list of
// writes the second.
TEST_F(DdsPanel, FastTuningMovesEveryStepWhateverTheBoardsLatency)
{
    std::vector<int32_t> written;
    board->setHandler("$$$DDS_F", {[](SimBoard&) { return 5; },
                                   [&](SimBoard&, const Bytes& d) {
                                       // Puts the frequency together from its low byte first. The
                                       // top byte is widened before the shift, because a shift by
                                       // 24 bits could overflow an int.
                                       const int32_t hz = int32_t(d[0] | (d[1] << 8) | (d[2] << 16) |
                                                                  (uint32_t(d[3]) << 24));
                                       written.push_back(hz);
                                       // The model has to take the frequency as well, or the
                                       // following statuses would keep reporting the old one and
                                       // end the panel's hold against it.
                                       model->applyFrequency(hz, d[4]);
                                       return 0;
                                   }});
    TfrmDDS* w = open();
    auto period = [&] {
        // The hold on a tuned frequency and the board's latency both go by this clock, so a period
        // must move it as well as call the handler.
        clock.advance(100);
        tick(w);
    };
    for (int latency : {8, 60, 120, 400}) {
        SCOPED_TRACE(latency);
        // Every round settles at a short latency first. The 15 periods let late answers and a hold
        // from the round before run out, so the display can start from 14.200.000 again.
        board->latencyMs = 8;
        model->vfo[0].frequency = 14200000;
        for (int i = 0; i < 15; ++i) period();
        ASSERT_EQ(text(label(w, "RzLabel_VFOA")), " 14.200.000");
        written.clear();
        board->latencyMs = latency;
        // Ten notches at 10 Hz: between polls, and while a status exchange waits in its
        // pause (the window runs on while the link's thread sleeps).
        for (int n = 0; n < 10; ++n) {
            // Even notches come while nothing is under way, odd ones from inside a pause of the
            // exchange, where the hook lets just the first pause turn the wheel.
            if (n % 2 == 0) {
                wheel(button(w, "RzBitBtn_Atten"), 120);
            } else {
                bool done = false;
                clock.setPauseHook([&](int) {
                    if (!done && count("$$$DDS_S") > 0) {
                        done = true;
                        wheel(control<QGroupBox>(w, "RzRG_Step"), 120);
                    }
                });
                period();
                clock.setPauseHook(nullptr);
                ASSERT_TRUE(done);
            }
            period();
        }
        for (int i = 0; i < 20; ++i) period();
        // Ten notches of the default 10 Hz make 100 Hz, none lost and none counted twice.
        EXPECT_EQ(model->vfo[0].frequency, 14200100);
        EXPECT_EQ(text(label(w, "RzLabel_VFOA")), " 14.200.100");
        // Every write moved on from the one before: no frequency went out twice.
        for (size_t i = 1; i < written.size(); ++i) EXPECT_GT(written[i], written[i - 1]) << i;
    }
}

TEST_F(DdsPanel, AStatusThatCannotBeRightIsNotShownAndTheTraceSaysWhy)
{
    const std::string path = tempPath("wire.txt");
    WireTrace trace(bus, clock, path);
    // The trace sits between the device and the simulated bus, so it records the exchanges and the
    // panel's notes while the traffic still reaches the board.
    device.setBackend(trace);
    ensureSimDspModel(*board, true);  // the DSP's 30-byte telemetry, for a late answer
    TfrmDDS* w = open();
    tick(w);
    ASSERT_EQ(text(label(w, "RzLabel_VFOA")), " 14.200.000");
    // A late board: the telemetry asked for just before arrives in the status read.
    board->latencyMs = 90;
    uint8_t telemetry[30];
    // Must fail: the answer takes 90 ms and the read waits only 50. The 30 bytes are still on
    // their way and turn up in the status read that follows, where they are taken for a status
    // block.
    ASSERT_FALSE(readExchange(usb, "$$$DSP_T", 50, telemetry, sizeof telemetry));
    tick(w);
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), " 14.200.000");
    EXPECT_EQ(text(label(w, "RzLabel_BandA")), "20m");
    EXPECT_TRUE(control<QCheckBox>(w, "RzChBx_USB_A")->isChecked());
    // Indexes beyond their tables are refused the same way.
    board->latencyMs = 8;
    for (int i = 0; i < 3; ++i) tick(w);  // the late answers drain away
    // Only the mode is out of range, the new frequency is fine. The block is refused as a whole,
    // so B keeps both its old frequency and its mode until a valid block arrives.
    model->vfo[1].mode = 7;
    model->vfo[1].frequency = 3700000;
    tick(w);
    EXPECT_EQ(text(label(w, "RzLabel_VFOB")), "   7.100.000");
    EXPECT_TRUE(control<QCheckBox>(w, "RzChBx_LSB_B")->isChecked());
    model->vfo[1].mode = 0;
    tick(w);
    EXPECT_EQ(text(label(w, "RzLabel_VFOB")), "   3.700.000");

    // The trace is a local object, so the device goes back to the plain bus before it ends.
    device.setBackend(bus);
    std::ifstream in(path);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("note DDS status not shown: VFO A frequency "), std::string::npos) << all;
    EXPECT_NE(all.find(" Hz is outside 1.8 to 54 MHz\n"), std::string::npos);
    EXPECT_NE(all.find("note DDS status not shown: VFO B mode 7 is not one of the four modes\n"),
              std::string::npos);
}

TEST_F(DdsPanel, WithoutTheControllerThePanelSaysSoAndSendsNothingUntilItIsBack)
{
    TfrmDDS* w = open();
    tick(w);
    // Makes sure the meter was lit before, so that the 0 below is a change and not a meter that
    // never worked.
    ASSERT_EQ(meter(w, "RzMeter_Smeter")->lit(), 18);
    bus.unplug("QLT00001");
    // The failed status poll is what tells the frame that the controller is gone; the panel takes
    // this over with the tick below.
    frame->Timer_USBstatusTimer();
    serve();
    ASSERT_FALSE(frame->model().controllerPresent());
    tick(w);
    EXPECT_EQ(text(label(w, "noteLabel")), "No controller");
    for (const char* l : {"RzLabel_VFOA", "RzLabel_VFOB"})
        EXPECT_TRUE(label(w, l)->styleSheet().contains("#606060")) << l;
    EXPECT_EQ(meter(w, "RzMeter_Smeter")->lit(), 0);
    EXPECT_FALSE(meter(w, "RzMeter_Smeter")->isEnabled());
    for (QWidget* c : std::initializer_list<QWidget*>{button(w, "RzBitBtn_RIT"), button(w, "RzBitBtn_Mox"), control<QCheckBox>(w, "RzChBx_LSB_A"),
                                                     control<SpinButtons>(w, "RzSpin_VFOA"), button(w, "RzBitBtn_Red_B")})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // The Transmit badge, too, is dimmed with the rest: it is what was last known.
    for (const char* badge : {"RzBitBtn_TransmitA", "RzBitBtn_TransmitB"})
        EXPECT_FALSE(button(w, badge)->isEnabled()) << badge;
    // Wheel, arrow keys and a right click do nothing, on screen or on the wire.
    wheel(control<QGroupBox>(w, "RzRG_Step"), 120);
    key(control<QGroupBox>(w, "RzRG_Step"), Qt::Key_Up);
    press(label(w, "RzLabel_VFOA"), Qt::RightButton);
    // Called directly, since the button is disabled and a click could not reach it. The handler
    // has to refuse by itself.
    w->FilterClick(Vfo::A);
    EXPECT_FALSE(w->logic().Entry.EntryActive);
    // The last known frequency stays readable, only dimmed, and the right click above has not put
    // an entry in its place.
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), " 14.200.000");
    for (int s = 0; s < UsbQueue::SlotCount; ++s)
        if (s != 0) {
            EXPECT_FALSE(frame->Queue.isPending(s)) << s;
        }

    bus.plug("QLT00001");
    frame->Timer_USBstatusTimer();
    serve();
    tick(w);
    EXPECT_EQ(text(label(w, "noteLabel")), "");
    EXPECT_TRUE(button(w, "RzBitBtn_RIT")->isEnabled());
    EXPECT_TRUE(label(w, "RzLabel_VFOA")->styleSheet().contains("#ffff00"));
    EXPECT_EQ(meter(w, "RzMeter_Smeter")->lit(), 18);
}

TEST_F(DdsPanel, TypedFrequenciesEndWithEnterTakeAPointAndStayInTheReceiversRange)
{
    TfrmDDS* w = open();
    tick(w);
    QWidget* control = button(w, "RzBitBtn_RIT");
    // Starts an entry with a right click and sends the characters as keys, with '\n' for Return.
    // The keys go to a button, not to the display, since the window takes them before the control
    // that has the focus.
    auto type = [&](Vfo v, const std::string& keys) {
        press(label(w, v == Vfo::A ? "RzLabel_VFOA" : "RzLabel_VFOB"), Qt::RightButton);
        for (char c : keys) key(control, c == '.' ? Qt::Key_Period : c == '\n' ? Qt::Key_Return : Qt::Key_0 + (c - '0'));
    };
    const int64_t paused = clock.pausedTotalMs();
    type(Vfo::A, "7.074");
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), "07.074_");
    // The entry before is still open at "07.074_". The new right click starts over from empty;
    // otherwise these keys would be added to the old digits.
    type(Vfo::A, "7.074\n");
    EXPECT_FALSE(timer(w, "entryTimer")->isActive());  // Enter: no wait for a last digit
    EXPECT_EQ(clock.pausedTotalMs(), paused);
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), "   7.074.000");
    serve();
    EXPECT_EQ(model->vfo[0].frequency, 7074000);
    type(Vfo::B, "14.2\n");
    serve();
    EXPECT_EQ(model->vfo[1].frequency, 14200000);

    // 70 MHz is beyond the receiver: a note, the display back, nothing sent.
    const long writes = count("$$$DDS_F");
    // Without a point the single digit counts tens of megahertz, so 7 and Enter mean 70 MHz and
    // not 7.
    type(Vfo::A, "7\n");
    EXPECT_FALSE(w->logic().Entry.EntryActive);
    EXPECT_EQ(text(label(w, "noteLabel")), "70.000.000 is outside 1.8 to 54 MHz");
    EXPECT_EQ(text(label(w, "RzLabel_VFOA")), "   7.074.000");
    EXPECT_FALSE(frame->Queue.isPending(TfrmDDS::SlotFrequency));
    type(Vfo::A, "00150000");  // 1.5 MHz by eight digits: refused as well
    serve();
    EXPECT_EQ(count("$$$DDS_F"), writes);

    // Up and Down tune the active VFO (B after a click on its display) by the rate.
    press(label(w, "RzLabel_VFOB"), Qt::LeftButton);
    serve();
    rate(w, 1000)->click();
    key(control, Qt::Key_Up);
    key(control, Qt::Key_Up);
    key(control, Qt::Key_Down);
    // From the 14.200.000 typed before, two steps up and one down at 1 kHz leave B at 14.201.000.
    EXPECT_EQ(text(label(w, "RzLabel_VFOB")), " 14.201.000");
    serve();
    EXPECT_EQ(model->vfo[1].frequency, 14201000);
}

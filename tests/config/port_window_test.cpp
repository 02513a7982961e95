// The port diagnostic against the simulated ports, on virtual time.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include "config/port_window.h"
#include "tests/config/hardware_fixture.h"
#include "tests/support/controls.h"

using namespace tarvik;
using tarvik::test::click;
using tarvik::test::control;

namespace {
// A pin's box by its name, "pinD7Check"; pins without a box have no such control.
QString boxName(char port, int bit) { return QString("pin%1%2Check").arg(port).arg(bit); }
}  // namespace

// Holds the window by pointer so that a test can destroy it in the middle of an exchange. As in
// the program, a click only queues a request; frame->serve() carries it out.
class PortWindow : public test::HardwareFixture {
protected:
    void SetUp() override
    {
        // Must come first: it sets up the frame that the window is built on.
        HardwareFixture::SetUp();
        w = std::make_unique<TfrmPortDiagnostic>(*frame);
    }
    void TearDown() override { w.reset(); }
    bool anyPending() const
    {
        // Looks at every slot of the queue, not just the window's, so a request filed under an
        // unexpected slot is noticed too.
        for (int s = 0; s < UsbQueue::SlotCount; ++s)
            if (frame->Queue.isPending(s)) return true;
        return false;
    }
    std::unique_ptr<TfrmPortDiagnostic> w;
};

TEST_F(PortWindow, NothingIsReadAtOpeningAndTheBoxesAreThoseOfThePins)
{
    frame->serve();
    EXPECT_TRUE(board->commands.empty());
    EXPECT_EQ(control<QLabel>(*w, "statusLabel")->text().toStdString(), "--------");
    EXPECT_NE(w->findChild<QCheckBox*>(boxName('D', 7)), nullptr);
    // findChild gives null for a missing child, which is the point here: D4 and G6 have no box.
    EXPECT_EQ(w->findChild<QCheckBox*>(boxName('D', 4)), nullptr);
    EXPECT_EQ(w->findChild<QCheckBox*>(boxName('G', 6)), nullptr);
    EXPECT_NE(w->findChild<QCheckBox*>(boxName('G', 5)), nullptr);
}

// Bit 7 of the first port must be 0x80 both ways. A reversed bit order would give 0x01, and a
// shifted port would show up in the other ten bytes.
TEST_F(PortWindow, A7AloneGoesOutAs0x80AndReadsBackAlone)
{
    click(*w, boxName('A', 7));  // a box click writes
    frame->serve();
    ASSERT_EQ(ports->writes, 1);
    EXPECT_EQ(ports->driven[0], 0x80);
    for (size_t p = 1; p < 11; ++p) EXPECT_EQ(ports->driven[p], 0) << p;
    EXPECT_EQ(control<QLabel>(*w, "statusLabel")->text().toStdString(), "Display to PORTx");

    // Clearing the boxes first makes sure that the 0x80 found below comes from the read and not
    // from the earlier click.
    click(*w, "clearAllButton");
    click(*w, "readButton");
    frame->serve();
    EXPECT_EQ(control<QLabel>(*w, "statusLabel")->text().toStdString(), "PINx to display");
    EXPECT_EQ(w->PackBoxes()[0], 0x80);
    EXPECT_TRUE(control<QCheckBox>(*w, boxName('A', 7))->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*w, boxName('A', 6))->isChecked());
}

// All pins are driven high, but only pins with a box can be sent back: D7, D1 and D0 make 0x80 +
// 0x02 + 0x01 = 0x83, and G5 to G0 make 0x3F.
TEST_F(PortWindow, PortsDAndGShowAndSendOnlyTheirBoxes)
{
    ports->driven.fill(0xFF);  // D2..D6 read the USB levels, whatever was driven
    click(*w, "readButton");
    frame->serve();
    for (int bit : {7, 1, 0}) EXPECT_TRUE(control<QCheckBox>(*w, boxName('D', bit))->isChecked()) << bit;
    for (int bit = 0; bit <= 5; ++bit) EXPECT_TRUE(control<QCheckBox>(*w, boxName('G', bit))->isChecked()) << bit;
    click(*w, "writeButton");
    frame->serve();
    EXPECT_EQ(ports->driven[3], 0x83);
    EXPECT_EQ(ports->driven[6], 0x3F);
}

TEST_F(PortWindow, SetAllThenWriteAndTheQuietBoxes)
{
    click(*w, "setAllButton");
    EXPECT_FALSE(anyPending());  // the window setting its boxes sends nothing
    // E4 is one of the boxes whose click does not write, unlike A7 above.
    click(*w, boxName('E', 4));  // only changes the box
    EXPECT_FALSE(anyPending());
    EXPECT_FALSE(control<QCheckBox>(*w, boxName('E', 4))->isChecked());
    // A second click sets E4 again, so the full write below expects 0xFF for port E.
    click(*w, boxName('E', 4));
    click(*w, "writeButton");
    frame->serve();
    const std::array<uint8_t, 11> expect = {0xFF, 0xFF, 0xFF, 0x83, 0xFF, 0xFF,
                                            0x3F, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ports->driven, expect);

    click(*w, "clearAllButton");
    EXPECT_FALSE(anyPending());
    EXPECT_EQ(w->PackBoxes(), PortBytes{});
}

TEST_F(PortWindow, ClickOnThePortKFrameWrites)
{
    QGroupBox* k = control<QGroupBox>(*w, "portKGroup");
    // Only the release is delivered, without a press before it. sendEvent runs the handler before
    // it returns, so the request is already queued at the check.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), k->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(k, &release);
    EXPECT_TRUE(frame->Queue.isPending(45));
}

TEST_F(PortWindow, FailuresAndPauses)
{
    int64_t t0 = clock.nowMs();
    click(*w, "readButton");
    // Time is virtual and moves only when something pauses on this clock, so an equal reading
    // proves that the click itself did not wait.
    EXPECT_EQ(clock.nowMs(), t0) << "the settle pause is the link's, not the click's";
    frame->serve();
    EXPECT_GE(clock.nowMs() - t0, 500);

    board->shortBy = 1;
    click(*w, "readButton");
    frame->serve();
    EXPECT_EQ(lastBox()->text, "Failed to read port data");
    EXPECT_EQ(lastBox()->icon, MsgIcon::Warning);

    // The cable pulled with the window open: the failure says why.
    bus.unplug(board->serial());
    for (const char* button : {"readButton", "writeButton"}) {
        // Without this, the box left by the read button would satisfy the check for the write
        // button.
        messages.clear();
        click(*w, button);
        frame->serve();
        EXPECT_EQ(lastBox() ? lastBox()->text : "",
                  "Failed to send port data request\r\nNo controller: Quelta is not connected.");
    }
}

TEST_F(PortWindow, ClosedDuringTheSettlePauseItsAnswerIsDropped)
{
    click(*w, boxName('A', 7));
    // Destroys the window from inside the link's pause. The write has reached the ports by then,
    // hence one write below, but no result or message may be delivered to the window that is gone.
    clock.setPauseHook([&](int ms) {
        if (ms == PortSettleMs) w.reset();
    });
    frame->serve();
    clock.setPauseHook({});
    EXPECT_FALSE(w);
    EXPECT_EQ(ports->writes, 1);
    EXPECT_TRUE(messages.shown().empty());
}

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

using namespace tarvik;

class PortWindow : public test::HardwareFixture {
protected:
    void SetUp() override
    {
        HardwareFixture::SetUp();
        w = std::make_unique<TfrmPortDiagnostic>(*frame);
    }
    void TearDown() override { w.reset(); }
    bool anyPending() const
    {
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
    EXPECT_EQ(w->RzLabel_Status->text().toStdString(), "--------");
    EXPECT_NE(w->box('D', 7), nullptr);
    EXPECT_EQ(w->box('D', 4), nullptr);
    EXPECT_EQ(w->box('G', 6), nullptr);
    EXPECT_NE(w->box('G', 5), nullptr);
}

TEST_F(PortWindow, A7AloneGoesOutAs0x80AndReadsBackAlone)
{
    w->box('A', 7)->click();  // a box click writes
    frame->serve();
    ASSERT_EQ(ports->writes, 1);
    EXPECT_EQ(ports->driven[0], 0x80);
    for (size_t p = 1; p < 11; ++p) EXPECT_EQ(ports->driven[p], 0) << p;
    EXPECT_EQ(w->RzLabel_Status->text().toStdString(), "Display to PORTx");

    w->RzBitBtn_ClearAll->click();
    w->RzBitBtn_Read->click();
    frame->serve();
    EXPECT_EQ(w->RzLabel_Status->text().toStdString(), "PINx to display");
    EXPECT_EQ(w->PackBoxes()[0], 0x80);
    EXPECT_TRUE(w->box('A', 7)->isChecked());
    EXPECT_FALSE(w->box('A', 6)->isChecked());
}

TEST_F(PortWindow, PortsDAndGShowAndSendOnlyTheirBoxes)
{
    ports->driven.fill(0xFF);  // D2..D6 read the USB levels, whatever was driven
    w->RzBitBtn_Read->click();
    frame->serve();
    for (int bit : {7, 1, 0}) EXPECT_TRUE(w->box('D', bit)->isChecked()) << bit;
    for (int bit = 0; bit <= 5; ++bit) EXPECT_TRUE(w->box('G', bit)->isChecked()) << bit;
    w->RzBitBtn_Write->click();
    frame->serve();
    EXPECT_EQ(ports->driven[3], 0x83);
    EXPECT_EQ(ports->driven[6], 0x3F);
}

TEST_F(PortWindow, SetAllThenWriteAndTheQuietBoxes)
{
    w->RzBitBtn_SetAll->click();
    EXPECT_FALSE(anyPending());  // the window setting its boxes sends nothing
    w->box('E', 4)->click();     // only changes the box
    EXPECT_FALSE(anyPending());
    EXPECT_FALSE(w->box('E', 4)->isChecked());
    w->box('E', 4)->click();
    w->RzBitBtn_Write->click();
    frame->serve();
    const std::array<uint8_t, 11> expect = {0xFF, 0xFF, 0xFF, 0x83, 0xFF, 0xFF,
                                            0x3F, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ports->driven, expect);

    w->RzBitBtn_ClearAll->click();
    EXPECT_FALSE(anyPending());
    EXPECT_EQ(w->PackBoxes(), PortBytes{});
}

TEST_F(PortWindow, ClickOnThePortKFrameWrites)
{
    QGroupBox* k = w->Groups[size_t(portIndex('K'))];
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), k->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(k, &release);
    EXPECT_TRUE(frame->Queue.isPending(45));
}

TEST_F(PortWindow, FailuresAndPauses)
{
    int64_t t0 = clock.nowMs();
    w->RzBitBtn_Read->click();
    EXPECT_EQ(clock.nowMs(), t0) << "the settle pause is the link's, not the click's";
    frame->serve();
    EXPECT_GE(clock.nowMs() - t0, 500);

    board->shortBy = 1;
    w->RzBitBtn_Read->click();
    frame->serve();
    EXPECT_EQ(lastBox()->text, "Failed to read port data");
    EXPECT_EQ(lastBox()->icon, MsgIcon::Warning);

    // The cable pulled with the window open: the failure says why.
    bus.unplug(board->serial());
    for (QPushButton* b : {w->RzBitBtn_Read, w->RzBitBtn_Write}) {
        messages.clear();
        b->click();
        frame->serve();
        EXPECT_EQ(lastBox() ? lastBox()->text : "",
                  "Failed to send port data request\r\nNo controller: Quelta is not connected.");
    }
}

TEST_F(PortWindow, ClosedDuringTheSettlePauseItsAnswerIsDropped)
{
    w->box('A', 7)->click();
    clock.setPauseHook([&](int ms) {
        if (ms == PortSettleMs) w.reset();
    });
    frame->serve();
    clock.setPauseHook({});
    EXPECT_FALSE(w);
    EXPECT_EQ(ports->writes, 1);
    EXPECT_TRUE(messages.shown().empty());
}

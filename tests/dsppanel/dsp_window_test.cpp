#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "dspload/params.h"
#include "dsppanel/dsp_blocks.h"
#include "dsppanel/dsp_delegates.h"
#include "dsppanel/dsp_window.h"
#include "sim/sim_dsp_model.h"
#include "tests/support/fixtures.h"
#include "widgets/segment_meter.h"

using namespace tarvik;

namespace {

class DspWindow : public tarvik::test::FrameFixture {
protected:
    void SetUp() override
    {
        board = &addStandardBoard();
        dsp = &ensureSimDspModel(*board, true);
        frame = makeFrame();
        ASSERT_TRUE(usb.CheckConnection());
        frame->ControllerPresent = true;
        panel = std::make_unique<TfrmDSP>(*frame);
        for (QTimer* t : panel->findChildren<QTimer*>()) t->stop();
    }
    // The queue timer's ticks until nothing is pending.
    void runQueue()
    {
        for (int i = 0; i < 2 * UsbQueue::SlotCount; ++i) {
            frame->Timer_USBqueueTimer();
            frame->Timer_USBqueue->stop();
        }
    }
    long count(const std::string& cmd) const
    {
        return long(std::count(board->commands.begin(), board->commands.end(), cmd));
    }
    SimBoard* board = nullptr;
    SimDspModel* dsp = nullptr;
    std::unique_ptr<TfrmMain> frame;
    std::unique_ptr<TfrmDSP> panel;
};

}  // namespace

TEST_F(DspWindow, PollsStatusAndTelemetryAndShowsThemOnUsb)
{
    EXPECT_EQ(panel->RzLabel_Telem->text().toStdString(), "USB-Quelta");
    runQueue();  // the full-scale read requested at opening
    EXPECT_EQ(count("$$$SWR_F"), 1);
    EXPECT_EQ(panel->fwdLabels[0]->text().toStdString(), "50");
    panel->Timer_DSPTimer();
    panel->Timer_TelemTimer();
    runQueue();
    EXPECT_EQ(count("$$$DSP_A"), 1);
    EXPECT_EQ(count("$$$DSP_T"), 1);
    QAbstractItemModel* m = panel->grids[0]->model();
    // Shown through the parameter set's multiplier (100 when no set is loaded).
    const int mult = frame->Params ? frame->Params->Multiplier[31] : 100;
    EXPECT_EQ(m->index(9, 2).data().toString().toStdString(),
              displayValue(mult, dsp->effective(31)));
    EXPECT_EQ(panel->RzBitBtn_Mode->text().toStdString(), "USB");
    EXPECT_FALSE(panel->RzLabel_ss->text().isEmpty());
    EXPECT_FALSE(panel->set254Items[0]->isVisible());  // green set: no 254 item

    // "Lock display" stops both polls; an edit hold skips nine status ticks.
    panel->RzChBox_Lock->setChecked(true);
    panel->Timer_DSPTimer();
    panel->Timer_TelemTimer();
    EXPECT_FALSE(frame->Queue.isPending(30));
    EXPECT_FALSE(frame->Queue.isPending(39));
    panel->RzChBox_Lock->setChecked(false);
    panel->gridMousePressed(0, 2);
    for (int i = 0; i < 9; ++i) panel->Timer_DSPTimer();
    EXPECT_FALSE(frame->Queue.isPending(30));
    panel->Timer_DSPTimer();
    EXPECT_TRUE(frame->Queue.isPending(30));

    board->transmitting = true;
    panel->Timer_TelemTimer();
    runQueue();
    EXPECT_FALSE(panel->RzPanel_RT->isHidden());
    EXPECT_GT(panel->RzMeter_Fwd->lit(), 0);
    EXPECT_TRUE(panel->dxDBGrid_Gain->isHidden());
    EXPECT_EQ(panel->RzLabel_S930->text().toStdString(), "Tx out");
}

TEST_F(DspWindow, SwitchClicksAfterTheBlockAndTheColourButtons)
{
    panel->Timer_DSPTimer();
    runQueue();
    QCheckBox* nb = panel->switchBoxes[BoxNoiseBlank];
    nb->click();  // within the first two seconds: nothing
    EXPECT_FALSE(nb->isChecked());
    EXPECT_FALSE(frame->Queue.isPending(42));
    panel->Timer_UnblockChBoxClicksTimer();
    nb->click();
    EXPECT_TRUE(frame->Queue.isPending(42));
    runQueue();
    EXPECT_EQ(dsp->Switches[3], 1);

    // NR + TK off with auto notch off greys the filter button.
    panel->switchBoxes[BoxDenoiser]->click();
    EXPECT_FALSE(panel->RzBitBtn_WidthSpot->isEnabled());
    EXPECT_TRUE(panel->Timer_UnBlockSpot->isActive());

    panel->RzBitBtn_Red->click();
    panel->RzBitBtn_Red->click();
    runQueue();
    EXPECT_EQ(count("$$$DSP_L"), 1);
    panel->Timer_DSPTimer();
    runQueue();
    EXPECT_TRUE(panel->RzBitBtn_Red->font().bold());
    EXPECT_FALSE(panel->set254Items[1]->text().isEmpty());
    EXPECT_EQ(panel->backupItems[1]->text().toStdString(), "Set this red param to backup value");
}

TEST_F(DspWindow, ClosesInTwoStepsAndItsSlotsThenRunNothing)
{
    panel->close();
    EXPECT_TRUE(panel->Timer_Close->isActive());
    EXPECT_TRUE(panel->RzChBox_Lock->isChecked());
    EXPECT_TRUE(frame->Exchanges.has(30));
    const int64_t t0 = clock.nowMs();
    panel->Timer_CloseTimer();
    EXPECT_GE(clock.nowMs() - t0, 1200);
    EXPECT_TRUE(panel->closeDone());
    for (int s : {30, 31, 32, 35, 36, 39, 41, 42}) EXPECT_FALSE(frame->Exchanges.has(s)) << s;
    frame->Queue.request(30);
    runQueue();
    EXPECT_EQ(count("$$$DSP_A"), 0);
}

TEST(DspRendering, MeterBarsAreDrawnInTheirBandColours)
{
    QImage img(380, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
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
        paintGainBar(&p, QRect(0, 0, 500, 18), 0, 3, 2);
    }
    EXPECT_EQ(img.pixelColor(4 * 1 - 2, 9), QColor(0xFF, 0, 0));    // ADC from the first position
    EXPECT_EQ(img.pixelColor(4 * 4 - 2, 9), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(img.pixelColor(4 * 6 - 2, 9), QColor(0, 0x80, 0));    // headroom
    EXPECT_EQ(img.pixelColor(4 * 6 - 2, 4), QColor(0, 0x80, 0));    // taller than the runs
    EXPECT_NE(img.pixelColor(4 * 1 - 2, 4), QColor(0xFF, 0, 0));
}

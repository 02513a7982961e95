// The DDS panel run through a frame of the test's own: the window needs nothing of
// the main window beyond the Frame interface.
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "sim/sim_trx_model.h"
#include "tests/support/controls.h"
#include "tests/support/fake_frame.h"
#include "tests/support/fixtures.h"
#include "trxpanel/dds_window.h"
#include "trxpanel/spin_buttons.h"
#include "trxpanel/trxpanel_feature.h"

using namespace tarvik;
using tarvik::test::control;

// The fixture supplies the simulated bus, the settings store and the window places that a
// FakeFrame is built from.
class DdsPanelOnFakeFrame : public tarvik::test::FrameFixture {};

TEST_F(DdsPanelOnFakeFrame, PollsTunesAndAsksNothingWithoutAController)
{
    SimBoard& board = addStandardBoard();
    auto model = std::make_shared<SimTrxModel>(true);
    board.addModel(model);
    ASSERT_TRUE(usb.CheckConnection());

    test::FakeFrame frame(usb, *store, places);
    TfrmDDS* w = openDdsPanel(frame);
    ASSERT_NE(w, nullptr);
    // A second open hands back the window that is already there, so the MDI area still holds a
    // single subwindow.
    EXPECT_EQ(openDdsPanel(frame), w);
    EXPECT_EQ(frame.mdiArea()->subWindowList().size(), 1);
    // With the timer stopped, only the direct calls to Timer_freqTimer() below make the panel
    // poll. A tick of its own could add commands and upset the count compared at the end.
    control<QTimer>(w, "Timer_freq")->stop();

    // The frequency is changed in the model, not through the panel, so the label can show it only
    // by way of a poll.
    model->vfo[0].frequency = 3727000;
    w->Timer_freqTimer();
    frame.serve();
    EXPECT_EQ(control<QLabel>(w, "RzLabel_VFOA")->text().toStdString(), "   3.727.000");

    // The step decides what a click on the spin button adds: with 1kHz chosen, one click up takes
    // 3727000 to 3728000.
    for (QRadioButton* rate : control<QGroupBox>(w, "RzRG_Step")->findChildren<QRadioButton*>())
        if (rate->text() == "1kHz") rate->click();
    control<SpinButtons>(w, "RzSpin_VFOA")->up()->click();
    frame.serve();
    EXPECT_EQ(model->vfo[0].frequency, 3728000);

    // While the controller is absent the panel asks nothing.
    frame.model().setControllerPresent(false);
    // The count is taken just before the poll, so the commands of the steps above do not matter.
    const size_t sent = board.commands.size();
    w->Timer_freqTimer();
    frame.serve();
    EXPECT_EQ(board.commands.size(), sent);
}

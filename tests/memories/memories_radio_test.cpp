// The memories window's buttons that reach the controller, in the real frame against
// the simulated board on virtual time: "Tune" through the DDS panel's own slots,
// "Store current" from the panel's VFO A, "Send to controller" and "Read from
// controller" through the EEMEM window's transfers; and tarvik-cli's `memories tune`.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "app/main_window.h"
#include "config/config_feature.h"
#include "config/eemem_window.h"
#include "memories/memories_feature.h"
#include "memories/memories_window.h"
#include "sim/sim_eemem.h"
#include "sim/sim_trx_model.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"
#include "trxpanel/dds_window.h"
#include "trxpanel/trxpanel_feature.h"

using namespace tarvik;
using test::click;
using test::control;

namespace {

class MemoriesRadio : public tarvik::test::FrameFixture {
protected:
    void SetUp() override
    {
        board = &addStandardBoard();
        auto t = std::make_shared<SimTrxModel>(true);
        trx = t.get();
        board->addModel(t);
        auto e = std::make_shared<SimEemem>();
        eemem = e.get();
        board->addModel(e);
        std::filesystem::create_directories(vale);
        store->writeString("Vale", "ValeFolder", vale);
        frame = makeFrame();
        frame->Timer_USBstatusTimer();
        serve();
        ASSERT_TRUE(frame->model().controllerPresent());
        frame->findChild<QAction*>("memoriesAction")->trigger();
        w = memoriesWindow(*frame);
        ASSERT_TRUE(w);
    }
    void TearDown() override { frame.reset(); }
    bool anyPending() const
    {
        for (int s = 0; s < UsbQueue::SlotCount; ++s)
            if (frame->Queue.isPending(s)) return true;
        return false;
    }
    void serve()
    {
        for (int i = 0; i < 2 * UsbQueue::SlotCount && anyPending(); ++i) {
            frame->Timer_USBqueueTimer();
            frame->Timer_USBqueue->stop();
        }
    }
    long count(const std::string& cmd) const
    {
        return long(std::count(board->commands.begin(), board->commands.end(), cmd));
    }
    std::string note() const { return control<QLabel>(*w, "noteLabel")->text().toStdString(); }

    SimBoard* board = nullptr;
    SimTrxModel* trx = nullptr;
    SimEemem* eemem = nullptr;
    std::string vale = tempPath("vale");
    std::unique_ptr<TfrmMain> frame;
    MemoriesWindow* w = nullptr;
};

}  // namespace

TEST_F(MemoriesRadio, TuneGoesThroughTheDdsPanelsSlots)
{
    // Channel memory M69-6 (17.550 MHz USB by default) onto the active VFO.
    w->selectSlot(findFmSlot("mem69.6"));
    w->tuneClicked();
    TfrmDDS* panel = ddsPanel(*frame);
    ASSERT_TRUE(panel) << "the panel whose commands tune is opened";
    test::control<QTimer>(panel, "Timer_freq")->stop();
    EXPECT_EQ(note(), "Sent to VFO A through the DDS panel: 17.550000 MHz USB.");
    EXPECT_TRUE(frame->Queue.isPending(TfrmDDS::SlotFrequency));
    EXPECT_TRUE(frame->Queue.isPending(TfrmDDS::SlotCommand));
    serve();
    EXPECT_EQ(trx->vfo[0].frequency, 17550000);
    EXPECT_EQ(trx->vfo[0].mode, 1);
    EXPECT_EQ(count("$$$DDS_F"), 1);
    EXPECT_EQ(count("$$$DDS_B"), 1);

    // Store current: VFO A as the panel shows it, into another row.
    trx->applyFrequency(7012000, 0);
    trx->applyCommand('M', 0, 2);
    panel->Timer_freqTimer();
    serve();
    w->selectSlot(findFmSlot("bandcw.40m"));
    w->storeCurrentClicked();
    const FmSlot stored = w->table().slot(findFmSlot("bandcw.40m"));
    EXPECT_EQ(stored.Freq, 7012000);
    EXPECT_EQ(stored.Mode, 2);
    EXPECT_EQ(w->table().undoLabel(), "VFO A stored in CW 40m");
}

TEST_F(MemoriesRadio, SendAndReadThroughTheEememTransfers)
{
    QAbstractItemModel* bank = control<QTableView>(*w, QString("Grid_") + fmGroupKey(FmGroup::Mem67))->model();
    ASSERT_TRUE(bank->setData(bank->index(0, 1), "7.074"));
    ASSERT_TRUE(bank->setData(bank->index(0, 5), "Red"));
    const FmSlot edited = w->table().slot(findFmSlot("mem67.1"));
    EXPECT_EQ(edited, (FmSlot{7074000, 1, 0, 1, 3}));
    w->sendToControllerClicked();
    TfrmEEMEM* e = eememWindow(*frame);
    ASSERT_TRUE(e) << "the EEMEM window runs the transfer";
    EXPECT_TRUE(frame->Queue.isPending(TfrmEEMEM::SlotLoad));
    serve();
    EXPECT_EQ(messages.lastText(), "Quelta internal EEPROM data loaded from QueltaEemem.ini\r\n Please check on Quelta");
    EXPECT_EQ(note(), "Sent to the controller.");
    EXPECT_EQ(count("$$$L_STK_7"), 1);

    // The controller's memory changes; a read brings it into the window.
    frame->EememIniData.mem67[0].Freq = 1;  // what the window shows must come from the board
    w->readFromControllerClicked();
    serve();
    // The window saved first, so the file the read replaces is kept as the backup.
    EXPECT_EQ(messages.lastText(), "Quelta internal EEPROM data saved to QueltaEemem.ini\r\n"
                                   "The previous file was kept as QueltaEemem.ini.bak");
    EXPECT_EQ(w->table().slot(findFmSlot("mem67.1")), edited);
    EXPECT_EQ(note(), "Read from the controller and saved to QueltaEemem.ini.");

    // A transfer that fails says so in the window too.
    board->silent = true;
    w->readFromControllerClicked();
    serve();
    EXPECT_EQ(messages.lastText(), "Quelta internal EEPROM data save FAILED");
    EXPECT_EQ(note(), "Reading from the controller failed; the window shows what it showed before.");
}

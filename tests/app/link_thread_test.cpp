// The frame with its link on a thread of its own, as the program runs it: a modal
// window opened while an exchange waits in its pause neither holds that exchange up nor
// keeps its own from running; the CAT server answers while a modal window is open; an
// EEMEM load leaves the user-interface thread free.
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <vector>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "cat/cat_feature.h"
#include "common/runtime.h"
#include "config/config_feature.h"
#include "config/eemem_window.h"
#include "config/hardware_window.h"
#include "core/dds_shared.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "sim/sim_bus.h"
#include "sim/sim_eemem.h"
#include "sim/sim_hardware.h"
#include "sim/sim_trx_model.h"
#include "tests/support/controls.h"
#include "tests/support/link_clock.h"
#include "tests/support/controls.h"
#include "tests/support/ui_probe.h"
#include "trxpanel/dds_window.h"
#include "trxpanel/trxpanel_feature.h"

using namespace tarvik;
using tarvik::test::control;
using tarvik::test::LatencyProbe;
using tarvik::test::LinkTestClock;

namespace {

// Runs the event loop (sleeping while there is nothing to do) until pred() holds or ms
// have passed.
bool waitFor(const std::function<bool()>& pred, int ms)
{
    if (pred()) return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(2);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (pred()) loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    look.start();
    loop.exec();
    return pred();
}

int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

}  // namespace

class LinkThread : public ::testing::Test {
protected:
    explicit LinkThread(LinkTestClock::Mode mode = LinkTestClock::Mode::Virtual) : clock(mode)
    {
        device.UsbErrorReport = false;
        board = &bus.addBoard("Quelta USB controller", "QLT00001", "2.07");
        board->addModel(std::make_shared<SimTrxModel>(true));
        board->addModel(std::make_shared<SimHardware>());
        auto e = std::make_shared<SimEemem>();
        eemem = e.get();
        board->addModel(e);
        const std::string vale = temp.filePath("vale").toStdString();
        std::filesystem::create_directories(vale);
        store = SettingsStore::file(temp.filePath("settings.ini").toStdString());
        store->writeString("Vale", "ValeFolder", vale);
        store->writeString("RS232", "Comport", "none");
        places.defaultValeFolder = vale;
        places.programDataFolder = temp.filePath("data").toStdString();
        places.defaultExportFolder = temp.path().toStdString();
    }
    ~LinkThread() override
    {
        // The link's thread ends before the bus it drives.
        frame.reset();
    }

    // The frame as the program makes it, after its start-up timer, once the controller
    // is ready.
    void start()
    {
        frame = std::make_unique<TfrmMain>(usb, *store, places, nullptr, 1920, 1080, UsbLink::Mode::Thread);
        frame->Timer_StartupTimer();
        const QLabel* pane = control<QLabel>(frame.get(), "RzStatusPane_Quelta");
        ASSERT_TRUE(waitFor([&] { return pane->text() == "Quelta v2.07 ready"; }, 10000));
    }
    // The board's commands so far, read on the link's thread (the board is its alone).
    std::vector<std::string> commands()
    {
        std::vector<std::string> copy;
        bool done = false;
        frame->link().post([&] {
            copy = board->commands;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }, 5000));
        return copy;
    }

    LinkTestClock clock;
    RecordingMessages messages;
    ScopedRuntime runtime{clock, messages};
    SimBus bus{clock};
    DeviceLayer device{bus};
    TUsb usb{device};
    QTemporaryDir temp;
    std::unique_ptr<SettingsStore> store;
    PlatformPlaces places;
    SimBoard* board = nullptr;
    SimEemem* eemem = nullptr;
    std::unique_ptr<TfrmMain> frame;
};

class LinkThreadOnRealTime : public LinkThread {
protected:
    LinkThreadOnRealTime() : LinkThread(LinkTestClock::Mode::Real) {}
};

TEST_F(LinkThread, AModalWindowOpenedDuringAnExchangesPauseLetsItEndAndGetsItsOwnExchange)
{
    start();
    control<QPushButton>(frame.get(), "RzBitBtn_DDS")->click();
    TfrmDDS* panel = ddsPanel(*frame);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->logic().StatusSeen; }, 5000));
    int statuses = 0;
    const auto heard = frame->model().ddsShared()->listen(
        [&](const DdsStatus&, DdsShared::Source) { ++statuses; });

    // The panel's next status read waits in its 50 ms pause on the link's thread...
    clock.holdNextPause(50);
    ASSERT_TRUE(waitFor([&] { return clock.holding(); }, 5000));
    const int statusesBefore = statuses;

    // ...when the user opens the hardware settings (a modal window that reads the
    // hardware block as it opens).
    int statusesWhenRead = -1;
    bool readWhileOpen = false, saveUsable = false;
    QTimer::singleShot(0, frame.get(), [&] { control<QAction>(frame.get(), "Menu_hardware")->trigger(); });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* w = qobject_cast<TfrmHardware*>(QApplication::activeModalWidget());
        if (!w) return;
        if (clock.holding()) clock.release();  // the pause ends while the window is up
        if (!w->readDone()) return;
        readWhileOpen = true;
        statusesWhenRead = statuses;
        saveUsable = test::control<QPushButton>(*w, "RzBitBtn_Save")->isEnabled();
        w->reject();
    });
    watch.start(5);
    // Never hang: give up after ten seconds (the timer goes with the test).
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
        clock.release();
    });
    giveUp.start(10000);
    ASSERT_TRUE(waitFor([&] { return readWhileOpen && !QApplication::activeModalWidget(); }, 15000));
    watch.stop();

    // The held status read ended and reached the panel, and the window's own read ran,
    // both while the window was open.
    EXPECT_TRUE(saveUsable);
    EXPECT_GT(statusesWhenRead, statusesBefore);
    const auto cmds = commands();
    const auto read = std::find(cmds.rbegin(), cmds.rend(), "$$$CFG_R");
    ASSERT_NE(read, cmds.rend());
    EXPECT_NE(std::find(read, cmds.rend(), "$$$DDS_S"), cmds.rend()) << "the status read went first";
}

TEST_F(LinkThread, TheCatServerAnswersWhileAModalWindowIsOpen)
{
    start();
    const int port = freePort();
    ASSERT_TRUE(startCatServer(*frame, std::to_string(port)));
    control<QPushButton>(frame.get(), "RzBitBtn_DDS")->click();
    TfrmDDS* panel = ddsPanel(*frame);
    ASSERT_TRUE(waitFor([&] { return panel && panel->logic().StatusSeen; }, 5000));

    // A modal window opened while the panel's status read waits in its pause.
    clock.holdNextPause(50);
    ASSERT_TRUE(waitFor([&] { return clock.holding(); }, 5000));
    QDialog modal(frame.get());
    std::string answer;
    QTcpSocket client;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] {
        answer += client.readAll().toStdString();
        // Two answers, two lines: the window closes with them.
        if (std::count(answer.begin(), answer.end(), '\n') >= 2) modal.accept();
    });
    QTimer::singleShot(0, &modal, [&] {
        clock.release();
        // A tuning request from a client, then its read: both need the controller.
        client.connectToHost(QHostAddress::LocalHost, quint16(port));
        client.write("F 7050000\nf\n");
    });
    QTimer::singleShot(10000, &modal, &QDialog::reject);
    modal.exec();
    EXPECT_EQ(modal.result(), QDialog::Accepted);
    EXPECT_EQ(answer, "RPRT 0\n7050000\n");
}

TEST_F(LinkThreadOnRealTime, AnEememLoadLeavesTheUserInterfaceThreadFree)
{
    start();
    // A file of the Vale folder to load: no question before the load.
    ASSERT_TRUE(WriteEememIni(frame->RegIniData.ValeFolder, frame->EememIniData));
    control<QAction>(frame.get(), "Menu_LoadSaveEEMEM")->trigger();
    TfrmEEMEM* w = eememWindow(*frame);
    ASSERT_NE(w, nullptr);
    LatencyProbe probe;
    int shownBlocks = 0;
    // The probe's tick count as each block's progress arrives.
    std::vector<size_t> ticksAtBlock;
    QObject::connect(test::control<QProgressBar>(*w, "eememProgressBar"), &QProgressBar::valueChanged,
                     [&](int v) {
                         shownBlocks = std::max(shownBlocks, v);
                         if (v > 0) ticksAtBlock.push_back(probe.samples());
                     });
    probe.start();
    test::click(*w, "RzBitBtn_LoadEemem");
    ASSERT_TRUE(waitFor([&] { return !test::control<QPushButton>(*w, "RzBitBtn_Exit")->isEnabled(); }, 5000));
    EXPECT_FALSE(w->close()) << "the window stays while the transfer runs";
    ASSERT_TRUE(waitFor([&] { return !messages.shown().empty(); }, 30000));
    probe.stop();
    EXPECT_EQ(messages.lastText(), "Quelta internal EEPROM data loaded from QueltaEemem.ini\r\n Please check on Quelta");
    EXPECT_EQ(shownBlocks, 13);
    EXPECT_TRUE(test::control<QPushButton>(*w, "RzBitBtn_Exit")->isEnabled());
    // Twelve seconds of pauses on the link's thread; the user-interface thread served
    // its events all along: its timer ran between every two blocks (a thread blocked for
    // the transfer would show all thirteen at once, with no tick between them). How late
    // it ran is the responsiveness benchmark's figure, not this test's.
    ASSERT_EQ(ticksAtBlock.size(), 13u);
    for (size_t i = 1; i < ticksAtBlock.size(); ++i)
        EXPECT_GT(ticksAtBlock[i], ticksAtBlock[i - 1]) << "no user-interface tick between blocks " << i << " and "
                                                        << i + 1;
    EXPECT_GT(probe.samples(), 100u);
}

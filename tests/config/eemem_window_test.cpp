// The frame's image at start, the EEMEM window from its menu item, and its two slots
// run by the frame's queue against the simulated board.
#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "config/config_feature.h"
#include "config/eemem_blocks.h"
#include "config/eemem_window.h"
#include "sim/sim_eemem.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::click;
using tarvik::test::control;

namespace {
class EememWindow : public tarvik::test::FrameFixture {
protected:
    void SetUp() override
    {
        board = &addStandardBoard();
        auto m = std::make_shared<SimEemem>();
        eemem = m.get();
        board->addModel(m);
        std::filesystem::create_directories(vale);
        store->writeString("Vale", "ValeFolder", vale);
    }
    void startFrame()
    {
        frame = makeFrame();
        frame->Timer_USBstatusTimer();
        serve();
    }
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
    TfrmEEMEM* open()
    {
        control<QAction>(frame.get(), "Menu_LoadSaveEEMEM")->trigger();
        return eememWindow(*frame);
    }

    SimBoard* board = nullptr;
    SimEemem* eemem = nullptr;
    std::string vale = tempPath("vale");
    std::unique_ptr<TfrmMain> frame;
};
}  // namespace

TEST_F(EememWindow, TheFrameReadsTheImageAtStart)
{
    startFrame();
    EXPECT_EQ(frame->EememIniData.ddsclock, 175000000);
    EXPECT_FALSE(std::filesystem::exists(eememIniPath(vale))) << "reading creates nothing";
    frame.reset();

    std::ofstream(eememIniPath(vale)) << "[rfconfig]\nddsclock=180000000\n";
    startFrame();
    EXPECT_EQ(frame->EememIniData.ddsclock, 180000000);
    EXPECT_EQ(frame->model().eememImage().lsboffset, 10751000);
}

TEST_F(EememWindow, OpensOnlyWithAValeFolderAndOnceAtATime)
{
    startFrame();
    EXPECT_TRUE(control<QAction>(frame.get(), "Menu_LoadSaveEEMEM")->isEnabled());
    TfrmEEMEM* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Load /save data to/from Quelta internal EEPROM");
    EXPECT_EQ(w->size(), QSize(404, 305));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(open(), w);
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(eememWindow(*frame), nullptr);

    // Without the Vale folder: the frame's warning, and nothing opens.
    frame->RegIniData.ValeFolder = tempPath("gone");
    messages.clear();
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(messages.lastText(), "Cannot find your Vale folder :  " + tempPath("gone"));

    // The item follows the controller like the other controller menus.
    bus.unplug("QLT00001");
    frame->Timer_USBstatusTimer();
    serve();
    EXPECT_FALSE(control<QAction>(frame.get(), "Menu_LoadSaveEEMEM")->isEnabled());
    EXPECT_TRUE(control<QAction>(frame.get(), "Menu_I2C")->isEnabled());  // not a controller menu
}

TEST_F(EememWindow, SaveAndLoadRunFromTheirSlotsWithTheHourglass)
{
    startFrame();
    TfrmEEMEM* w = open();
    ASSERT_NE(w, nullptr);
    eemem->blocks[0][0] = 0xC1;  // the controller's clock: 175000001
    // What the window shows while the link waits in a transfer's pauses.
    bool hourglass = false, exitOff = false;
    int blockShown = 0;
    clock.setPauseHook([&](int) {
        hourglass = QApplication::overrideCursor() &&
                    QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        exitOff = !control<QPushButton>(*w, "RzBitBtn_Exit")->isEnabled();
        blockShown = std::max(blockShown, control<QProgressBar>(*w, "eememProgressBar")->value());
    });

    messages.clear();
    click(*w, "RzBitBtn_SaveEemem");
    EXPECT_TRUE(frame->Queue.isPending(TfrmEEMEM::SlotSave));
    EXPECT_TRUE(board->commands.empty() || board->commands.back() != "$$$CFG_S")
        << "the click only marks the slot";
    serve();
    EXPECT_TRUE(hourglass);
    EXPECT_TRUE(exitOff);
    EXPECT_EQ(blockShown, 12);  // the last block has no pause after it
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(control<QPushButton>(*w, "RzBitBtn_Exit")->isEnabled());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Information);
    EXPECT_EQ(messages.lastText(), "Quelta internal EEPROM data saved to QueltaEemem.ini");
    EXPECT_EQ(frame->EememIniData.ddsclock, 175000001);
    EememIniData_type fromFile;
    ReadEememIni(vale, fromFile);
    EXPECT_EQ(fromFile, frame->EememIniData);

    // A hand edit reaches the controller with the next Load.
    {
        std::ifstream in(eememIniPath(vale), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find("usboffset=10753700");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 18, "usboffset=10753900");
        std::ofstream(eememIniPath(vale), std::ios::binary) << text;
    }
    messages.clear();
    click(*w, "RzBitBtn_LoadEemem");
    serve();
    EXPECT_EQ(messages.lastText(),
              "Quelta internal EEPROM data loaded from QueltaEemem.ini\r\n Please check on Quelta");
    EXPECT_EQ(eemem->usbOffset(), 10753900);
    EXPECT_EQ(frame->EememIniData.usboffset, 10753900);

    // A failed transfer warns, and the queue goes on serving.
    board->silent = true;
    messages.clear();
    click(*w, "RzBitBtn_SaveEemem");
    serve();
    EXPECT_EQ(messages.shown().back().icon, MsgIcon::Warning);
    EXPECT_EQ(messages.lastText(), "Quelta internal EEPROM data save FAILED");
    board->silent = false;
    frame->Timer_USBstatusTimer();
    serve();
    EXPECT_TRUE(frame->model().controllerPresent());
}

TEST_F(EememWindow, ABadTimeOffsetSendsNothingAndTheQueueGoesOn)
{
    startFrame();
    std::ofstream(eememIniPath(vale)) << "[RTC]\nLocalTimeOffset=one\n";
    TfrmEEMEM* w = open();
    click(*w, "RzBitBtn_LoadEemem");
    serve();
    EXPECT_EQ(messages.shown().back().icon, MsgIcon::Warning);
    EXPECT_EQ(messages.lastText().rfind("Quelta internal EEPROM data load FAILED\r\n", 0), 0u);
    EXPECT_EQ(eemem->blocksLoaded, 0);
    click(*w, "RzBitBtn_SaveEemem");
    serve();
    // The file it replaced is kept, and the result says so.
    EXPECT_EQ(messages.lastText(), "Quelta internal EEPROM data saved to QueltaEemem.ini\r\n"
                                   "The previous file was kept as QueltaEemem.ini.bak");
    std::ifstream bak(eememIniPath(vale) + ".bak");
    std::string kept((std::istreambuf_iterator<char>(bak)), {});
    EXPECT_EQ(kept, "[RTC]\nLocalTimeOffset=one\n");
}

TEST_F(EememWindow, ATransferStillAskedForWhenTheWindowClosesIsDropped)
{
    startFrame();
    TfrmEEMEM* w = open();
    click(*w, "RzBitBtn_LoadEemem");  // no file: the defaults' question, answered Yes
    messages.clear();
    w->close();
    QApplication::processEvents();
    EXPECT_FALSE(frame->Queue.isPending(TfrmEEMEM::SlotLoad));
    frame->Queue.request(TfrmEEMEM::SlotLoad);  // whatever marks it now finds no window
    serve();
    EXPECT_EQ(eemem->blocksLoaded, 0);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(EememWindow, AnUnpluggedCableFailsTheLoadAndAClosingProgramEndsItBetweenBlocks)
{
    std::ofstream(eememIniPath(vale)) << "[rfconfig]\n";  // read whole: nothing to ask
    startFrame();
    TfrmEEMEM* w = open();
    // The cable comes out in the middle of the fifth block: its documented failure.
    auto blockBytes = [](int i) {  // the command with its NUL, then the block
        const EememBlockInfo& b = eememBlocks()[size_t(i)];
        return long(std::strlen(b.loadCommand) + 1 + size_t(b.bytes));
    };
    long sent = 0;
    for (int i = 0; i < 4; ++i) sent += blockBytes(i);
    bus.unplugAfterBytes("QLT00001", sent + blockBytes(4) - 10);
    messages.clear();
    click(*w, "RzBitBtn_LoadEemem");
    serve();
    EXPECT_EQ(messages.shown().back().icon, MsgIcon::Warning);
    EXPECT_EQ(messages.lastText(), "Quelta internal EEPROM data load FAILED");
    EXPECT_EQ(eemem->blocksLoaded, 4);
    EXPECT_TRUE(control<QPushButton>(*w, "RzBitBtn_Exit")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "RzBitBtn_LoadEemem")->isEnabled());

    // Plugged back in, the program closes while the third block's pause runs: that
    // pause is waited out, nothing follows, no box is shown.
    bus.plug("QLT00001");
    for (int poll = 0; poll < 2; ++poll) {  // the lost handle, then the new connection
        frame->Timer_USBstatusTimer();
        serve();
    }
    ASSERT_TRUE(frame->model().controllerPresent());
    eemem->blocksLoaded = 0;
    messages.clear();
    int pauses = 0;
    clock.setPauseHook([&](int ms) {
        if (ms == EememLoadPauseMs && ++pauses == 3) frame->link().stop();
    });
    click(*w, "RzBitBtn_LoadEemem");
    serve();
    clock.setPauseHook(nullptr);
    EXPECT_EQ(eemem->blocksLoaded, 3);
    EXPECT_TRUE(messages.shown().empty());
}

// Load looks at the file before anything is asked of the queue: the factory defaults and
// values that fell back go only after a Yes; a file that cannot be read is named and
// nothing goes, whatever it would have held.
TEST_F(EememWindow, LoadAsksBeforeDefaultsAndRefusesAFileItCannotRead)
{
    startFrame();
    TfrmEEMEM* w = open();
    ASSERT_NE(w, nullptr);
    const std::string path = eememIniPath(vale);

    messages.clear();
    messages.answerNext(BtnNo);
    click(*w, "RzBitBtn_LoadEemem");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.lastText(), "QueltaEemem.ini is not in " + vale + " \u2014 load the factory defaults?");
    EXPECT_FALSE(frame->Queue.isPending(TfrmEEMEM::SlotLoad));
    serve();
    EXPECT_EQ(eemem->blocksLoaded, 0);

    messages.answerNext(BtnYes);
    click(*w, "RzBitBtn_LoadEemem");
    serve();
    EXPECT_EQ(messages.lastText(), "Quelta internal EEPROM data loaded from the factory defaults "
                                   "(QueltaEemem.ini is not in " + vale + ")\r\n Please check on Quelta");
    EXPECT_EQ(eemem->blocksLoaded, 13);

    std::ofstream(path) << "[rfconfig]\nddsclock=1.8e8\n";
    messages.clear();
    messages.answerNext(BtnNo);
    click(*w, "RzBitBtn_LoadEemem");
    EXPECT_EQ(messages.lastText(), "These values in QueltaEemem.ini are not numbers; their defaults would be "
                                   "sent in their place:\r\n[rfconfig] ddsclock = \"1.8e8\" -> 175000000\r\n"
                                   "Load to EEMEM with these defaults?");
    serve();
    EXPECT_EQ(eemem->blocksLoaded, 13);

    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    frame->EememIniData.ddsclock = 123;
    messages.clear();
    click(*w, "RzBitBtn_LoadEemem");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(messages.lastText(), "Quelta internal EEPROM data load FAILED\r\nCannot read " + path +
                                       ": it is not a file.\r\nNothing was sent to Quelta.");
    EXPECT_FALSE(frame->Queue.isPending(TfrmEEMEM::SlotLoad));
    serve();
    EXPECT_EQ(eemem->blocksLoaded, 13);
    EXPECT_EQ(frame->EememIniData.ddsclock, 123);
}

// A QueltaEemem.ini that cannot be read at start is named; the image then holds the
// factory defaults, said to be such.
TEST_F(EememWindow, AFileThatCannotBeReadAtStartIsNamed)
{
    std::filesystem::create_directory(eememIniPath(vale));
    startFrame();
    bool named = false;
    for (const auto& m : messages.shown())
        named = named || m.text.rfind("Cannot read " + eememIniPath(vale) + ": it is not a file.\r\n", 0) == 0;
    EXPECT_TRUE(named);
    EXPECT_EQ(frame->EememIniData.ddsclock, 175000000);
}

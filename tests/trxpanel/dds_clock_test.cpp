// The DDS clock window: its wire bytes and number texts, then the window against the
// simulated board through a frame of the test's own, and its menu item in the frame.
#include <QApplication>
#include <QGroupBox>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "sim/sim_eemem.h"
#include "tests/support/controls.h"
#include "tests/support/fake_frame.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"
#include "trxpanel/dds_clock_blocks.h"
#include "trxpanel/dds_clock_feature.h"
#include "trxpanel/dds_clock_window.h"

using namespace tarvik;
using tarvik::test::control;

TEST(DdsClockBlocks, ValuesGoLowByteFirst)
{
    using B = std::array<uint8_t, 5>;
    // 175000000 is 0x0A6E49C0, sent as C0 49 6E 0A. The fifth byte is a flag, 1 when the second
    // argument is true.
    EXPECT_EQ(ddsClockSendBuffer(175000000), (B{0xC0, 0x49, 0x6E, 0x0A, 0}));
    EXPECT_EQ(ddsClockSendBuffer(10752350, true), (B{0x5E, 0x11, 0xA4, 0x00, 1}));
    // A negative offset goes as the number it is.
    EXPECT_EQ(ddsClockSendBuffer(-1500), (B{0x24, 0xFA, 0xFF, 0xFF, 0}));
}

TEST(DdsClockBlocks, OffsetTexts)
{
    // Thousands are grouped by commas and a negative value stands in brackets. INT32_MIN is the
    // edge case: its magnitude, 2,147,483,648, does not fit in an int32_t, so it cannot simply be
    // negated.
    const std::pair<int32_t, const char*> shown[] = {
        {10751000, "10,751,000"}, {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1500, "(1,500)"},
        {INT32_MIN, "(2,147,483,648)"}};
    for (auto [v, t] : shown) EXPECT_EQ(offsetText(v), t);

    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Grouping commas, spaces and either way of writing a minus are accepted, and a fraction is
    // cut off, not rounded: 1500.9 gives 1500. Refused are 2147483648, one above INT32_MAX, both
    // kinds of minus at once, empty text, letters and a second point.
    const Case typed[] = {{"10,751,000", true, 10751000}, {"10751000", true, 10751000},
                          {"(1,500)", true, -1500},       {"-1500", true, -1500},
                          {" 1 500 ", true, 1500},        {"1500.9", true, 1500},
                          {"2147483648", false, 0},       {"(-5)", false, 0},
                          {"", false, 0},                 {"12a", false, 0},
                          {"1.2.3", false, 0}};
    for (const Case& c : typed) {
        int32_t v = 0;
        EXPECT_EQ(parseOffsetText(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(stepOffset(100, 1000, true), 1100);  // down adds
    EXPECT_EQ(stepOffset(100, 1000, false), -900);
    // Five below the top plus 10 would overflow; the result stops at INT32_MAX.
    EXPECT_EQ(stepOffset(INT32_MAX - 5, 10, true), INT32_MAX);
}

namespace {
using tarvik::test::click;
using tarvik::test::control;

// The increment's radio button, by its caption.
QRadioButton* increment(const QWidget& w, int step)
{
    // The caption must equal the number in full, so 1 does not match 10 or 100. A missing button
    // throws, which fails the test with the increment named instead of handing the caller a null
    // pointer.
    for (QRadioButton* r : control<QGroupBox>(w, "RzRG_Step")->findChildren<QRadioButton*>())
        if (r->text() == QString::number(step)) return r;
    throw std::runtime_error("no increment " + std::to_string(step));
}

// Tests the window with a FakeFrame in place of the main window. A click marks slots in the
// frame's queue, and frame.serve() carries them out against the simulated board, where eemem shows
// what arrived.
class DdsClockWindow : public tarvik::test::FrameFixture {
protected:
    void SetUp() override
    {
        board = &addStandardBoard();
        auto m = std::make_shared<SimEemem>();
        // A plain pointer for the tests to read through; the shared pointer goes to the board, so
        // eemem is good only while the model lives.
        eemem = m.get();
        board->addModel(m);
        ASSERT_TRUE(usb.CheckConnection());
        std::filesystem::create_directories(vale);
        frame.RegIniData.ValeFolder = vale;
        // The folder is new and empty, so the image gets the values that ReadEememIni gives
        // without a file. The CW enable is set afterwards, since reading could overwrite it.
        ReadEememIni(vale, frame.EememIniData);
        frame.EememIniData.cwoffsetenable = 1;
    }
    long count(const std::string& cmd) const
    {
        return long(std::count(board->commands.begin(), board->commands.end(), cmd));
    }
    SimBoard* board = nullptr;
    SimEemem* eemem = nullptr;
    std::string vale = tempPath("vale");
    test::FakeFrame frame{usb, *store, places};
};
}  // namespace

TEST_F(DdsClockWindow, OpensWithTheImagesValues)
{
    TfrmDDSclock w(frame);
    EXPECT_EQ(w.windowTitle().toStdString(), "DDS clock, IF offsets");
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(increment(w, 10)->isChecked());
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit_DDSclock")->singleStep(), 10);
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit_DDSclock")->minimum(), 5000000);
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit_DDSclock")->maximum(), 500000000);
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit_DDSclock")->value(), 175000000);
    EXPECT_EQ(control<NumEdit>(w, "RzNumEdit_LSBoffset")->text().toStdString(), "10,751,000");
    EXPECT_EQ(control<NumEdit>(w, "RzNumEdit_USBoffset")->text().toStdString(), "10,753,700");
    EXPECT_EQ(control<NumEdit>(w, "RzNumEdit_CWoffset")->value(), 10752350);
    EXPECT_TRUE(control<QCheckBox>(w, "RzChBox_EnableCWoffset")->isChecked());
    EXPECT_TRUE(control<NumEdit>(w, "RzNumEdit_CWoffset")->isEnabled());
}

TEST_F(DdsClockWindow, SpinButtonsStepBothOffsetsTheWayTheControllerDoes)
{
    TfrmDDSclock w(frame);
    increment(w, 1000)->click();
    // Down adds and up subtracts. The USB offset goes from 10,753,700 to 10,754,700 here, then to
    // 10,754,699 by the up click at increment 1, which is the value the bad text falls back to at
    // the end.
    control<HSpinButtons>(w, "RzSpinButtons_offsets")->down()->click();
    EXPECT_EQ(control<NumEdit>(w, "RzNumEdit_LSBoffset")->value(), 10752000);
    EXPECT_EQ(control<NumEdit>(w, "RzNumEdit_USBoffset")->value(), 10754700);
    increment(w, 1)->click();
    control<HSpinButtons>(w, "RzSpinButtons_offsets")->up()->click();
    EXPECT_EQ(control<NumEdit>(w, "RzNumEdit_LSBoffset")->value(), 10751999);
    control<HSpinButtons>(w, "RzSpinButtons_CWoffset")->up()->click();
    EXPECT_EQ(control<NumEdit>(w, "RzNumEdit_CWoffset")->value(), 10752349);
    // The clock's spin edit steps the usual way, by the increment, within its limits.
    increment(w, 100)->click();
    control<QSpinBox>(w, "RzSpinEdit_DDSclock")->stepUp();
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit_DDSclock")->value(), 175000100);
    control<QSpinBox>(w, "RzSpinEdit_DDSclock")->setValue(600000000);
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit_DDSclock")->value(), 500000000);
    // Typed text that is not a number goes back to the value when editing ends.
    control<NumEdit>(w, "RzNumEdit_USBoffset")->setText("ten");
    // setText does not end editing, so the signal is sent by hand.
    emit control<NumEdit>(w, "RzNumEdit_USBoffset")->editingFinished();
    EXPECT_EQ(control<NumEdit>(w, "RzNumEdit_USBoffset")->text().toStdString(), "10,754,699");
}

TEST_F(DdsClockWindow, EachSendIsItsOwnExchange)
{
    TfrmDDSclock w(frame);
    control<QSpinBox>(w, "RzSpinEdit_DDSclock")->setValue(175000000);
    click(w, "RzBitBtn_SendDDS");
    EXPECT_EQ(count("$$$CFG_D"), 0) << "the click only marks slot 24";
    EXPECT_TRUE(frame.Queue.isPending(24));
    frame.serve();
    EXPECT_EQ(board->written.count("$$$CFG_D"), 0u);  // the EEMEM model took it
    EXPECT_EQ(eemem->ddsClock(), 175000000);
    EXPECT_EQ(std::vector<uint8_t>(eemem->blocks[0].begin(), eemem->blocks[0].begin() + 4),
              (std::vector<uint8_t>{0xC0, 0x49, 0x6E, 0x0A}));

    control<NumEdit>(w, "RzNumEdit_LSBoffset")->setValue(10751100);
    control<NumEdit>(w, "RzNumEdit_USBoffset")->setValue(10753300);
    click(w, "RzBitBtn_SendOffsets");
    EXPECT_TRUE(frame.Queue.isPending(25));
    EXPECT_TRUE(frame.Queue.isPending(26));
    // One click has marked two slots, and serving them makes two commands, USB before LSB.
    // Counting from here shows that nothing else was sent.
    const size_t before = board->commands.size();
    frame.serve();
    ASSERT_EQ(board->commands.size(), before + 2);
    EXPECT_EQ(board->commands[before], "$$$CFG_U");
    EXPECT_EQ(board->commands[before + 1], "$$$CFG_L");
    EXPECT_EQ(eemem->usbOffset(), 10753300);
    EXPECT_EQ(eemem->lsbOffset(), 10751100);

    // "Enable" off greys the CW offset out; "send" still sends it, with enable 0.
    click(w, "RzChBox_EnableCWoffset");
    EXPECT_FALSE(control<NumEdit>(w, "RzNumEdit_CWoffset")->isEnabled());
    EXPECT_FALSE(control<HSpinButtons>(w, "RzSpinButtons_CWoffset")->isEnabled());
    EXPECT_FALSE(control<QLabel>(w, "cwOffsetLabel")->isEnabled());
    click(w, "RzBitBtn_SendCWoffset");
    frame.serve();
    EXPECT_EQ(eemem->cwOffset(), 10752350);
    EXPECT_FALSE(eemem->cwOffsetEnabled());
    EXPECT_EQ(frame.EememIniData.ddsclock, 175000000) << "a send stores nothing in the image";
    EXPECT_FALSE(std::filesystem::exists(eememIniPath(vale)));
}

TEST_F(DdsClockWindow, EachSendSaysInTheWindowWhatWentOut)
{
    TfrmDDSclock w(frame);
    auto said = [&w] { return control<QLabel>(w, "sendResultLabel")->text().toStdString(); };
    EXPECT_EQ(said(), "");
    control<QSpinBox>(w, "RzSpinEdit_DDSclock")->setValue(180000000);
    click(w, "RzBitBtn_SendDDS");
    EXPECT_EQ(said(), "");  // asked for, not yet sent
    frame.serve();
    EXPECT_EQ(said(), "DDS clock 180000000 Hz sent to Quelta.");
    click(w, "RzBitBtn_SendOffsets");
    frame.serve();
    EXPECT_EQ(said(), "LSB offset 10,751,000 Hz and USB offset 10,753,700 Hz sent to Quelta.");
    click(w, "RzBitBtn_SendCWoffset");
    frame.serve();
    EXPECT_EQ(said(), "CW offset 10,752,350 Hz (enabled) sent to Quelta.");

    // A send the controller does not take says so.
    bus.unplug("QLT00001");
    click(w, "RzBitBtn_SendDDS");
    frame.serve();
    // The request fails when it is served, not at the click. rfind from position 0 matches at the
    // start alone, so whatever follows the fixed words is left open.
    EXPECT_EQ(said().rfind("DDS clock 180000000 Hz NOT sent to Quelta", 0), 0u) << said();
    // Without the controller (the poll found none) nothing is asked for, and that is said.
    frame.Shared.setControllerPresent(false);
    click(w, "RzBitBtn_SendOffsets");
    EXPECT_FALSE(frame.Queue.isPending(25));
    EXPECT_EQ(said(), "LSB offset 10,751,000 Hz and USB offset 10,753,700 Hz NOT sent to Quelta (No controller).");
}

TEST_F(DdsClockWindow, SaveKeepsTheValuesInTheImageAndTheFile)
{
    TfrmDDSclock w(frame);
    w.show();
    control<QSpinBox>(w, "RzSpinEdit_DDSclock")->setValue(180000000);
    // No editingFinished follows, so Save has to take in the text itself: (1,500) becomes -1500.
    control<NumEdit>(w, "RzNumEdit_LSBoffset")->setText("(1,500)");  // typed, not yet left
    // SetUp enabled the offset, so this click turns it off and 0 is saved.
    click(w, "RzChBox_EnableCWoffset");
    click(w, "RzBitBtn_SendDDS");  // asked for, then the window closes before it runs
    click(w, "RzBitBtn_Save");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(frame.EememIniData.ddsclock, 180000000);
    EXPECT_EQ(frame.EememIniData.lsboffset, -1500);
    EXPECT_EQ(frame.EememIniData.cwoffsetenable, 0);
    EememIniData_type d;
    // Reading the file into a separate image checks it against the frame's as a whole, not just in
    // the three values changed above.
    ReadEememIni(vale, d);
    EXPECT_EQ(d, frame.EememIniData);
    EXPECT_FALSE(frame.Queue.isPending(24)) << "the slots go with the window";
    // Serving after the close shows that the pending send is really gone: the image has 180000000,
    // the board still 175000000.
    frame.serve();
    EXPECT_EQ(eemem->ddsClock(), 175000000) << "saving sends nothing";
}

TEST_F(DdsClockWindow, SaveThatCannotWriteKeepsTheWindowOpen)
{
    // Nothing creates this folder, so the write fails. The message goes to the recorder, where the
    // test can read it back.
    frame.RegIniData.ValeFolder = tempPath("gone");
    TfrmDDSclock w(frame);
    w.show();
    click(w, "RzBitBtn_Save");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(messages.lastText(), "Unable to write to " + eememIniPath(tempPath("gone")));
}

TEST_F(DdsClockWindow, TheMenuItemOpensOneWindow)
{
    // The real main window takes the place of FakeFrame here, so the menu action is tested along
    // with the window it opens.
    auto f = makeFrame();
    ASSERT_TRUE(control<QAction>(f.get(), "Menu_DDSclockOffsets")->isEnabled());
    control<QAction>(f.get(), "Menu_DDSclockOffsets")->trigger();
    TfrmDDSclock* w = ddsClockWindow(*f);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    control<QAction>(f.get(), "Menu_DDSclockOffsets")->trigger();
    EXPECT_EQ(ddsClockWindow(*f), w);
    // Left pending so that the last check can show that closing the window clears its slot.
    click(w, "RzBitBtn_SendDDS");
    click(w, "RzBitBtn_Exit");
    // The closed window is deleted later, through a posted event, and no event loop runs here to
    // deliver it. It is delivered by hand, or the lookup below could still find the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ddsClockWindow(*f), nullptr);
    EXPECT_FALSE(f->Queue.isPending(24));
}

// The hardware settings window against the simulated board's 96-byte block.
#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "config/flash_window.h"
#include "config/hardware_window.h"
#include "config/port_window.h"
#include "config/rtc_window.h"
#include "config/yant_window.h"
#include "tests/config/hardware_fixture.h"
#include "tests/support/controls.h"

using namespace tarvik;
using tarvik::test::click;
using tarvik::test::control;

namespace {
// The combo box of a field of the block, by the name the field's list gives it.
QComboBox* list(const QObject& w, const char* field)
{
    return control<QComboBox>(w, findHardwareList(field)->control);
}
}  // namespace

class HardwareWindow : public test::HardwareFixture {
protected:
    std::unique_ptr<TfrmHardware> open()
    {
        auto w = std::make_unique<TfrmHardware>(*frame);
        w->show();
        frame->serve();
        return w;
    }
    QColor warningColour(TfrmHardware& w) const
    {
        return control<QLabel>(w, "multiplierWarningLabel")->palette().color(QPalette::WindowText);
    }
};

TEST_F(HardwareWindow, OpensWithOneReadAfterItsPauseAndShowsTheBlock)
{
    const int64_t t0 = clock.nowMs();
    auto w = open();
    EXPECT_EQ(count("$$$CFG_R"), 1);  // created and shown: one read
    EXPECT_GE(clock.nowMs() - t0, 200 + 200);  // the opening pause, then the command's
    EXPECT_EQ(w->windowTitle().toStdString(), "Tarvik -  Quelta hardware settings");
    EXPECT_EQ(list(*w, "Display")->currentIndex(), 2);
    EXPECT_EQ(list(*w, "RTC")->currentText().toStdString(), "DS3231 / DS3232");
    EXPECT_EQ(control<QLineEdit>(*w, "RzEdit_Callsign")->text().toStdString(), "N0CALL");
    EXPECT_FALSE(control<QCheckBox>(*w, "RzChkBx_multiplier")->isChecked());
    EXPECT_TRUE(control<QPushButton>(*w, "RzBitBtn_Save")->isEnabled());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(HardwareWindow, ClosedWhileItsReadWaitsTheAnswerIsDropped)
{
    auto w = std::make_unique<TfrmHardware>(*frame);
    w->show();
    // The window goes while the link waits the opening's 200 ms before the read.
    clock.setPauseHook([&](int ms) {
        if (ms == 200 && w) w.reset();
    });
    frame->serve();
    clock.setPauseHook({});
    EXPECT_FALSE(w);
    EXPECT_EQ(count("$$$CFG_R"), 1) << "begun on the link, the read ends there";
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(HardwareWindow, MultiplierPairDrivesBoxSpinAndWarningColour)
{
    hw->block[4] = 8;
    hw->block[5] = 0xF7;
    auto w = open();
    EXPECT_TRUE(control<QCheckBox>(*w, "RzChkBx_multiplier")->isChecked());
    EXPECT_EQ(control<QSpinBox>(*w, "RzSpinEdit_multiplier")->value(), 8);
    EXPECT_TRUE(control<QSpinBox>(*w, "RzSpinEdit_multiplier")->isEnabled());
    EXPECT_EQ(warningColour(*w), QColor(255, 0, 0));

    // A bad check byte: no multiplier, and Save writes the "none" pair.
    hw->block[5] = 0xF0;
    w->RequestRead();
    frame->serve();
    EXPECT_FALSE(control<QCheckBox>(*w, "RzChkBx_multiplier")->isChecked());
    EXPECT_EQ(control<QSpinBox>(*w, "RzSpinEdit_multiplier")->value(), 4);
    EXPECT_FALSE(control<QSpinBox>(*w, "RzSpinEdit_multiplier")->isEnabled());
    EXPECT_EQ(warningColour(*w), QColor(128, 0, 0));
    click(*w, "RzBitBtn_Save");
    frame->serve();
    EXPECT_EQ(hw->block[4], 0);
    EXPECT_EQ(hw->block[5], 0xFF);

    // Clicking the box enables the spin edit and turns the warning red.
    click(*w, "RzChkBx_multiplier");
    EXPECT_TRUE(control<QSpinBox>(*w, "RzSpinEdit_multiplier")->isEnabled());
    EXPECT_EQ(warningColour(*w), QColor(255, 0, 0));
    control<QSpinBox>(*w, "RzSpinEdit_multiplier")->setValue(12);
    click(*w, "RzBitBtn_Save");
    frame->serve();
    EXPECT_EQ(hw->block[4], 12);
    EXPECT_EQ(hw->block[5], 0xF3);
}

TEST_F(HardwareWindow, SaveWritesTheEditsAndEverythingElseAsRead)
{
    hw->block[17] = 0x11;  // after the callsign's NUL once eight characters are typed
    hw->block[18] = 0x22;
    hw->block[79] = 12;    // key matrix beyond its list
    hw->block[80] = 0x73;  // DS3231 with a high nibble of the firmware's own
    hw->block[6] = 0x40;   // a flag bit the window does not know
    const SimHardware::Block before = hw->block;
    auto w = open();
    EXPECT_EQ(list(*w, "KeyMatrix")->currentIndex(), -1);

    control<QLineEdit>(*w, "RzEdit_Callsign")->setText("G4ABCDEFXYZ");  // the edit takes eight
    list(*w, "MultipleDisplay")->setCurrentIndex(5);
    list(*w, "RTC")->setCurrentIndex(1);
    control<QCheckBox>(*w, "RzCheckBox_PwmMeter")->setChecked(true);
    click(*w, "RzBitBtn_Save");
    frame->serve();

    ASSERT_EQ(hw->writes, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&hw->block[8]), 9), std::string("G4ABCDEF\0", 9));
    EXPECT_EQ(hw->block[17], 0x11);
    EXPECT_EQ(hw->block[18], 0x22);
    EXPECT_EQ(hw->block[77], 5);
    EXPECT_EQ(hw->block[79], 12);
    EXPECT_EQ(hw->block[80], 0x71);
    EXPECT_EQ(hw->block[6], 0x41);
    for (size_t i = 81; i < 96; ++i) EXPECT_EQ(hw->block[i], before[i]) << i;
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->icon, MsgIcon::Information);
    EXPECT_EQ(lastBox()->text,
              "Hardware settings written to Quelta 24LC512 EEPROM\r\n Please check on Quelta");
}

TEST_F(HardwareWindow, TouchPanelListFollowsTheDisplayList)
{
    auto w = open();
    QComboBox* display = list(*w, "Display");
    for (int i = 0; i < display->count(); ++i) {
        display->setCurrentIndex(i);
        EXPECT_EQ(list(*w, "TouchPanel")->isVisible(), i == 2 || i == 3) << i;
        EXPECT_EQ(control<QLabel>(*w, "touchPanelLabel")->isVisible(), i == 2 || i == 3) << i;
    }
    // And after a read.
    hw->block[0] = 3;
    w->RequestRead();
    frame->serve();
    EXPECT_TRUE(list(*w, "TouchPanel")->isVisible());
}

TEST_F(HardwareWindow, FailedReadWarnsOnceAndLeavesNothingToSave)
{
    board->silent = true;
    auto w = open();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(lastBox()->icon, MsgIcon::Warning);
    EXPECT_EQ(lastBox()->text, "Failed to read Hardware Settings from Quelta 24LC512 EEPROM");
    EXPECT_FALSE(control<QPushButton>(*w, "RzBitBtn_Save")->isEnabled());
    w->RzBitBtn_SaveClick();
    frame->serve();
    EXPECT_EQ(count("$$$CFG_W"), 0);
}

TEST_F(HardwareWindow, FailedWriteKeepsTheBlockAsRead)
{
    auto w = open();
    bus.unplug(board->serial());
    control<QLineEdit>(*w, "RzEdit_WelcomeText1")->setText("changed");
    click(*w, "RzBitBtn_Save");
    frame->serve();
    EXPECT_EQ(lastBox()->text, "Writing Hardware Setting to Quelta 24LC512 EEPROM failed");
    EXPECT_EQ(fieldText(w->settings(), HardwareSettings::WelcomeText1, HardwareSettings::WelcomeField),
              "Quelta controller");
    EXPECT_EQ(hw->writes, 0);
}

TEST_F(HardwareWindow, ClosedWindowLeavesItsSlotsEmpty)
{
    {
        auto w = open();
        click(*w, "RzBitBtn_Save");  // requested, not served
    }
    frame->serve();
    EXPECT_EQ(hw->writes, 0);
}

// The real frame: the six items are usable and each opens its own modal window.
class HardwareMenus : public test::FrameFixture {};

TEST_F(HardwareMenus, EachItemOpensItsWindow)
{
    addStandardBoard();
    auto f = makeFrame();
    const std::pair<QAction*, const char*> items[] = {
        {control<QAction>(f.get(), "Menu_hardware"), "Tarvik -  Quelta hardware settings"},
        {control<QAction>(f.get(), "Menu_RTC"), "Quelta Real Time Clock configuration"},
        {control<QAction>(f.get(), "Menu_YantI2Caddress"), "Yant display I2C address"},
        {control<QAction>(f.get(), "Menu_Usrow"), "View / edit Yant AtXmeg128 User Signature Row (bytes 0-15)"},
        {control<QAction>(f.get(), "Menu_TftFlash"), "Program Yant  or  eDIPTFT-ATP flash"},
        {control<QAction>(f.get(), "Menu_PortDiagnostic"), "Quelta port diagnostic facility  - ATmega2560 ports"},
    };
    for (auto [item, title] : items) {
        ASSERT_TRUE(item->isEnabled()) << title;
        std::string shown;
        QTimer::singleShot(0, [&shown] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                shown = m->windowTitle().toStdString();
                static_cast<QDialog*>(m)->reject();
            }
        });
        item->trigger();
        EXPECT_EQ(shown, title);
    }
}

// Enter in a window that writes to the controller presses nothing that writes: no
// button there is the default (the port diagnostic's Write stops the controller's
// functions; the clock's Send would set it from what the window shows).
TEST_F(HardwareWindow, EnterInAControllerWindowSendsNothing)
{
    const std::vector<std::pair<const char*, std::function<QDialog*()>>> windows = {
        {"hardware", [&] { return new TfrmHardware(*frame); }},
        {"real time clock", [&] { return new TfrmRTC(*frame); }},
        {"port diagnostic", [&] { return new TfrmPortDiagnostic(*frame); }},
        {"Yant address", [&] { return new TfrmYant_I2Caddress(*frame); }},
        {"signature row", [&] { return new TfrmUsrow(*frame); }},
        {"display flash", [&] { return new TfrmTFTflash(*frame); }},
    };
    for (const auto& [what, make] : windows) {
        std::unique_ptr<QDialog> w(make());
        w->show();
        frame->serve();  // what the window reads when it opens
        QApplication::processEvents();
        const size_t before = board->commands.size();
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            if (b->isDefault()) {
                EXPECT_TRUE(b->text().contains("Exit")) << what << ": " << b->text().toStdString();
            }
        }
        QTest::keyClick(w.get(), Qt::Key_Return);
        if (QWidget* focus = QApplication::focusWidget(); focus && w->isAncestorOf(focus))
            QTest::keyClick(focus, Qt::Key_Return);
        frame->serve();
        EXPECT_EQ(board->commands.size(), before) << what << " sent " << board->commands.back();
    }
}

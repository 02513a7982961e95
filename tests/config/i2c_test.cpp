// The I2C devices window: its task table rules alone, then the window against the
// simulated board, run by a frame of the test's own.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "common/ini_file.h"
#include "config/i2c_tasks.h"
#include "config/i2c_window.h"
#include "sim/sim_eemem.h"
#include "tests/support/controls.h"
#include "tests/support/fake_frame.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::control;

// applyTaskRows must match the list texts to the character. A text that matches nothing gives
// operation 0 or address 0 rather than an error, so blanks count as much as letters.
TEST(I2cTasks, OperationTextsAreMatchedExactly)
{
    I2cTaskTable rows;
    // IDs count from 1, so the row with ID n fills PCA9555tasks[n - 1]. After the swap below, the
    // row with ID 8 stands first and must still fill element 7.
    for (int n = 0; n < 8; ++n) rows[size_t(n)].ID = n + 1;
    rows[0].OP = "Group upper byte step";
    rows[1].OP = "Load data word";  // the list's text has a trailing blank
    rows[2].OP = "  Set bit(s) specified in data word";
    rows[3].OP = "something else";
    // The double blanks are part of the list's text, so this one matches and gives operation 14.
    rows[4].OP = "Toggle bit(s)  (Rx only:  clear on Tx)";
    // An address text starts with a blank: " 1 0 1" reads as binary 101 and is stored as 5, while
    // the same digits without the blank give 0.
    rows[5].ADDR = " 1 0 1";
    rows[6].ADDR = "1 0 1";
    // Out of range on purpose: the group is clamped on its way into the image, 9 becoming 4.
    rows[7].GROUP = 9;
    // Rows are matched by ID, not by position.
    std::swap(rows[0], rows[7]);
    EememIniData_type d;
    applyTaskRows(rows, d);
    EXPECT_EQ(d.PCA9555tasks[0].Operation, 8);
    EXPECT_EQ(d.PCA9555tasks[1].Operation, 0);
    EXPECT_EQ(d.PCA9555tasks[2].Operation, 0);
    EXPECT_EQ(d.PCA9555tasks[3].Operation, 0);
    EXPECT_EQ(d.PCA9555tasks[4].Operation, 14);
    EXPECT_EQ(d.PCA9555tasks[5].Address, 5);
    EXPECT_EQ(d.PCA9555tasks[6].Address, 0);
    EXPECT_EQ(d.PCA9555tasks[7].Group, 4);
}

// The group cell depends on the operation first and on the number second. In this table operations
// 1, 7, 8, 9, 11 and 12 show the number, clamped to 4 at most (9 with group 7 shows "4"); the
// others show a silver "X" whatever the number is. Operation 7 shows its number but in silver.
TEST(I2cTasks, GroupColumn)
{
    struct Case {
        int op;
        int group;
        const char* text;
        bool silver;
    };
    const Case cases[] = {
        {1, 2, "2", false}, {7, 0, "0", true},  {8, 4, "4", false}, {9, 7, "4", false},
        {11, 1, "1", false}, {12, 3, "3", false}, {0, 2, "X", true}, {2, 2, "X", true},
        {3, 1, "X", true},  {10, 0, "X", true}, {13, 4, "X", true}, {14, 4, "X", true},
    };
    for (const Case& c : cases) {
        I2cTaskRow r;
        // The row holds the operation as text, so the case's number is turned into the list's own
        // wording, which groupCell can match.
        r.OP = PcaOperationTexts[size_t(c.op)];
        r.GROUP = c.group;
        const GroupCell g = groupCell(r);
        EXPECT_EQ(g.text, c.text) << c.op << "/" << c.group;
        EXPECT_EQ(g.silver, c.silver) << c.op << "/" << c.group;
    }
    EXPECT_EQ(clampGroup(5), 4);
    EXPECT_EQ(clampGroup(-1), 0);
}

// The second argument is the number of list items and the third how far below zero a value may go.
// A value from 0 up to the last item is its own index, a negative one within the limit selects
// item 0 (-8 with limit 8), and the rest give -1, which is no selection in a combo box.
TEST(I2cTasks, ListIndexes)
{
    EXPECT_EQ(listIndexFor(-8, 8, 8), 0);
    EXPECT_EQ(listIndexFor(-1, 8, 8), 0);
    EXPECT_EQ(listIndexFor(-9, 8, 8), -1);
    EXPECT_EQ(listIndexFor(9, 8, 8), -1);
    EXPECT_EQ(listIndexFor(7, 8, 8), 7);
    EXPECT_EQ(listIndexFor(-4, 4, 4), 0);
    EXPECT_EQ(listIndexFor(-5, 4, 4), -1);
    EXPECT_EQ(listIndexFor(4, 5, 4), 4);  // the mixer list's fifth item, " "
    // With three items the last index is 2, so 3 is already outside; the limit 0 leaves no room
    // for negatives either.
    EXPECT_EQ(listIndexFor(3, 3, 0), -1);

    // Values the lists do not have, as a damaged or hand-edited file could bring. The two columns
    // fall back differently: the address to the first text, the operation to an empty one.
    EememIniData_type d;
    d.PCA9555tasks[0].Address = 9;
    d.PCA9555tasks[0].Operation = 200;
    const I2cTaskTable rows = taskRowsFromImage(d);
    EXPECT_EQ(rows[0].ADDR, " 0 0 0");
    EXPECT_EQ(rows[0].OP, "");
}

namespace {
using tarvik::test::click;
using tarvik::test::control;

QSpinBox* mixerEdit(const QObject& w) { return control<QSpinBox>(w, "mixerSpinBox"); }
QSpinBox* squarerEdit(const QObject& w) { return control<QSpinBox>(w, "squarerSpinBox"); }
// The tasks grid, and the combo boxes of a row's operation and address cells.
QTableWidget* grid(const QObject& w) { return control<QTableWidget>(w, "dxDBGrid_Tasks"); }
// Null if the cell holds no widget or one that is not a combo box.
QComboBox* operationCombo(const QObject& w, int row)
{
    return qobject_cast<QComboBox*>(grid(w)->cellWidget(row, TfrmI2C::ColOp));
}
QComboBox* addressCombo(const QObject& w, int row)
{
    return qobject_cast<QComboBox*>(grid(w)->cellWidget(row, TfrmI2C::ColAddr));
}

// Each test gets a connected simulated board with an EEMEM model and a folder of its own for the
// ini file. Nothing reaches the board until the test calls frame.serve() or ticks the link, so a
// test can look at the queue between a change and its send.
class I2cWindow : public tarvik::test::FrameFixture {
protected:
    void SetUp() override
    {
        board = &addStandardBoard();
        auto m = std::make_shared<SimEemem>();
        // The local shared_ptr ends with SetUp, so this plain pointer relies on the board to keep
        // the model alive.
        eemem = m.get();
        board->addModel(m);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a board that did not connect.
        ASSERT_TRUE(usb.CheckConnection());
        std::filesystem::create_directories(vale);
        // The window finds its ini file through this folder. Tests that need a file write it to
        // eememIniPath(vale) before they build the window, since it is read at opening.
        frame.RegIniData.ValeFolder = vale;
    }
    long count(const std::string& cmd) const
    {
        // Whole commands are compared, so the name must be complete, with its leading "$$$".
        return long(std::count(board->commands.begin(), board->commands.end(), cmd));
    }
    static QTableWidgetItem* cell(TfrmI2C& w, int row, int col) { return grid(w)->item(row, col); }
    // Types into a grid cell through its editor, as the user would.
    static void type(TfrmI2C& w, int row, int col, const QString& text)
    {
        QTableWidget* g = grid(w);
        g->setCurrentCell(row, col);
        // Opens the cell's editor, a line edit that exists only while the cell is edited; the
        // search below finds it among the grid's children.
        g->editItem(g->item(row, col));
        auto* e = g->findChild<QLineEdit*>();
        // A failure here leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(e, nullptr);
        e->setText(text);
        // Moving to another column of the same row is enough to commit: column 0 when column 1 was
        // edited, otherwise column 1.
        g->setCurrentCell(row, col == 1 ? 0 : 1);  // commits the edit
        // Qt removes a closed editor with a deferred delete. Without running it here, the next
        // call could find the old line edit and type into that one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SimBoard* board = nullptr;
    SimEemem* eemem = nullptr;
    std::string vale = tempPath("vale");
    // Built from references to the base fixture's members, which exist before this one and outlive
    // it. The store is dereferenced here, so it must be set by the time the base is constructed,
    // not first in SetUp.
    test::FakeFrame frame{usb, *store, places};
};
}  // namespace

// File and controller hold different DAC values, 100 and 200 against 1234 and 567, so each check
// shows which source filled the box: the file at opening, the controller once the queue has been
// served.
TEST_F(I2cWindow, OpensFromTheFileAndReadsTheDacsFromTheController)
{
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the window reads it. Task numbers in the keys count from 1: Task2 is grid row 1.
    std::ofstream(eememIniPath(vale))
        << "[PCA9555tasks]\nPCA9555_Task2_Operation=set_bits\nPCA9555_Task2_Group=3\n"
           "PCA9555_Task2_Dataword=40961\nPCA9555_Task2_Label=Band-20m\n"
           "PCA9555_Task3_Address=9\n"
           "[I2CBPF]\nPCA9555BpfType=2\nPCA9555BpfAddress=9\nEnablePCA9555=1\n"
           "[Dravel]\nIniDravel_RooferAddress=-3\nIniDravel_SquarerAddress=-4\n"
           "IniDravel_MixerAddress=4\nIniDravel_MixerEnable=1\nIniDravel_MixerDAC=100\n"
           "IniDravel_SquarerDAC=200\n";
    // Each DAC value takes two bytes, low byte first: 0x04D2 is 1234 and 0x0237 is 567.
    eemem->blocks[12][7] = 0xD2;  // mixer 1234 in the controller
    eemem->blocks[12][8] = 0x04;
    eemem->blocks[12][9] = 0x37;  // squarer 567
    eemem->blocks[12][10] = 0x02;

    TfrmI2C w(frame);
    EXPECT_EQ(w.windowTitle().toStdString(), "Tarvik - Setup I2C bus devices");
    EXPECT_EQ(frame.EememIniData.MixerDAC, 100) << "the window reads the file when it opens";
    // The read is only queued by the constructor; the checks up to frame.serve() therefore see the
    // file's values alone.
    EXPECT_TRUE(frame.Queue.isPending(TfrmI2C::SlotDacRead));
    EXPECT_EQ(cell(w, 1, TfrmI2C::ColLabel)->text().toStdString(), "Band-20m");
    EXPECT_EQ(operationCombo(w, 1)->currentText().toStdString(), "Set bit(s) specified in data word");
    EXPECT_EQ(cell(w, 1, TfrmI2C::ColGroup)->text().toStdString(), "3");
    // Row 0 has no entry in the file, and its default operation uses no group.
    EXPECT_EQ(cell(w, 0, TfrmI2C::ColGroup)->text().toStdString(), "X");
    EXPECT_EQ(cell(w, 0, TfrmI2C::ColGroup)->foreground().color(), QColor(192, 192, 192));
    // Address 9 has no text in the list, so the cell shows the first one.
    EXPECT_EQ(addressCombo(w, 2)->currentText().toStdString(), " 0 0 0");
    // 40961 = bits 15, 13 and 0.
    for (int b = 0; b < 16; ++b)
        EXPECT_EQ(cell(w, 1, TfrmI2C::ColBit(b))->checkState() == Qt::Checked, b == 15 || b == 13 || b == 0) << b;
    EXPECT_EQ(grid(w)->horizontalHeaderItem(TfrmI2C::ColBit(15))->text(), "15");
    EXPECT_EQ(grid(w)->horizontalHeaderItem(TfrmI2C::ColBit(0))->text(), "00");
    EXPECT_TRUE(grid(w)->isColumnHidden(TfrmI2C::ColData));
    EXPECT_EQ(control<QComboBox>(w, "RzCombo_BpfType")->currentText().toStdString(), "Dravel");
    // Here the stored 9 leaves the list without a selection, unlike the address cells of the grid,
    // which fall back to their first text.
    EXPECT_EQ(control<QComboBox>(w, "RzCombo_BpfAddress")->currentIndex(), -1);
    // The file's -3 here and -4 below are within the lists' negative range and select item 0.
    EXPECT_EQ(control<QComboBox>(w, "RzCombo_Roofer")->currentIndex(), 0);
    EXPECT_EQ(control<QComboBox>(w, "RzCombo_SquarerAddress")->currentIndex(), 0);
    // Address 4 is the mixer list's fifth item, a single blank, and not an empty selection.
    EXPECT_EQ(control<QComboBox>(w, "RzCombo_MixerAddress")->currentText().toStdString(), " ");
    EXPECT_TRUE(control<QCheckBox>(w, "RzChBox_Mixer")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(w, "RzChBox_Roofer")->isChecked());
    EXPECT_FALSE(control<QComboBox>(w, "RzCombo_Roofer")->isEnabled());
    // The buttons' ids are the increments themselves, so button(1) is the step of 1.
    EXPECT_TRUE(control<QButtonGroup>(w, "incrementButtonGroup")->button(1)->isChecked());

    frame.serve();
    // One command brings both DAC values.
    EXPECT_EQ(count("$$$S_I2C_C"), 1);
    EXPECT_EQ(mixerEdit(w)->value(), 1234);
    EXPECT_EQ(squarerEdit(w)->value(), 567);
    EXPECT_EQ(control<QLabel>(w, "dacStatusLabel")->text().toStdString(), "");
}

TEST_F(I2cWindow, WithoutTheControllerTheDacsComeFromTheFile)
{
    std::ofstream(eememIniPath(vale)) << "[Dravel]\nIniDravel_MixerDAC=100\nIniDravel_SquarerDAC=200\n";
    // Unplugged before the window is built, so the read it queues fails and the boxes keep what
    // the file gave them.
    bus.unplug("QLT00001");
    TfrmI2C w(frame);
    frame.serve();
    EXPECT_EQ(mixerEdit(w)->value(), 100);
    EXPECT_EQ(squarerEdit(w)->value(), 200);
    // The window still edits the file; the DACs say why they do not follow.
    EXPECT_EQ(control<QLabel>(w, "dacStatusLabel")->text().toStdString(),
              "No controller: the DAC values shown are those of QueltaEemem.ini, and changes reach "
              "Quelta only when it is connected again.");
    bus.plug("QLT00001");
    usb.CheckConnection();  // as the next polls would: the stale session goes, a new one opens
    ASSERT_TRUE(usb.CheckConnection());
    // The value must differ from the 100 shown, because a spin box reports only real changes. The
    // send that follows succeeds, and that clears the label.
    mixerEdit(w)->setValue(101);
    frame.serve();
    EXPECT_EQ(control<QLabel>(w, "dacStatusLabel")->text().toStdString(), "");
}

// Colours are checked through style sheet text, so a change to the spelling of a colour or rule in
// the window needs the same change here.
TEST_F(I2cWindow, EnableRulesAndColours)
{
    TfrmI2C w(frame);
    control<QCheckBox>(w, "RzChBox_EnablePCA9555")->setChecked(false);
    EXPECT_FALSE(grid(w)->isEnabled());
    EXPECT_TRUE(grid(w)->styleSheet().contains("QHeaderView::section { color: #c0c0c0; }"));
    EXPECT_TRUE(control<QLabel>(w, "dataWordBandLabel")->styleSheet().contains("#c0c0c0"));
    control<QCheckBox>(w, "RzChBox_EnablePCA9555")->setChecked(true);
    EXPECT_TRUE(grid(w)->isEnabled());
    EXPECT_TRUE(grid(w)->styleSheet().contains("color: maroon"));
    EXPECT_TRUE(control<QLabel>(w, "dataWordBandLabel")->styleSheet().contains("blue"));
    EXPECT_TRUE(grid(w)->styleSheet().contains("gridline-color: #a6caf0"));
    EXPECT_EQ(grid(w)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // This one box governs the squarer's controls as well as the mixer's, and the increment
    // buttons they share.
    control<QCheckBox>(w, "RzChBox_Mixer")->setChecked(false);
    for (const char* name : {"RzCombo_SquarerAddress", "RzCombo_MixerAddress", "squarerSpinBox", "mixerSpinBox",
                             "mixerLabel", "adjustIncrementGroup"})
        EXPECT_FALSE(control<QWidget>(w, name)->isEnabled()) << name;
    control<QCheckBox>(w, "RzChBox_Roofer")->setChecked(true);
    EXPECT_TRUE(control<QComboBox>(w, "RzCombo_Roofer")->isEnabled());
    EXPECT_TRUE(control<QLabel>(w, "rooferLabel")->isEnabled());
}

// Follows edits from the grid into the image and on into the file. The file is then read into a
// fresh image and compared as a whole with the frame's, so a field that is not checked by name
// still has to survive the round trip.
TEST_F(I2cWindow, TheGridsRulesAndAcceptIntoTheImageAndTheFile)
{
    std::ofstream(eememIniPath(vale)) << "[I2CBPF]\nPCA9555BpfAddress=9\n";
    TfrmI2C w(frame);
    w.show();
    frame.serve();
    operationCombo(w, 0)->setCurrentIndex(7);  // "Group dataword step "
    type(w, 0, TfrmI2C::ColGroup, "5");
    EXPECT_EQ(cell(w, 0, TfrmI2C::ColGroup)->text().toStdString(), "4");
    // The "X" is display only: the clamped 4 stays in the row and comes back with operation 1
    // below.
    operationCombo(w, 0)->setCurrentIndex(2);  // no group: "X", the number kept
    EXPECT_EQ(cell(w, 0, TfrmI2C::ColGroup)->text().toStdString(), "X");
    operationCombo(w, 0)->setCurrentIndex(1);
    EXPECT_EQ(cell(w, 0, TfrmI2C::ColGroup)->text().toStdString(), "4");
    type(w, 0, TfrmI2C::ColLabel, "ABCDEFGHIJKLMNOPQRSTUVW");  // typing stops at 20
    EXPECT_EQ(cell(w, 0, TfrmI2C::ColLabel)->text().toStdString(), "ABCDEFGHIJKLMNOPQRST");
    // An emptied label has to be stored as empty and not be replaced by a default when the file is
    // read again.
    type(w, 1, TfrmI2C::ColLabel, "");
    addressCombo(w, 0)->setCurrentIndex(6);
    // Bits 15 and 1 make 0x8000 + 0x0002 = 0x8002, the data word expected below.
    cell(w, 0, TfrmI2C::ColBit(15))->setCheckState(Qt::Checked);
    cell(w, 0, TfrmI2C::ColBit(1))->setCheckState(Qt::Checked);
    // Queues a send that is never served, so that the last check can see the queue emptied when
    // the window closes.
    mixerEdit(w)->setValue(321);
    control<QComboBox>(w, "RzCombo_BpfType")->setCurrentIndex(1);
    control<QCheckBox>(w, "RzChBox_Roofer")->setChecked(true);
    control<QComboBox>(w, "RzCombo_Roofer")->setCurrentIndex(5);

    click(w, "acceptButton");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EememIniData_type fromFile;
    ReadEememIni(vale, fromFile);
    EXPECT_EQ(fromFile, frame.EememIniData);
    const IniPCAtask_type& t = fromFile.PCA9555tasks[0];
    EXPECT_EQ(t.Operation, 1);
    EXPECT_EQ(t.Group, 4);
    EXPECT_EQ(t.Address, 6);
    EXPECT_EQ(t.Dataword, 0x8002);
    EXPECT_EQ(t.Label, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(fromFile.PCA9555tasks[1].Label, "");
    EXPECT_EQ(fromFile.PCA9555BpfType, 1);
    EXPECT_EQ(fromFile.PCA9555BpfAddress, -1) << "no selection stores -1";
    EXPECT_EQ(fromFile.RooferSwitchEnable, 1);
    EXPECT_EQ(fromFile.RooferAddress, 5);
    EXPECT_EQ(fromFile.MixerDAC, 321);
    EXPECT_EQ(fromFile.EnablePCA9555, 1);
    // The window object still exists here, so it is the closing, not the destructor, that drops
    // its slots.
    EXPECT_FALSE(frame.Queue.isPending(TfrmI2C::SlotDacSend)) << "the slots go with the window";
}

// The link takes the value a box holds when the slot runs, so several changes before that cost one
// command. Mixer and squarer are kept apart, and neither change may swallow the other.
TEST_F(I2cWindow, DacChangesCollapseIntoOneSendEach)
{
    TfrmI2C w(frame);
    frame.serve();
    // Counted after the opening read was served, so that only the sends caused by the steps below
    // make the difference.
    const long before = count("$$$L_I2C_M");
    control<QCheckBox>(w, "RzChBox_Mixer")->setChecked(true);
    control<QButtonGroup>(w, "incrementButtonGroup")->button(10)->click();
    // From 0 in steps of 10 to 30; only the last value may reach the controller.
    for (int i = 0; i < 3; ++i) mixerEdit(w)->stepUp();  // the queue is busy meanwhile
    frame.serve();
    EXPECT_EQ(count("$$$L_I2C_M"), before + 1);
    EXPECT_EQ(eemem->mixerDac(), 30);

    // The mixer and then the squarer before the slot runs: each goes, the squarer last.
    mixerEdit(w)->setValue(77);
    squarerEdit(w)->setValue(88);
    frame.serve();
    // Guards the index below: size() - 2 is unsigned and would wrap with fewer than two commands.
    ASSERT_GE(board->commands.size(), 2u);
    EXPECT_EQ(board->commands[board->commands.size() - 2], "$$$L_I2C_M");
    EXPECT_EQ(board->commands.back(), "$$$L_I2C_S");
    EXPECT_EQ(eemem->mixerDac(), 77);
    EXPECT_EQ(eemem->squarerDac(), 88);

    // Exit keeps what went out in the controller and writes nothing.
    click(w, "RzBitBtn_Exit");
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // This test wrote no ini file, so one found here could only come from the window.
    EXPECT_FALSE(std::filesystem::exists(eememIniPath(vale)));
    EXPECT_EQ(eemem->mixerDac(), 77);
}

TEST_F(I2cWindow, AcceptThatCannotWriteKeepsTheWindowOpen)
{
    // This folder is never created, so opening the file for writing fails.
    frame.RegIniData.ValeFolder = tempPath("gone");
    TfrmI2C w(frame);
    // Shown first, because a window that was never shown is not visible in any case and the check
    // below would prove nothing.
    w.show();
    click(w, "acceptButton");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(messages.lastText(), "Unable to write to " + eememIniPath(tempPath("gone")));
}

// A QueltaEemem.ini that is there but cannot be read: the window says so and shows the
// image as it was, not defaults in the file's place; Accept then does not replace it.
TEST_F(I2cWindow, AFileThatCannotBeReadIsNamedAndTheImageKept)
{
    const std::string path = eememIniPath(vale);
    // The head is a valid entry, so a reader that took the file in spite of its size would show
    // 100 instead of the 321 set below. IniFileMax filler characters plus that head put it just
    // over the limit.
    const std::string padded = "[Dravel]\nIniDravel_MixerDAC=100\n" + std::string(IniFileMax, ';');
    std::ofstream(path) << padded;
    frame.EememIniData.MixerDAC = 321;
    frame.EememIniData.PCA9555tasks[1].Label = "Band-20m";
    bus.unplug("QLT00001");
    TfrmI2C w(frame);
    // Fatal, because the next lines index the first message.
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // text and leaves the rest free.
    EXPECT_EQ(messages.shown()[0].text.rfind("Cannot read " + path + ": it is larger than 262144 bytes.\r\n", 0), 0u)
        << messages.shown()[0].text;
    EXPECT_EQ(frame.EememIniData.MixerDAC, 321);
    EXPECT_EQ(cell(w, 1, TfrmI2C::ColLabel)->text().toStdString(), "Band-20m");
    click(w, "acceptButton");
    EXPECT_EQ(messages.lastText().rfind("Unable to write to " + path + "\r\n", 0), 0u);
    // An unchanged size shows that Accept left the user's file in place.
    EXPECT_EQ(std::filesystem::file_size(path), padded.size());
}

TEST_F(I2cWindow, TheMenuItemOpensTheWindowModally)
{
    auto f = makeFrame();
    EXPECT_TRUE(control<QAction>(f.get(), "Menu_I2C")->isEnabled());
    std::string title;
    bool modal = false;
    // trigger() returns only when the modal window closes, so the check has to be queued
    // beforehand. The timer fires inside the window's own event loop, and reject() there ends that
    // loop. If no window opened, modal stays false.
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            title = m->windowTitle().toStdString();
            modal = true;
            static_cast<QDialog*>(m)->reject();
        }
    });
    control<QAction>(f.get(), "Menu_I2C")->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(title, "Tarvik - Setup I2C bus devices");
    EXPECT_FALSE(f->Queue.isPending(TfrmI2C::SlotDacRead)) << "the read goes with the window";
}

// Closed while the link waits in the read's pause: the read ends on the wire, and its
// answer neither fills the closed window nor sends the values back.
TEST_F(I2cWindow, ClosedDuringTheReadItsAnswerChangesNothing)
{
    eemem->blocks[12][7] = 0xD2;  // mixer 1234 in the controller
    eemem->blocks[12][8] = 0x04;
    TfrmI2C w(frame);
    const int before = mixerEdit(w)->value();
    // The hook is called with the length of each pause; 200 picks the one of the read, so the
    // window closes after the command went out and before its answer is used.
    clock.setPauseHook([&](int ms) {
        if (ms == 200) w.reject();
    });
    frame.serve();
    // The hook refers to the local window, while the clock belongs to the fixture and lives
    // longer.
    clock.setPauseHook({});
    EXPECT_EQ(count("$$$S_I2C_C"), 1);
    EXPECT_EQ(mixerEdit(w)->value(), before);
    // Neither DAC may be sent: filling a box from the answer must not count as a change by the
    // user.
    EXPECT_EQ(count("$$$L_I2C_M") + count("$$$L_I2C_S"), 0);
    EXPECT_FALSE(frame.Queue.isPending(TfrmI2C::SlotDacSend));
}

// A DAC changed while a send is on the wire goes out after it with its new value, also
// when the other DAC changes before the link takes it.
TEST_F(I2cWindow, AChangeDuringASendGoesOutAfterIt)
{
    TfrmI2C w(frame);
    frame.serve();
    mixerEdit(w)->setValue(40);
    bool again = false;
    // Takes the place of the model's own handling of the mixer command. The first function runs as
    // the command arrives and changes the box once, in the middle of the send; the second keeps
    // the data bytes in written, which is why the mixer is checked there and not in the model.
    board->setHandler("$$$L_I2C_M", {[&](SimBoard&) {
                                         if (!again) {
                                             again = true;
                                             mixerEdit(w)->setValue(41);
                                         }
                                         return 2;
                                     },
                                     [&](SimBoard& b, const Bytes& d) {
                                         b.written["$$$L_I2C_M"] = d;
                                         return 0;
                                     }});
    // A single tick stops after the first send. serve() would also send the 41 and leave no gap
    // for the squarer's change.
    frame.Link.tick();  // the send of 40, the change to 41 made meanwhile
    // The squarer changed before the link took the mixer's new value: both go.
    squarerEdit(w)->setValue(50);
    frame.serve();
    // One send for 40 and one for 41, none lost and none repeated.
    EXPECT_EQ(count("$$$L_I2C_M"), 2);
    EXPECT_EQ(board->written["$$$L_I2C_M"], (Bytes{41, 0}));
    EXPECT_EQ(eemem->squarerDac(), 50);
    EXPECT_FALSE(w.mixerPending());
    EXPECT_FALSE(w.squarerPending());
}

// The display adapter's address and signature-row windows, and display flash
// programming, against the simulated adapter on virtual time.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "config/display_flash.h"
#include "config/flash_window.h"
#include "config/hardware_link.h"
#include "config/yant_window.h"
#include "core/eemem_ini.h"
#include "tests/support/controls.h"
#include "tests/support/forwarding_backend.h"
#include "tests/config/hardware_fixture.h"

using namespace tarvik;
using tarvik::test::click;
using tarvik::test::control;

namespace {
// The signature row's controls of byte i: its spin edit "Sped<i>", its "Save<i>" and its
// labels "hex<i>Label", "char<i>Label", "bin<i>Label".
QSpinBox* rowSpin(const QObject& w, int i) { return control<QSpinBox>(w, QString("Sped%1").arg(i)); }
// Gives the object name of a row's button: byte 15 has "Save15".
QString rowSave(int i) { return QString("Save%1").arg(i); }
QLabel* rowLabel(const QObject& w, const char* kind, int i)
{
    return control<QLabel>(w, QString("%1%2Label").arg(kind).arg(i));
}
}  // namespace

// Adds a label reader to the hardware fixture. In these tests a window only queues its exchanges,
// when it opens or a button is clicked; frame->serve() then carries them out, so expectations
// before and after that call see different states.
class DisplayWindows : public test::HardwareFixture {
protected:
    static std::string text(QLabel* l) { return l->text().toStdString(); }
};

TEST_F(DisplayWindows, AddressIsReadShownInDecimalWithItsHexAndSavedToBothPlaces)
{
    // 0x50 is 80, an address the adapter must not have, so the first read already has something to
    // warn about.
    display->address = 0x50;
    TfrmYant_I2Caddress w(*frame);
    EXPECT_EQ(text(control<QLabel>(w, "addressHexLabel")), "6F");  // before the read
    // The clock is virtual: the pauses of an exchange advance it without real waiting, which lets
    // the test measure them.
    const int64_t t0 = clock.nowMs();
    frame->serve();
    EXPECT_GE(clock.nowMs() - t0, 200);  // the read's own pause
    // Shown as read (80, the EEPROM's address) and said to be wrong, not corrected.
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit_Yant_Address")->value(), 0x50);
    EXPECT_EQ(text(control<QLabel>(w, "addressHexLabel")), "50");
    EXPECT_NE(text(control<QLabel>(w, "conflictLabel"))
                  .find("Read from Quelta: The Yant I2C address 80 (hex 50) belongs to "
                        "Quelta's own 24LC512 EEPROM"),
              std::string::npos)
        << text(control<QLabel>(w, "conflictLabel"));

    control<QSpinBox>(w, "RzSpinEdit_Yant_Address")->setValue(107);
    // 107 is hex 6B. The label and the warning follow the spin edit at once, before anything is
    // saved.
    EXPECT_EQ(text(control<QLabel>(w, "addressHexLabel")), "6B");
    EXPECT_TRUE(control<QLabel>(w, "conflictLabel")->isHidden());
    click(w, "RzBitBtn_Save");
    frame->serve();
    EXPECT_EQ(display->address, 107);
    // The save also puts the address into byte 0 of the signature row, so both places have to
    // agree afterwards.
    EXPECT_EQ(display->sigRow[0], 107);
    EXPECT_EQ(lastBox()->icon, MsgIcon::Information);
    EXPECT_EQ(lastBox()->text, "Yant I2C address send to Quelta / Yant\r\n Please reboot Quelta");

    // With the board gone the save is still accepted by the window and fails only when the queue
    // is served.
    bus.unplug(board->serial());
    click(w, "RzBitBtn_Save");
    frame->serve();
    EXPECT_EQ(lastBox()->text, "Failed to send Yant I2C address to Quelta");
}

TEST_F(DisplayWindows, AddressesTheBusCannotGiveTheAdapterAreRefusedAndNothingIsSent)
{
    // The I2C devices QueltaEemem.ini sets up: a PCA9555 task port at pins 011, the
    // roofer switch at 010, the mixer's DAC at 01.
    EememIniData_type& image = frame->EememIniData;
    image.EnablePCA9555 = 1;
    image.PCA9555tasks[2].Operation = 1;
    image.PCA9555tasks[2].Address = 3;
    image.RooferSwitchEnable = 1;
    image.RooferAddress = 2;
    image.MixerEnable = 1;
    image.MixerAddress = 1;
    // 0x6B collides with none of the devices set up above, so the window opens without a warning.
    display->address = 0x6B;
    TfrmYant_I2Caddress w(*frame);
    frame->serve();
    EXPECT_TRUE(control<QLabel>(w, "conflictLabel")->isHidden());
    // The pins are added to a device's base address: the PCA9555 gives 0x20 + 3 = 0x23, the
    // PCF8574A 0x38 + 2 = 0x3A and the AD5321 0x0C + 1 = 0x0D. The other cases sit on both sides
    // of a limit: 0x07 and 0x08, 0x57 and 0x58, 0x6F (111) and 112.
    struct Case {
        int address;
        const char* conflict;  // empty: the address is taken
    } cases[] = {
        {0x00, "reserved on every I2C bus"},  {0x07, "reserved on every I2C bus"},
        {0x08, ""},                            {0x50, "24LC512 EEPROM"},
        {0x57, "24LC512 EEPROM"},              {0x58, ""},
        {0x23, "PCA9555 I/O port of the soft-key tasks"},
        {0x3A, "PCF8574A of the SSB/CW roofer switching"},
        {0x0D, "AD5321 DAC of the H-mode mixer bias"},
        {0x6F, ""},                            {112, "out of range"},
        {255, "out of range"},
    };
    for (const Case& c : cases) {
        // Without this, lastBox() could return the box of the case before.
        messages.clear();
        // The number of address commands so far. A refused address must leave it as it is, an
        // accepted one raises it by exactly one.
        const long before = count("$$$CFG_Q");
        control<QSpinBox>(w, "RzSpinEdit_Yant_Address")->setValue(c.address);
        // The spin edit must hold even 255 unchanged; if it cut the value to its range, the
        // window's own check would never see the bad address.
        EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit_Yant_Address")->value(), c.address);
        click(w, "RzBitBtn_Save");
        frame->serve();
        ASSERT_NE(lastBox(), nullptr) << c.address;
        if (*c.conflict) {
            EXPECT_EQ(count("$$$CFG_Q"), before) << c.address << " was sent";
            EXPECT_EQ(lastBox()->icon, MsgIcon::Warning);
            EXPECT_NE(lastBox()->text.find(c.conflict), std::string::npos) << lastBox()->text;
            EXPECT_NE(lastBox()->text.find("Nothing was sent to Quelta."), std::string::npos);
            // The refusal appears twice: in the message box and in the label that stays in the
            // window.
            EXPECT_NE(text(control<QLabel>(w, "conflictLabel")).find(c.conflict), std::string::npos) << c.address;
        } else {
            EXPECT_EQ(count("$$$CFG_Q"), before + 1) << c.address;
            EXPECT_EQ(display->address, c.address);
            EXPECT_EQ(lastBox()->icon, MsgIcon::Information);
        }
    }
}

TEST_F(DisplayWindows, AnAddressAboveTheRangeReadFromTheControllerIsShownAsReadAndNotWrittenBack)
{
    // 120 is above the highest address, 111. It must be shown as it was read, since a silently
    // corrected value would hide what the controller really holds.
    display->address = 120;
    TfrmYant_I2Caddress w(*frame);
    frame->serve();
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit_Yant_Address")->value(), 120);
    EXPECT_EQ(text(control<QLabel>(w, "addressHexLabel")), "78");
    EXPECT_EQ(text(control<QLabel>(w, "conflictLabel")),
              "Read from Quelta: The Yant I2C address 120 (hex 78) is out of range: the highest address "
              "Quelta takes is 111 (hex 6F).");
    click(w, "RzBitBtn_Save");
    frame->serve();
    // The count covers the test from its start, so the save of the unchanged bad value sent
    // nothing.
    EXPECT_EQ(count("$$$CFG_Q"), 0);
    EXPECT_EQ(display->address, 120);
}

TEST_F(DisplayWindows, SignatureRowShowsItsLabelsAndWritesSingleBytes)
{
    // The character label is filled for printable codes: 65 is 'A', while 31, just below the
    // space, and 128, just above the ASCII range, leave it empty.
    display->sigRow[1] = 65;
    display->sigRow[2] = 31;
    display->sigRow[3] = 128;
    display->sigRow[5] = 5;
    TfrmUsrow w(*frame);
    EXPECT_EQ(rowSpin(w, 1)->text().trimmed().toStdString(), "");  // empty until read
    // Saving stays off until the row has been read, so a value that never came from the adapter
    // cannot be written back.
    EXPECT_FALSE(control<QPushButton>(w, rowSave(15))->isEnabled());
    frame->serve();

    EXPECT_EQ(text(rowLabel(w, "char", 1)), "'A'");
    EXPECT_EQ(text(rowLabel(w, "hex", 1)), "41");
    EXPECT_EQ(text(rowLabel(w, "char", 2)), "");
    EXPECT_EQ(text(rowLabel(w, "char", 3)), "");
    EXPECT_EQ(text(rowLabel(w, "bin", 5)), "00000101");
    // Bytes 0 and 4 stay locked even after a good read. Byte 0 holds the I2C address, which the
    // address window writes.
    EXPECT_FALSE(rowSpin(w, 0)->isEnabled());
    EXPECT_FALSE(rowSpin(w, 4)->isEnabled());
    EXPECT_FALSE(control<QPushButton>(w, rowSave(4))->isEnabled());
    EXPECT_TRUE(control<QPushButton>(w, rowSave(15))->isEnabled());

    rowSpin(w, 15)->setValue(200);
    // 200 is 128 + 64 + 8, so the label reads 11001000, updated before the save.
    EXPECT_EQ(text(rowLabel(w, "bin", 15)), "11001000");
    click(w, rowSave(15));
    const int64_t t0 = clock.nowMs();
    frame->serve();
    EXPECT_EQ(display->sigRow[15], 200);
    EXPECT_EQ(lastBox()->text, "User Sig Row byte 15 sent Quelta > Yant");
    // One write takes at least a second of virtual time, counted from after the click, because the
    // click itself only queues it.
    EXPECT_GE(clock.nowMs() - t0, 1000);
}

TEST_F(DisplayWindows, SignatureRowWriteGoesOutAsIndexLowHighAndValue)
{
    // The wire block itself, through the board's record of what it was sent.
    board->setHandler("$$$CFG_N", {[](SimBoard&) { return 3; },
                                   [](SimBoard& b, const Bytes& d) {
                                       // Keeps the raw bytes for the check below; this handler
                                       // does not pass them on, so the test looks at
                                       // board->written instead of the adapter's row.
                                       b.written["$$$CFG_N"] = d;
                                       return 0;
                                   }});
    TfrmUsrow w(*frame);
    frame->serve();
    rowSpin(w, 15)->setValue(200);
    click(w, rowSave(15));
    frame->serve();
    // The index 15 goes out as two bytes, low byte first, then the value: 0F 00, and C8 for 200.
    EXPECT_EQ(board->written["$$$CFG_N"], (Bytes{0x0F, 0x00, 0xC8}));
}

TEST_F(DisplayWindows, SavesOfTwoBytesBeforeTheQueueRunsBothGoOut)
{
    // Waiting saves are kept per byte. Bytes 2 and 9 both go out, while the second save of byte 9
    // replaces its waiting 9 with 10, so three clicks make two writes.
    TfrmUsrow w(*frame);
    frame->serve();
    rowSpin(w, 2)->setValue(7);
    click(w, rowSave(2));
    rowSpin(w, 9)->setValue(9);
    click(w, rowSave(9));
    rowSpin(w, 9)->setValue(10);
    click(w, rowSave(9));  // the same byte again: its last value
    frame->serve();
    EXPECT_EQ(display->sigRow[2], 7);
    EXPECT_EQ(display->sigRow[9], 10);
    EXPECT_EQ(display->sigRowWrites, 2);
}

// A save of the byte already on the wire, made while the adapter writes its row: the new
// value goes out after it, in an exchange of its own.
TEST_F(DisplayWindows, ASaveOfTheByteOnTheWireGoesOutAgainAfterIt)
{
    TfrmUsrow w(*frame);
    frame->serve();
    rowSpin(w, 3)->setValue(7);
    click(w, rowSave(3));
    // The second write settles for the same time and calls the hook again; without this flag each
    // write would queue another and serve() would not come to an end.
    bool again = false;
    clock.setPauseHook([&](int ms) {
        if (ms != SigRowWriteSettleMs || again) return;
        again = true;
        rowSpin(w, 3)->setValue(8);
        click(w, rowSave(3));
    });
    frame->serve();
    // The hook refers to local variables, so it is taken off before they go out of scope.
    clock.setPauseHook({});
    EXPECT_EQ(display->sigRowWrites, 2);
    EXPECT_EQ(display->sigRow[3], 8);
    EXPECT_TRUE(w.pendingWrites().empty());
}

// Closed while the adapter writes its row: the write has gone out, its answer and the
// bytes still waiting go nowhere.
TEST_F(DisplayWindows, SignatureRowClosedDuringTheSettleDropsTheAnswerAndTheRest)
{
    // Held by pointer so that the hook can destroy the window in the middle of its own exchange.
    auto w = std::make_unique<TfrmUsrow>(*frame);
    frame->serve();
    rowSpin(*w, 2)->setValue(7);
    click(*w, rowSave(2));
    rowSpin(*w, 9)->setValue(9);
    click(*w, rowSave(9));
    // Leaves the list empty, so any box found at the end must come from the write that was cut
    // off.
    messages.clear();
    clock.setPauseHook([&](int ms) {
        if (ms == SigRowWriteSettleMs) w.reset();
    });
    frame->serve();
    clock.setPauseHook({});
    EXPECT_FALSE(w);
    // Only byte 2 was on the wire when the window went; the waiting save of byte 9 is dropped with
    // it.
    EXPECT_EQ(display->sigRowWrites, 1);
    EXPECT_EQ(display->sigRow[2], 7);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DisplayWindows, FailedSignatureRowReadKeepsTheSavesOff)
{
    // The board gives no answer, so the read fails and the window never has values worth saving.
    board->silent = true;
    TfrmUsrow w(*frame);
    frame->serve();
    EXPECT_EQ(lastBox()->text, "Failed to read Yant Xmega User Sig Row bytes from Quelta");
    EXPECT_FALSE(control<QPushButton>(w, rowSave(1))->isEnabled());
}

// Records the size of every write on the wire.
class WriteSizes final : public test::ForwardingBackend {
public:
    explicit WriteSizes(DeviceBackend& inner) : ForwardingBackend(inner) {}
    // Notes the size asked for and then forwards the call, so the device still receives the data
    // and the caller gets the real result.
    int write(const uint8_t* d, uint32_t n, uint32_t& w) override
    {
        sizes.push_back(n);
        return inner_.write(d, n, w);
    }
    std::vector<uint32_t> sizes;

};

// Adds files in a temporary folder and a flash window opened on one of them.
class FlashWindow : public DisplayWindows {
protected:
    std::string makeFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = tempPath(name);
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    // The window with a file of the temporary folder chosen.
    std::unique_ptr<TfrmTFTflash> openWith(const std::string& name)
    {
        auto w = std::make_unique<TfrmTFTflash>(*frame);
        // With an empty name SelectFile is not called, and the window keeps whatever its
        // constructor found.
        if (!name.empty()) w->SelectFile(tempPath(name));
        return w;
    }
};

TEST_F(FlashWindow, ThreeHundredBytesGoOutInChunksWithProgressAndBothChecksums)
{
    std::vector<uint8_t> data(300);
    // The values wrap at 256 and change from byte to byte, so a lost, repeated or swapped chunk
    // would show when flashReceived is compared.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    makeFile("Yant.df", data);
    WriteSizes wire(bus);
    device.setBackend(wire);
    auto w = openWith("Yant.df");
    ASSERT_EQ(w->selectedFile(), tempPath("Yant.df"));
    EXPECT_EQ(text(control<QLabel>(*w, "pathLabel")), tempPath("Yant.df"));

    // What the window shows while the link waits after each chunk.
    std::vector<std::string> progress;
    std::vector<int> bar;
    bool exitOff = true;
    // Looks at the window from inside the transfer: the hook runs whenever the link pauses, and
    // pauses of other lengths are ignored.
    clock.setPauseHook([&](int ms) {
        if (ms != FlashPauseChunk) return;
        progress.push_back(text(control<QLabel>(*w, "reportLabel")));
        bar.push_back(control<QProgressBar>(*w, "flashProgressBar")->value());
        // Stays true only if the exit button is off at each chunk's pause.
        exitOff = exitOff && !control<QPushButton>(*w, "RzBitBtn_Exit")->isEnabled();
    });
    click(*w, "programButton");
    const int64_t t0 = clock.nowMs();
    frame->serve();
    clock.setPauseHook({});

    // Two short writes of 9 and 4 bytes go ahead of the data, then 300 is split into 128 + 128 +
    // 44.
    EXPECT_EQ(wire.sizes, (std::vector<uint32_t>{9, 4, 128, 128, 44}));
    // Progress moves with full chunks only: the last 44 bytes leave it at 256, and the final
    // report is what gives 300.
    EXPECT_EQ(progress, (std::vector<std::string>{"bytes:  128", "bytes:  256", "bytes:  256"}));
    EXPECT_EQ(bar, (std::vector<int>{128, 256, 256}));
    EXPECT_EQ(control<QProgressBar>(*w, "flashProgressBar")->maximum(), 300);
    EXPECT_TRUE(exitOff);
    EXPECT_TRUE(control<QPushButton>(*w, "RzBitBtn_Exit")->isEnabled());
    // The window is never shown in this test, so isVisible() would be false in any case;
    // isVisibleTo asks whether the bar itself is hidden.
    EXPECT_FALSE(control<QProgressBar>(*w, "flashProgressBar")->isVisibleTo(w.get()));
    EXPECT_EQ(text(control<QLabel>(*w, "reportLabel")), "Flash code: 300 bytes sent");
    const uint16_t cs = flashChecksum(data);
    EXPECT_EQ(text(control<QLabel>(*w, "checksumSendLabel")), "Checksum on send =  " + std::to_string(cs));
    EXPECT_EQ(text(control<QLabel>(*w, "checksumBackLabel")), "Checksum back from Quelta  =  " + std::to_string(cs));
    EXPECT_EQ(display->flashReceived, data);
    // The documented pauses, and the read of the checksum word up to its timeout.
    EXPECT_EQ(clock.nowMs() - t0, flashPausesMs(300) + 20);
    // The chosen file is remembered in the running settings and in the store, so that the next
    // window can start from it.
    EXPECT_EQ(frame->RegIniData.TftFlashFile, tempPath("Yant.df"));
    EXPECT_EQ(store->readString("Files", "TFTflashFile", ""), tempPath("Yant.df"));
}

TEST_F(FlashWindow, ChecksumOfOneTwoThreeAndADroppedChunk)
{
    makeFile("a.DF", {1, 2, 3});
    auto w = openWith("a.DF");
    click(*w, "programButton");
    frame->serve();
    // The bytes add up to 6 and each of the three adds one more: 1 + 2 + 3 + 3 = 9.
    EXPECT_EQ(text(control<QLabel>(*w, "checksumSendLabel")), "Checksum on send =  9");
    EXPECT_EQ(text(control<QLabel>(*w, "checksumBackLabel")), "Checksum back from Quelta  =  9");

    std::vector<uint8_t> data(256, 0x10);
    makeFile("b.DF", data);
    w->SelectFile(tempPath("b.DF"));
    // The adapter loses the second chunk. The sender still counts 256 bytes with a checksum of
    // 4096 + 256 = 4352, while the one that comes back covers 128 bytes: 2048 + 128 = 2176. The
    // difference between the two labels is how the user sees the loss.
    display->dropChunk = 2;
    WriteSizes wire(bus);
    device.setBackend(wire);
    click(*w, "programButton");
    frame->serve();
    EXPECT_EQ(wire.sizes, (std::vector<uint32_t>{9, 4, 128, 128}));  // two full chunks, no third
    EXPECT_EQ(text(control<QLabel>(*w, "reportLabel")), "Flash code: 256 bytes sent");
    EXPECT_EQ(text(control<QLabel>(*w, "checksumSendLabel")), "Checksum on send =  " + std::to_string(256 * 16 + 256));
    EXPECT_EQ(text(control<QLabel>(*w, "checksumBackLabel")),
              "Checksum back from Quelta  =  " + std::to_string(128 * 16 + 128));
    // wire is a local object, so the device goes back to the bus before it is destroyed.
    device.setBackend(bus);
}

TEST_F(FlashWindow, RefusesNoFileAnEmptyFileAndAnOversizedOneBeforeSending)
{
    auto w = openWith("");
    click(*w, "programButton");
    // The refusals come on the click itself, without serve(); the call to serve() at the end then
    // shows that no click left a transfer in the queue.
    EXPECT_EQ(lastBox()->text, "No file selected !");

    makeFile("empty.DF", {});
    w->SelectFile(tempPath("empty.DF"));
    click(*w, "programButton");
    EXPECT_NE(lastBox()->text.find("is empty"), std::string::npos) << lastBox()->text;

    const std::string big = makeFile("big.DF", {});
    // One byte over the limit; resizing sets the length without the test having to write two
    // million bytes.
    QFile::resize(QString::fromStdString(big), 2000001);
    w->SelectFile(big);
    click(*w, "programButton");
    EXPECT_EQ(lastBox()->text,
              "Flash file size = 2000001 bytes, more than the 2000000 bytes a flash file may have. "
              "Nothing was sent.");
    frame->serve();
    EXPECT_EQ(count("$$$CFG_F"), 0);
    EXPECT_EQ(lastBox()->icon, MsgIcon::Warning);
}

TEST_F(FlashWindow, TheFileDialogStartsAtTheLastFileAndItsChoiceIsTaken)
{
    makeFile("Yant.df", {1});
    makeFile("TFT.DF", {1});
    frame->RegIniData.TftFlashFile = tempPath("TFT.DF");
    TfrmTFTflash w(*frame);
    EXPECT_EQ(w.selectedFile(), tempPath("TFT.DF"));
    EXPECT_EQ(text(control<QLabel>(w, "pathLabel")), tempPath("TFT.DF"));
    EXPECT_EQ(text(control<QLabel>(w, "reportLabel")), "");
    QString startedAt;
    // Takes the place of the file dialog: it receives the folder to start in and returns the path
    // chosen.
    w.chooseFile = [&](QWidget*, const QString& start) {
        startedAt = start;
        return QString::fromStdString(tempPath("Yant.df"));
    };
    click(w, "browseButton");
    // The dialog is given the folder of the remembered file, not the file's own path.
    EXPECT_EQ(startedAt, temp.path());
    EXPECT_EQ(w.selectedFile(), tempPath("Yant.df"));
    // Cancelled: the choice stays.
    w.chooseFile = [](QWidget*, const QString&) { return QString(); };
    click(w, "browseButton");
    EXPECT_EQ(w.selectedFile(), tempPath("Yant.df"));

    // A last file that has gone: nothing chosen, the dialog starts at home.
    frame->RegIniData.TftFlashFile = tempPath("gone/Old.DF");
    // The remembered path is checked when the window opens, so a file that has gone is not offered
    // as the selection.
    TfrmTFTflash fresh(*frame);
    EXPECT_EQ(fresh.selectedFile(), "");
    EXPECT_EQ(fresh.StartFolder(), QDir::homePath().toStdString());
}

TEST_F(FlashWindow, FailuresOnTheWayAreReportedAndTheWindowCannotCloseDuringATransfer)
{
    // 1000 bytes make eight chunks, seven of 128 and one of 104, so the window is asked to close
    // several times during the transfer.
    makeFile("c.DF", std::vector<uint8_t>(1000, 1));
    auto w = openWith("c.DF");
    click(*w, "programButton");
    // Starts as true so that a hook that never ran also fails the check below; a window still
    // visible at a pause turns it false.
    bool closedInside = true;
    clock.setPauseHook([&](int ms) {
        if (ms != FlashPauseChunk) return;
        click(*w, "RzBitBtn_Exit");
        w->reject();  // Escape
        closedInside = closedInside && !w->isVisible();
    });
    // The window has to be really shown here, or isVisible() could not tell a refused close from
    // an accepted one.
    w->show();
    frame->serve();
    clock.setPauseHook({});
    EXPECT_FALSE(closedInside);
    EXPECT_TRUE(w->isVisible());

    // Closed before the link took it: nothing is sent.
    const long before = count("$$$CFG_F");
    click(*w, "programButton");
    // The click has queued the transfer but the link has not begun it, so this time closing is
    // allowed and withdraws it.
    w->reject();
    EXPECT_FALSE(w->isVisible());
    frame->serve();
    EXPECT_EQ(count("$$$CFG_F"), before);
    // The withdrawn transfer must also release the button, or the window could not be used when
    // shown again.
    EXPECT_TRUE(control<QPushButton>(*w, "programButton")->isEnabled());
    w->show();

    // Pulled with the window open: the failure says why.
    bus.unplug(board->serial());
    click(*w, "programButton");
    frame->serve();
    // The first line names the step that failed, the second its cause.
    EXPECT_EQ(lastBox()->text, "Failed to send USB header\r\nNo controller: Quelta is not connected.");
}

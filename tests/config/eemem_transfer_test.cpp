// The two EEMEM transfers against the simulated board on virtual time: what goes on
// the wire and when, what a fresh board holds, and what a failure leaves behind.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "config/eemem_blocks.h"
#include "config/eemem_transfer.h"
#include "core/eemem_ini.h"
#include "link/wire_trace.h"
#include "sim/sim_eemem.h"
#include "tests/support/fixtures.h"
#include "tests/support/forwarding_backend.h"

using namespace tarvik;

namespace {

// Opened in binary so that line ends come back as stored and tests can compare files byte for
// byte. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One parsed line of the wire trace. A read keeps its byte count inside op, so a test can compare
// operation and size in one step.
struct TraceLine {
    int64_t t;
    std::string op;      // "write", "read 124", ...
    std::string detail;  // command text or hex bytes
};

class EememTransfer : public tarvik::test::SimFixture {
protected:
    void SetUp() override
    {
        board = &addStandardBoard();
        auto m = std::make_shared<SimEemem>();
        // The shared pointer ends with SetUp, so this raw pointer is good only while the board
        // holds on to the model given to it below.
        eemem = m.get();
        board->addModel(m);
        tracedDevice.UsbErrorReport = false;
        ASSERT_TRUE(link.CheckConnection());
        // The folder exists but holds no ini file. Tests that need one write it themselves, and
        // the others meet the missing-file case.
        std::filesystem::create_directories(vale);
    }

    // Parses the whole trace file afresh on each call, so the result covers everything since the
    // fixture was built, including the connection made in SetUp.
    std::vector<TraceLine> trace() const
    {
        std::vector<TraceLine> out;
        std::istringstream in(readFile(tracePath));
        for (std::string line; std::getline(in, line);) {
            TraceLine l;
            std::istringstream ls(line);
            ls >> l.t >> l.op;
            // For a read, the next word is the byte count: "read" followed by "124" becomes the op
            // "read 124", and detail keeps only what follows.
            if (l.op == "read") {
                std::string n;
                ls >> n;
                l.op += " " + n;
            }
            std::getline(ls, l.detail);
            // Only the one separating space goes; any further leading spaces belong to the traced
            // text and stay.
            if (!l.detail.empty() && l.detail[0] == ' ') l.detail.erase(0, 1);
            out.push_back(l);
        }
        return out;
    }
    // The Vale folder has no QueltaEemem.ini: a Load sends the defaults, as agreed.
    const EememLoadConsent FactoryDefaults{true, {}};
    // Most load commands share the prefix $$$L_, but two are named $$$CFG_I and $$$CFG_J and have
    // to be matched whole. It searches all the commands the board has recorded, so a caller
    // interested in one transfer clears that list first.
    bool anyLoadCommand() const
    {
        for (const std::string& c : board->commands)
            if (c.rfind("$$$L_", 0) == 0 || c == "$$$CFG_I" || c == "$$$CFG_J") return true;
        return false;
    }
    SimBoard* board = nullptr;
    SimEemem* eemem = nullptr;
    std::string vale = tempPath("vale");
    std::string tracePath = tempPath("wire.txt");
    // Members are built in the order they are declared: the trace needs tracePath, tracedDevice
    // needs the trace, and link needs tracedDevice. Reordering them would hand a constructor an
    // object that does not exist yet.
    WireTrace traced{bus, clock, tracePath};
    DeviceLayer tracedDevice{traced};
    TUsb link{tracedDevice};  // the session, through the wire trace
};

}  // namespace

// A fresh board answers the controller's factory settings, which are the file's
// defaults: a Save into an empty Vale folder writes exactly what reading no file gives.
TEST_F(EememTransfer, SaveFromAFreshBoardGivesTheDefaults)
{
    EememIniData_type image;
    const EememOutcome o = SaveEemem(link, image, vale);
    ASSERT_EQ(o.result, EememResult::Saved);
    EememIniData_type defaults;
    ReadEememIniText("", defaults);
    EXPECT_EQ(image, defaults);
    // Reading the file back checks the written text too, not just the image filled from the board.
    EememIniData_type fromFile;
    ReadEememIni(vale, fromFile);
    EXPECT_EQ(fromFile, defaults);
    EXPECT_EQ(eememResultText(o, image), "Quelta internal EEPROM data saved to QueltaEemem.ini");
    EXPECT_FALSE(std::filesystem::exists(eememBackupPath(vale)));  // there was nothing to keep
}

// Checks the total first, then each pause on its own, since a correct sum could still hide pauses
// given to the wrong blocks.
TEST_F(EememTransfer, SavePausesFiftyThenThreeHundredBeforeEachRead)
{
    EememIniData_type image;
    const int64_t start = clock.nowMs();
    ASSERT_EQ(SaveEemem(link, image, vale).result, EememResult::Saved);
    // Thirteen blocks: two wait 50 ms and eleven wait 300 ms, 3400 ms in all. The clock is
    // virtual, so the match is exact.
    EXPECT_EQ(clock.nowMs() - start, 2 * 50 + 11 * 300);

    std::vector<std::string> commands;
    int64_t sentAt = -1;
    for (const TraceLine& l : trace()) {
        if (l.op == "write" && l.detail.rfind("$$$", 0) == 0) {
            commands.push_back(l.detail);
            sentAt = l.t;
        } else if (l.op.rfind("read ", 0) == 0) {
            // The number of commands seen so far gives the block being read: after the third
            // command the index is 2. This relies on each traced read coming after a command.
            const EememBlockInfo& b = eememBlocks()[commands.size() - 1];
            EXPECT_EQ(l.t - sentAt, b.savePauseMs) << b.saveCommand;
            EXPECT_EQ(l.op, "read " + std::to_string(b.bytes)) << b.saveCommand;
        }
    }
    std::vector<std::string> expected;
    for (const EememBlockInfo& b : eememBlocks()) expected.push_back(b.saveCommand);
    EXPECT_EQ(commands, expected);
}

TEST_F(EememTransfer, LoadSendsEachBlockAtOnceAndPausesASecondBetweenBlocks)
{
    EememIniData_type image;
    const int64_t start = clock.nowMs();
    ASSERT_EQ(LoadEemem(link, image, vale, FactoryDefaults).result, EememResult::Loaded);
    // Thirteen blocks have twelve gaps between them, hence 12000 ms.
    EXPECT_EQ(clock.nowMs() - start, 12 * 1000);  // no pause after the last block

    std::vector<TraceLine> writes;
    for (const TraceLine& l : trace())
        if (l.op == "write") writes.push_back(l);
    // Two writes for each of the 13 blocks, the command and then its data. The count also shows
    // that connecting in SetUp put no write into the trace, so block i starts at index 2 * i.
    ASSERT_EQ(writes.size(), 26u);
    // The load has filled image by now, so this is the byte sequence the controller should have
    // received, with the blocks end to end. The offset at walks through it by each block's size.
    const std::vector<uint8_t> img = eememLoadImage(image);
    size_t at = 0;
    for (int i = 0; i < EememBlockCount; ++i) {
        const EememBlockInfo& b = eememBlocks()[size_t(i)];
        const TraceLine& cmd = writes[size_t(2 * i)];
        const TraceLine& data = writes[size_t(2 * i + 1)];
        EXPECT_EQ(cmd.detail, b.loadCommand);
        EXPECT_EQ(data.t, cmd.t) << "no pause between command and data, " << b.loadCommand;
        // The expected bytes are rendered by the trace's own formatter, so the two sides can be
        // compared as text.
        EXPECT_EQ(data.detail, WireTrace::describe(img.data() + at, uint32_t(b.bytes)));
        at += size_t(b.bytes);
        if (i > 0) {
            // Index 2 * i - 1 is the data write of the block before: for i = 1, the command at
            // index 2 is timed against the data at index 1.
            EXPECT_EQ(cmd.t - writes[size_t(2 * i - 1)].t, 1000) << b.loadCommand;
        }
    }
    EXPECT_EQ(eemem->blocksLoaded, 13);
}

// Changes values in many parts of the image, loads them from the file and saves them into another
// folder, so that whatever the controller does not carry shows up as a difference.
TEST_F(EememTransfer, LoadThenSaveBringsTheImageBack)
{
    EememIniData_type image;
    ReadEememIni(vale, image);
    image.ddsclock = 180000000;
    image.lsboffset = -1500;
    image.bandcw[3] = {10110000, 2, 3, 1, 2};
    image.vfo[6] = {7100000, 1, 2, 0, 3};
    image.mem60[5] = {5357000, 1, 0, 1, 1};
    // The label has 14 characters, more than the controller keeps, so the trip must shorten it.
    // The two bytes of 0xBEEF differ, so swapped bytes would show.
    image.PCA9555tasks[4] = {11, 6, 3, 0xBEEF, "A fifteen-char"};
    image.MixerDAC = 4095;
    image.LocalTimeOffset = "-3.5";
    image.bandlast[9].Freq = 50313000;  // 6 m: travels nowhere
    ASSERT_TRUE(WriteEememIni(vale, image));
    EememIniData_type loaded;
    ASSERT_EQ(LoadEemem(link, loaded, vale).result, EememResult::Loaded);
    // This image comes from the file, not from the controller, so the long label and the 6 m
    // frequency are still whole here.
    EXPECT_EQ(loaded, image);
    EXPECT_EQ(eemem->ddsClock(), 180000000);
    EXPECT_EQ(eemem->mixerDac(), 4095);

    // Saving into a folder without a file, with a fresh image, leaves no source for the edited
    // 50313000, so it cannot slip back in unnoticed.
    const std::string other = tempPath("other");
    std::filesystem::create_directories(other);
    EememIniData_type saved;
    ASSERT_EQ(SaveEemem(link, saved, other).result, EememResult::Saved);
    EememIniData_type expected = image;
    expected.PCA9555tasks[4].Label = "A fifteen-c";  // the controller keeps 11
    expected.bandlast[9].Freq = 50150000;           // the other file's 6 m slot
    EXPECT_EQ(saved, expected);
}

// A save must have all its blocks before it touches the file or the caller's image. Six blocks
// arrive here and the seventh gets no answer.
TEST_F(EememTransfer, ASaveFailingAtBlockSevenLeavesTheFileAndTheImage)
{
    EememIniData_type image;
    ReadEememIni(vale, image);
    image.ddsclock = 123456789;
    ASSERT_TRUE(WriteEememIni(vale, image));
    const std::string before = readFile(eememIniPath(vale));
    // Makes the clock already received differ from the one in the file and in the image, so a
    // partial save would be seen in either.
    eemem->blocks[0][0] = 0x55;  // the controller holds another clock
    SimBoard::Handler silentBlock;
    silentBlock.onCommand = [](SimBoard&) { return 0; };  // answers nothing
    board->setHandler("$$$S_STK_8", silentBlock);

    const EememIniData_type imageBefore = image;
    const EememOutcome o = SaveEemem(link, image, vale);
    EXPECT_EQ(o.result, EememResult::ReadFailed);
    // Blocks are numbered from 1 in the outcome, so 7 is the entry at index 6 of the block table.
    EXPECT_EQ(o.failedBlock, 7);
    EXPECT_EQ(eememResultText(o, image), "Quelta internal EEPROM data save FAILED");
    EXPECT_EQ(readFile(eememIniPath(vale)), before);
    EXPECT_EQ(image, imageBefore);
    // The failed command is also the last one the board saw: the save asks for nothing after it.
    EXPECT_EQ(board->commands.back(), "$$$S_STK_8");
    EXPECT_FALSE(std::filesystem::exists(eememBackupPath(vale)));  // nothing was replaced
}

TEST_F(EememTransfer, SaveKeepsTheFileItReplacesAsABackupOneGenerationDeep)
{
    // A file with the user's own work: a hand-made task label and a comment.
    EememIniData_type image;
    image.PCA9555tasks[0].Label = "ATU-tune";
    ASSERT_TRUE(WriteEememIni(vale, image));
    {
        // The inner scope closes the stream, so the added line is in the file before it is read
        // back below.
        std::ofstream add(eememIniPath(vale), std::ios::app | std::ios::binary);
        // A comment is no part of the image, so it can survive in the backup only if the old file
        // itself is kept, not written anew from values.
        add << "; my notes on the soft keys\r\n";
    }
    const std::string handMade = readFile(eememIniPath(vale));

    EememOutcome o = SaveEemem(link, image, vale);
    ASSERT_EQ(o.result, EememResult::Saved);
    EXPECT_TRUE(o.backedUp);
    EXPECT_EQ(eememResultText(o, image), "Quelta internal EEPROM data saved to QueltaEemem.ini\r\n"
                                         "The previous file was kept as QueltaEemem.ini.bak");
    EXPECT_EQ(eememBackupPath(vale), eememIniPath(vale) + ".bak");
    EXPECT_EQ(readFile(eememBackupPath(vale)), handMade);  // byte for byte
    EXPECT_EQ(image.PCA9555tasks[0].Label, "PCA-9555");     // the board's own label
    const std::string firstSave = readFile(eememIniPath(vale));

    // The next save keeps the file the first one wrote, not the hand-made one.
    ASSERT_EQ(SaveEemem(link, image, vale).result, EememResult::Saved);
    // The second save overwrites the backup, so the hand-made file is now gone from both places.
    EXPECT_EQ(readFile(eememBackupPath(vale)), firstSave);
}

// Here all the blocks are read and only the write fails, as the folder was never created. The
// image must still stay as it was, so it may be updated only after the file is written.
TEST_F(EememTransfer, ASaveThatCannotWriteTheFileFails)
{
    EememIniData_type image;
    const std::string missing = tempPath("no-such-folder");
    ReadEememIni(missing, image);
    const EememIniData_type imageBefore = image;
    // Without this the board would answer the defaults the image already holds, and an image
    // changed too early would look untouched.
    eemem->blocks[0][0] = 0x55;
    const EememOutcome o = SaveEemem(link, image, missing);
    EXPECT_EQ(o.result, EememResult::WriteFailed);
    EXPECT_EQ(messages.lastText(), "Unable to write to " + eememIniPath(missing));
    EXPECT_EQ(eememResultText(o, image), "Quelta internal EEPROM data save FAILED");
    EXPECT_EQ(image, imageBefore);
}

TEST_F(EememTransfer, ALoadFailingAtBlockSevenStopsThere)
{
    SimBoard::Handler unplugging;
    // The cable goes when the command of block seven arrives, before its data, so six blocks are
    // complete and the seventh is not counted.
    unplugging.onCommand = [this](SimBoard&) {
        bus.unplug("QLT00001");
        return 48;
    };
    board->setHandler("$$$L_STK_8", unplugging);
    EememIniData_type image;
    const EememOutcome o = LoadEemem(link, image, vale, FactoryDefaults);
    EXPECT_EQ(o.result, EememResult::SendFailed);
    EXPECT_EQ(o.failedBlock, 7);
    EXPECT_EQ(eemem->blocksLoaded, 6);
    EXPECT_EQ(eememResultText(o, image), "Quelta internal EEPROM data load FAILED");
}

TEST_F(EememTransfer, ALoadWithABadTimeOffsetSendsNothing)
{
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(eememIniPath(vale)) << "[RTC]\nLocalTimeOffset=GMT+1\n";
    EememIniData_type image;
    const EememOutcome o = LoadEemem(link, image, vale);
    EXPECT_EQ(o.result, EememResult::BadTimeOffset);
    EXPECT_EQ(eemem->blocksLoaded, 0);
    // With position 0, rfind matches only at the start of the string, so npos means that the
    // command does not begin with $$$L_. $$$CFG_I lacks that prefix and is looked for separately.
    for (const std::string& c : board->commands) EXPECT_EQ(c.rfind("$$$L_", 0), std::string::npos) << c;
    EXPECT_TRUE(std::find(board->commands.begin(), board->commands.end(), "$$$CFG_I") ==
                board->commands.end());
    EXPECT_EQ(eememResultText(o, image),
              "Quelta internal EEPROM data load FAILED\r\nThe local time offset \"GMT+1\" in "
              "QueltaEemem.ini is not a number of hours (such as 1, 5.5 or -3.5).\r\n"
              "Nothing was sent to Quelta.");
}

TEST_F(EememTransfer, TheBoardKeepsItsBlocksInItsStateFile)
{
    // The mixer value is stored low byte first: 0x34 at offset 7 and 0x02 at offset 8 read as
    // 0x234.
    eemem->blocks[12][7] = 0x34;
    eemem->blocks[12][8] = 0x02;
    const std::string state = board->saveState();
    SimBoard other(clock, "Quelta USB controller", "QLT00009");
    auto m = std::make_shared<SimEemem>();
    other.addModel(m);
    // A new model starts at 0, so the value found after loadState can only have come from the
    // saved state. The other board has its own serial number, which does not keep it from taking
    // that state.
    EXPECT_EQ(m->mixerDac(), 0);
    ASSERT_TRUE(other.loadState(state));
    EXPECT_EQ(m->blocks, eemem->blocks);
    EXPECT_EQ(m->mixerDac(), 0x234);
}

// Defaults reach the controller only as agreed: for a missing file, and for exactly the
// values that are not numbers. A file that is there but cannot be read sends nothing,
// whatever was agreed, and the image keeps what it held.
TEST_F(EememTransfer, ALoadSendsDefaultsOnlyAsAgreedAndNothingOfAnUnreadableFile)
{
    const std::string path = eememIniPath(vale);
    const std::string badClock = "[rfconfig]\r\nddsclock=180000000,0\r\n";
    // Section, key, text found and default to be sent. Consent given for the text "1.8e8" does not
    // cover this entry, though key and default are the same.
    const EememFallback fellBack{"rfconfig", "ddsclock", "180000000,0", "175000000"};
    // One row of the table: make prepares the path, consent is what the user agreed to, and an
    // empty text means the message is not compared.
    struct Case {
        const char* name;
        std::function<void()> make;  // the file, or none
        EememLoadConsent consent;
        EememResult result;
        std::string text;
    };
    const std::string failed = "Quelta internal EEPROM data load FAILED\r\n";
    // Consent for a missing file and consent for single values do not stand in for each other, so
    // a file that turns up after the first was given is refused. The padded file holds a valid
    // clock and is over 300000 bytes, so only its size can be the reason for refusing it.
    const std::vector<Case> cases = {
        {"missing, not agreed", [] {}, {}, EememResult::NotConfirmed,
         failed + "QueltaEemem.ini is not in " + vale +
             " and loading the factory defaults was not confirmed.\r\nNothing was sent to Quelta."},
        {"missing, agreed", [] {}, FactoryDefaults, EememResult::Loaded,
         "Quelta internal EEPROM data loaded from the factory defaults (QueltaEemem.ini is not in " + vale +
             ")\r\n Please check on Quelta"},
        {"a value that is not a number, not agreed", [&] { std::ofstream(path) << badClock; }, {},
         EememResult::NotConfirmed,
         failed + "These values in QueltaEemem.ini are not numbers, and sending their defaults was not "
                  "confirmed:\r\n[rfconfig] ddsclock = \"180000000,0\" -> 175000000\r\nNothing was sent to Quelta."},
        {"agreed for another value", [&] { std::ofstream(path) << badClock; },
         {false, {{"rfconfig", "ddsclock", "1.8e8", "175000000"}}}, EememResult::NotConfirmed, ""},
        {"agreed for the missing file, the file came meanwhile", [&] { std::ofstream(path) << badClock; },
         FactoryDefaults, EememResult::NotConfirmed, ""},
        {"a value that is not a number, agreed", [&] { std::ofstream(path) << badClock; }, {false, {fellBack}},
         EememResult::Loaded,
         "Quelta internal EEPROM data loaded from QueltaEemem.ini\r\n Please check on Quelta\r\nThese values "
         "were not numbers; their defaults were sent:\r\n[rfconfig] ddsclock = \"180000000,0\" -> 175000000\r\n"},
        {"a folder", [&] { std::filesystem::create_directory(path); }, FactoryDefaults,
         EememResult::FileUnreadable,
         failed + "Cannot read " + path + ": it is not a file.\r\nNothing was sent to Quelta."},
        {"a valid file padded past the cap",
         [&] { std::ofstream(path) << "[rfconfig]\r\nddsclock=180000000\r\n" << std::string(300000, ';'); },
         FactoryDefaults, EememResult::FileUnreadable,
         failed + "Cannot read " + path + ": it is larger than 262144 bytes.\r\nNothing was sent to Quelta."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path may be a file, a folder or nothing after the previous case; remove_all copes
        // with all three.
        std::filesystem::remove_all(path);
        c.make();
        board->commands.clear();
        // The model is shared by all the cases and its count keeps growing, so each case checks
        // the increase, 13 or none.
        const int loadedBefore = eemem->blocksLoaded;
        EememIniData_type image;
        // 123 is neither the default nor a value in any of the files, so finding it afterwards
        // proves that the image was not touched.
        image.ddsclock = 123;  // what the image held before
        const EememOutcome o = LoadEemem(link, image, vale, c.consent);
        EXPECT_EQ(o.result, c.result);
        if (!c.text.empty()) {
            EXPECT_EQ(eememResultText(o, image), c.text);
        }
        if (c.result == EememResult::Loaded) {
            EXPECT_EQ(eemem->blocksLoaded, loadedBefore + 13);
            // Both cases that load end at the default clock, one for want of a file and one
            // because "180000000,0" is not a number.
            EXPECT_EQ(image.ddsclock, 175000000);
            EXPECT_EQ(eemem->ddsClock(), 175000000);
        } else {
            EXPECT_FALSE(anyLoadCommand());
            EXPECT_EQ(eemem->blocksLoaded, loadedBefore);
            EXPECT_EQ(image.ddsclock, 123);
        }
    }
}

// The wire cannot say whether the last block left: when the device says it did not
// (a tty that hung up with the bytes on their way), the Load failed at block 13.
TEST_F(EememTransfer, ALoadWhoseLastBlockDidNotLeaveFails)
{
    // Passes everything on to the simulated bus except drain, so the board takes all the bytes and
    // only the final report is bad.
    class LostWithTheLastBytes final : public test::ForwardingBackend {
    public:
        using ForwardingBackend::ForwardingBackend;
        int drain() override { return FT_IO_ERROR; }
    };
    LostWithTheLastBytes backend{bus};
    DeviceLayer device{backend};
    device.UsbErrorReport = false;
    TUsb usb{device};
    ASSERT_TRUE(usb.CheckConnection());
    EememIniData_type image;
    const EememOutcome o = LoadEemem(usb, image, vale, FactoryDefaults);
    EXPECT_EQ(o.result, EememResult::SendFailed);
    // Block 13, not block 1: the drain result decides the outcome only once the last block has
    // been written.
    EXPECT_EQ(o.failedBlock, 13);
    EXPECT_EQ(eememResultText(o, image), "Quelta internal EEPROM data load FAILED");
}

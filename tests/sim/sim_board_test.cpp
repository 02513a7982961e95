/*
 * Checks the simulated board, bench and serial device by driving them as the program would. The
 * tests on the USB link plug in a board, connect, then send a command, and for a write its length
 * and data in that order, before looking at the answer or at the board's written blocks. The state
 * tests carry firmware and written blocks through a string or a file into new objects.
 */
#include <gtest/gtest.h>

#include "link/command_index.h"
#include "link/exchange.h"
#include "sim/sim_bench.h"
#include "sim/sim_dsp_pty.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::SimFixture;

class SimBoardTest : public SimFixture {};

// Every "in" command of the index is answered with exactly its documented size
// inside the pause the program takes (reads without a pause within 20 ms).
TEST_F(SimBoardTest, AnswersEveryReadCommandWithItsDocumentedSize)
{
    addStandardBoard();
    ASSERT_TRUE(usb.CheckConnection());
    int checked = 0;
    for (const CommandInfo& c : commandIndex()) {
        if (c.kind != BlockKind::In) continue;
        // The extra byte keeps the buffer from being empty; the read still asks for inSize bytes.
        std::vector<uint8_t> buf(static_cast<size_t>(c.inSize) + 1);
        EXPECT_TRUE(readExchange(usb, c.command, c.pauseMs, buf.data(), uint32_t(c.inSize)))
            << c.command;
        // Nothing more than the block.
        uint32_t left = 99;
        // Starting left at 99 makes a status call that never fills it in fail the check.
        bus.queueStatus(left);
        EXPECT_EQ(left, 0u) << c.command;
        ++checked;
    }
    // Without this count, an index that had lost its In commands would pass with nothing checked.
    EXPECT_EQ(checked, 31);
}

TEST_F(SimBoardTest, TransferIsAnsweredWithTheChecksumOfWhatArrived)
{
    SimBoard& b = addStandardBoard();
    ASSERT_TRUE(usb.CheckConnection());
    const uint8_t packet[5] = {1, 2, 3, 250, 7};
    // Bytes still waiting here would be taken for the checksum word read below.
    usb.device().PurgeRx();
    ASSERT_TRUE(usb.SendCommand("$$$SWR_C"));
    // The length goes high byte first, so {0, 5} announces five bytes.
    const uint8_t len[2] = {0, 5};
    ASSERT_TRUE(usb.WriteBlock(len, 2));
    ASSERT_TRUE(usb.WriteBlock(packet, 5));
    clock.pause(200);
    uint16_t w = 0;
    ASSERT_TRUE(usb.ReadWord(w));
    // The sum takes in the length: 263 for the data plus 5 is 268. A sum kept in one byte would
    // give 12 and fail.
    EXPECT_EQ(w, (1 + 2 + 3 + 250 + 7 + 5) & 0xFFFF);
    EXPECT_EQ(b.written["$$$SWR_C"], Bytes(packet, packet + 5));
}

TEST_F(SimBoardTest, StateSurvivesASaveAndLoad)
{
    SimBoard& b = addStandardBoard();
    b.firmware = "3.10";
    b.written["$$$CFG_W"] = Bytes(96, 0x5A);
    const std::string state = b.saveState();
    SimBoard other(clock, "Quelta", "X");
    ASSERT_TRUE(other.loadState(state));
    EXPECT_EQ(other.firmware, "3.10");
    EXPECT_EQ(other.written["$$$CFG_W"], Bytes(96, 0x5A));
    EXPECT_FALSE(other.loadState("not json"));
}

TEST(SimDspPty, RecordsWhatTheProgramSendsOnItsSerialPort)
{
    SimDspPty dsp;
    ASSERT_TRUE(dsp.ok());
    FILE* f = std::fopen(dsp.portPath().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const unsigned char bytes[] = {0x7E, 0x6F, 0x00};
    std::fwrite(bytes, 1, 3, f);
    // stdio may hold the bytes until the stream is closed, so this has to come before the poll.
    std::fclose(f);
    dsp.poll();
    EXPECT_EQ(dsp.received(), (std::vector<uint8_t>{0x7E, 0x6F, 0x00}));
}

TEST_F(SimBoardTest, EveryBoardOfTheBenchIsSavedAndBoardsNotOnItAreKept)
{
    const std::string path = tempPath("bench.json");
    {
        SimBench two(clock, 2);
        two.boards()[0]->firmware = "1.11";
        two.boards()[1]->firmware = "2.22";
        two.boards()[1]->written["$$$CFG_W"] = Bytes(96, 0x42);
        ASSERT_TRUE(two.saveState(path));
    }
    {
        // A run with one board keeps the second board's state in the file.
        SimBench one(clock, 1);
        std::string error;
        ASSERT_TRUE(one.loadState(path, error)) << error;
        EXPECT_EQ(one.board().firmware, "1.11");
        // Only the first board changes, so the file must end up with 1.12 beside the second
        // board's 2.22 and its block of 0x42.
        one.board().firmware = "1.12";
        ASSERT_TRUE(one.saveState(path));
    }
    SimBench again(clock, 2);
    std::string error;
    ASSERT_TRUE(again.loadState(path, error)) << error;
    EXPECT_EQ(again.boards()[0]->firmware, "1.12");
    EXPECT_EQ(again.boards()[1]->firmware, "2.22");
    EXPECT_EQ(again.boards()[1]->written["$$$CFG_W"], Bytes(96, 0x42));
}

TEST_F(SimBoardTest, UnpluggedAfterSomeBytesInTheMiddleOfAWrite)
{
    SimBoard& b = addStandardBoard();
    ASSERT_TRUE(usb.CheckConnection());
    // The command's eight characters take 9 bytes on the wire, so the cable goes after 111 bytes
    // in all.
    bus.unplugAfterBytes("QLT00001", 9 + 2 + 100);  // command, length, then 100 of 200
    ASSERT_TRUE(usb.SendCommand("$$$SWR_C"));
    const uint8_t len[2] = {0, 200};
    ASSERT_TRUE(usb.WriteBlock(len, 2));
    const std::vector<uint8_t> packet(200, 7);
    uint32_t written = 0;
    // Writing straight to the bus shows both the status and how many bytes got through.
    EXPECT_EQ(bus.write(packet.data(), 200, written), FT_IO_ERROR);
    EXPECT_EQ(written, 100u);
    EXPECT_FALSE(usb.CheckConnection());  // the cable is out
    // A block cut short must not be stored. count is used because operator[] would itself add an
    // entry.
    EXPECT_EQ(b.written.count("$$$SWR_C"), 0u);
    // Plugged back in, the board starts afresh and the fault does not come back.
    bus.plug("QLT00001");
    ASSERT_TRUE(usb.CheckConnection());
    ASSERT_TRUE(usb.SendCommand("$$$SWR_C"));
    ASSERT_TRUE(usb.WriteBlock(len, 2));
    EXPECT_TRUE(usb.WriteBlock(packet.data(), 200));
}

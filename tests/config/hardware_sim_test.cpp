// The simulated board's hardware side: what it keeps between runs, and the clock
// without a chip fitted.
#include <gtest/gtest.h>

#include "common/clock.h"
#include "sim/sim_bench.h"
#include "sim/sim_display.h"
#include "sim/sim_hardware.h"
#include "sim/sim_ports.h"
#include "sim/sim_rtc.h"

using namespace tarvik;

// Drives the board's models directly, without the command line or a window. The first test saves
// one bench's state and loads it into another, as two runs of the program would. The others check
// the block a new board starts with and how the clock commands behave when byte 80 says that no
// clock is fitted. Time comes from two sources: a VirtualClock while a bench is alive, and a host
// clock the test supplies for the gap between benches.
TEST(HardwareSim, StateSurvivesARunAndTheClockKeepsGoingMeanwhile)
{
    VirtualClock clock;
    int64_t host = 1700000000;
    std::string state;
    {
        SimBench bench(clock);
        SimBoard& b = bench.board();
        b.model<SimHardware>()->block[80] = 0x01;
        SimRtc* rtc = b.model<SimRtc>();
        rtc->hostSeconds = [&host] { return host; };
        rtc->setTimeMs(1709208000000);  // 2024-02-29 12:00:00
        rtc->atr = 0x3F;
        rtc->offset = 0xF9;
        b.model<SimDisplay>()->address = 0x22;
        b.model<SimDisplay>()->sigRow[7] = 0x77;
        b.model<SimPorts>()->driven[5] = 0xA5;
        clock.advance(5000);
        state = b.saveState();
    }
    host += 3600;  // an hour with the program closed
    // Starts at an unrelated time, so the result can't depend on both virtual clocks agreeing.
    VirtualClock later(123456);
    SimBench bench(later);
    SimBoard& b = bench.board();
    // Set before the load so that save and load are measured on the same host clock.
    b.model<SimRtc>()->hostSeconds = [&host] { return host; };
    ASSERT_TRUE(b.loadState(state));
    EXPECT_EQ(b.model<SimHardware>()->block[80], 0x01);
    // The 5 s run before the save plus the 3600 s the program was closed.
    EXPECT_EQ(b.model<SimRtc>()->nowMs(), 1709208000000 + 5000 + 3600 * 1000);
    EXPECT_EQ(b.model<SimRtc>()->atr, 0x3F);
    EXPECT_EQ(b.model<SimRtc>()->offset, 0xF9);
    EXPECT_EQ(b.model<SimDisplay>()->address, 0x22);
    EXPECT_EQ(b.model<SimDisplay>()->sigRow[7], 0x77);
    EXPECT_EQ(b.model<SimPorts>()->driven[5], 0xA5);
    later.advance(1500);
    EXPECT_EQ(b.model<SimRtc>()->nowMs(), 1709208000000 + 5000 + 3600 * 1000 + 1500);
}

TEST(HardwareSim, FreshBoardAnswersAPlausibleBlock)
{
    const SimHardware::Block b = SimHardware::freshBlock();
    EXPECT_EQ(b[0], 2);                 // a 320x240 panel
    EXPECT_EQ(b[4] ^ b[5], 0xFF);       // a valid "no multiplier" pair
    EXPECT_EQ(b[4], 0);
    EXPECT_EQ(b[80] & 0x0F, 3);         // DS3231
    // Six characters fill bytes 8 to 13, so the NUL is at 14.
    EXPECT_EQ(b[8 + 6], 0);             // the callsign ends in its field
    EXPECT_EQ(b[95], 0xFF);             // erased reserved bytes
}

TEST(HardwareSim, WithoutAClockFittedReadsAreZeroAndOnlyTheOffsetIsKept)
{
    VirtualClock clock;
    SimBench bench(clock);
    SimBoard& b = bench.board();
    b.model<SimHardware>()->block[80] = 0x00;
    // The command goes out with its terminating NUL in one transfer and its data in a second.
    auto send = [&b](const std::string& cmd, Bytes data) {
        std::string t = cmd;
        b.receive(reinterpret_cast<const uint8_t*>(t.c_str()), uint32_t(t.size() + 1));
        b.receive(data.data(), uint32_t(data.size()));
    };
    // With no clock fitted this aging value is dropped, while the offset sent next is kept.
    send("$$$RTC_E", {0x05});
    send("$$$RTC_A", {0x04});
    EXPECT_EQ(b.model<SimRtc>()->aging, 0);
    EXPECT_EQ(b.model<SimRtc>()->offset, 4);
    send("$$$RTC_R", {});
    clock.advance(50);
    // Filled with ones so that the zeros must come from the board. There is room for eight bytes,
    // but only seven may arrive.
    uint8_t got[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(b.take(got, 8), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], 0) << i;
}

/*
 * Runs the transmit/receive switch and the block transfers against a simulated board, and judges
 * them by the commands the board recorded as well as by the result returned. A switch first reads
 * telemetry with $$$DSP_T and then sends at most one control command, so the last recorded command
 * tells how far it got.
 */
#include <gtest/gtest.h>

#include "link/exchange.h"
#include "sim/sim_dsp_model.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::SimFixture;

class Exchange : public SimFixture {};

TEST_F(Exchange, MoxSwitchesToTheOtherStateOnlyOnTheUsbRoute)
{
    SimBoard& b = addStandardBoard();
    ASSERT_TRUE(usb.CheckConnection());
    auto telemetry = [&](uint8_t status) {
        b.setHandler("$$$DSP_T", {[status](SimBoard& sb) {
                                      Bytes t(30, 0);
                                      // Byte 4 of the 30 is the only one that varies. 0x80 has
                                      // just the top bit set and leads to receive; 0x7F has the
                                      // seven lower bits set and still leads to transmit.
                                      t[4] = status;
                                      sb.answer(t);
                                      return 0;
                                  },
                                  nullptr});
    };
    telemetry(0x80);
    EXPECT_EQ(runMoxExchange(usb, 'U'), MoxResult::SentReceive);
    EXPECT_EQ(b.commands.back(), "$$$CTL_R");
    telemetry(0x7F);
    EXPECT_EQ(runMoxExchange(usb, 'U'), MoxResult::SentTransmit);
    EXPECT_EQ(b.commands.back(), "$$$CTL_T");

    // The number of commands is compared, not the last one, so even a telemetry read on route 'S'
    // would show.
    const size_t before = b.commands.size();
    EXPECT_EQ(runMoxExchange(usb, 'S'), MoxResult::NotOnUsb);
    EXPECT_EQ(b.commands.size(), before);

    b.silent = true;
    EXPECT_EQ(runMoxExchange(usb, 'U'), MoxResult::ReadFailed);
    EXPECT_EQ(b.commands.back(), "$$$DSP_T");  // nothing after a failed read
}

TEST_F(Exchange, MoxTowardsAStateSwitchesOnlyWhenTheTransceiverIsElsewhere)
{
    SimBoard& b = addStandardBoard();
    ensureSimDspModel(b, true);  // its telemetry carries the board's transmit state
    ASSERT_TRUE(usb.CheckConnection());
    EXPECT_EQ(runMoxExchangeTo(usb, 'U', true), MoxSetResult::Switched);
    EXPECT_EQ(b.commands.back(), "$$$CTL_T");
    EXPECT_TRUE(b.transmitting);
    EXPECT_EQ(runMoxExchangeTo(usb, 'U', true), MoxSetResult::AlreadyThere);
    // The telemetry read is still the last command, so no second $$$CTL_T followed it.
    EXPECT_EQ(b.commands.back(), "$$$DSP_T");
    EXPECT_EQ(runMoxExchangeTo(usb, 'U', false), MoxSetResult::Switched);
    EXPECT_EQ(b.commands.back(), "$$$CTL_R");
    EXPECT_FALSE(b.transmitting);

    const size_t before = b.commands.size();
    EXPECT_EQ(runMoxExchangeTo(usb, 'S', true), MoxSetResult::NotOnUsb);
    EXPECT_EQ(b.commands.size(), before);
    b.silent = true;
    EXPECT_EQ(runMoxExchangeTo(usb, 'U', true), MoxSetResult::ReadFailed);
    EXPECT_EQ(b.commands.back(), "$$$DSP_T");
}

TEST_F(Exchange, WriteExchangeDeliversTheBlockAndTheBoardReadsItBack)
{
    SimBoard& b = addStandardBoard();
    ASSERT_TRUE(usb.CheckConnection());
    Bytes cfg(96);
    // The product wraps at 256, so i = 86 gives 2, yet all 96 bytes differ from one another. A
    // shifted or swapped byte therefore cannot pass the comparisons below.
    for (size_t i = 0; i < cfg.size(); ++i) cfg[i] = static_cast<uint8_t>(i * 3);
    ASSERT_TRUE(writeExchange(usb, "$$$CFG_W", 0, cfg.data(), 96));
    EXPECT_EQ(b.written["$$$CFG_W"], cfg);
    uint8_t back[96] = {};
    const int64_t t0 = clock.nowMs();
    ASSERT_TRUE(readExchange(usb, "$$$CFG_R", 200, back, 96));
    EXPECT_EQ(Bytes(back, back + 96), cfg);
    EXPECT_EQ(clock.nowMs() - t0, 200);  // the answer was there when the pause ended
}

/*
 * Sends the two debug requests over the simulated USB link and checks both the parsed rows and how
 * each exchange ended. The fixture puts a debug model on the standard board, and the tests set its
 * fault field to choose the reply it gives. Time is virtual, so the four-second wait and its 2 ms
 * polls can be measured exactly through the clock's pause hook.
 */
#include <gtest/gtest.h>

#include "debug/debug_link.h"
#include "link/exchange.h"
#include "sim/sim_debug_model.h"
#include "sim/sim_ports.h"
#include "tests/support/fixtures.h"

using namespace tarvik;

// The exchanges against the simulated firmware listing, on virtual time.
class DebugLink : public tarvik::test::SimFixture {
protected:
    void SetUp() override
    {
        board = &addStandardBoard();
        // The board shares ownership of the model, which keeps the raw pointer valid after the
        // local shared pointer is gone.
        auto m = std::make_shared<SimDebugModel>();
        model = m.get();
        board->addModel(m);
        ASSERT_TRUE(usb.CheckConnection());
    }
    SimBoard* board = nullptr;
    SimDebugModel* model = nullptr;
};

TEST_F(DebugLink, VariablesAndPortsAsTheFirmwareListsThem)
{
    // 61000 ms on the board's clock should come back as an Uptime_s of 61.
    clock.advance(61000);
    const DebugReply v = requestDebugReply(usb, DebugVarsCommand);
    ASSERT_EQ(v.Outcome, DebugOutcome::Complete);
    ASSERT_EQ(v.Rows.size(), model->variables(clock.nowMs(), board->firmware).size());
    EXPECT_EQ(v.Rows[0].Name, "FwVersion");
    EXPECT_EQ(v.Rows[0].Value, "2.07");
    EXPECT_EQ(v.Rows[3].Name, "Uptime_s");
    EXPECT_EQ(v.Rows[3].Value, "61");  // moves with the board's time
    // One read of what arrived within the read timeout, after the 2 ms looks.
    EXPECT_LT(clock.nowMs() - 61000, 40);

    const DebugReply p = requestDebugReply(usb, DebugPortsCommand);
    ASSERT_EQ(p.Outcome, DebugOutcome::Complete);
    ASSERT_EQ(p.Rows.size(), 22u);
    EXPECT_EQ(p.Rows[2].Name, "PORTB");
    // Values travel as decimal text, so 32 here is the bit pattern 0x20.
    EXPECT_EQ(p.Rows[2].Value, "32");
    EXPECT_EQ(p.Rows.back().Name, "PINL");
    // Comparing only the last two commands leaves out whatever SetUp sent while connecting.
    EXPECT_EQ((std::vector<std::string>{"$$$DBG_V", "$$$DBG_P"}),
              std::vector<std::string>(board->commands.end() - 2, board->commands.end()));
}

TEST_F(DebugLink, EachReplyFaultEndsAsTheMonitorExpects)
{
    struct Case {
        SimDebugModel::Fault fault;
        DebugOutcome outcome;
        bool cut;
    };
    using F = SimDebugModel::Fault;
    // Three of these faults end as Unterminated. Cut tells the over-long reply from the other two.
    const Case cases[] = {
        {F::Short, DebugOutcome::ShortReply, false},
        {F::CountMismatch, DebugOutcome::CountMismatch, false},
        {F::NoEnd, DebugOutcome::Unterminated, false},
        {F::BadLineEnd, DebugOutcome::Unterminated, false},
        {F::OverLong, DebugOutcome::Unterminated, true},
    };
    for (const Case& c : cases) {
        model->fault = c.fault;
        const DebugReply r = requestDebugReply(usb, DebugVarsCommand);
        EXPECT_EQ(r.Outcome, c.outcome) << int(c.fault);
        EXPECT_EQ(r.Cut, c.cut) << int(c.fault);
    }
    model->fault = F::BadLineEnd;
    const DebugReply bad = requestDebugReply(usb, DebugVarsCommand);
    // The bad line end falls inside the second record: the fields read before it are kept, and
    // show-as stays empty.
    ASSERT_EQ(bad.Rows.size(), 2u);
    EXPECT_EQ(bad.Rows[1].Name, "TrxMode");
    EXPECT_EQ(bad.Rows[1].ShowAs, "");
}

TEST_F(DebugLink, TheWaitEndsAfterFourSecondsOrAtOnceWhenTheWindowCloses)
{
    model->fault = SimDebugModel::Fault::Silent;
    int turns = 0;
    // The hook runs on each pause of the clock, and only pauses of the poll's length are counted.
    // Four seconds at 2 ms make about 2000 looks, so the bound of 1000 below is loose.
    clock.setPauseHook([&](int ms) { turns += ms == DebugPollMs; });
    const int64_t t0 = clock.nowMs();
    const DebugReply r = requestDebugReply(usb, DebugVarsCommand);
    EXPECT_EQ(r.Outcome, DebugOutcome::EmptyQueue);
    const int64_t waited = clock.nowMs() - t0;
    EXPECT_GT(waited, DebugReplyWaitMs);
    // The wait must run past the limit, but by no more than two polls.
    EXPECT_LE(waited, DebugReplyWaitMs + 2 * DebugPollMs);
    // It looked at the queue every 2 ms, asking each time whether to end.
    EXPECT_GT(turns, 1000);

    // The window closes one second into the wait.
    bool closing = false;
    const int64_t t1 = clock.nowMs();
    // The hook raises the flag once 1000 virtual milliseconds have passed, and the request sees it
    // through the predicate at its next poll.
    clock.setPauseHook([&](int) { closing = clock.nowMs() - t1 >= 1000; });
    const DebugReply c = requestDebugReply(usb, DebugVarsCommand, [&] { return closing; });
    // The hook refers to locals of this test and the fixture's clock outlives them, so it has to
    // be cleared.
    clock.setPauseHook({});
    EXPECT_EQ(c.Outcome, DebugOutcome::Closed);
    EXPECT_LE(clock.nowMs() - t1, 1000 + DebugPollMs);

    // Without a controller every device call fails: an empty queue, not a hang.
    bus.unplug(board->serial());
    EXPECT_EQ(requestDebugReply(usb, DebugPortsCommand).Outcome, DebugOutcome::EmptyQueue);
}

TEST_F(DebugLink, TheSimulatedListingKeepsItsFaultAndPortsInTheStateFile)
{
    model->fault = SimDebugModel::Fault::NoEnd;
    model->portOut[1] = 0xA5;
    const std::string state = board->saveState();
    // A second board with a fresh model takes the saved text, so the values found there can only
    // have come through the state.
    SimBoard other(clock, "Quelta USB controller", "QLT00009");
    auto m = std::make_shared<SimDebugModel>();
    other.addModel(m);
    ASSERT_TRUE(other.loadState(state));
    EXPECT_EQ(m->fault, SimDebugModel::Fault::NoEnd);
    EXPECT_EQ(m->portOut[1], 0xA5);
}

TEST_F(DebugLink, PortsAreThoseOfTheBoardsPortModel)
{
    board->addModel(std::make_shared<SimPorts>());
    // The bytes follow the port order: 0xA5 goes to port B and shows as 165, and 0x80 goes to port
    // D.
    const uint8_t out[SimPorts::Count] = {0, 0xA5, 0, 0x80};
    ASSERT_TRUE(writeExchange(usb, "$$$DIA_W", 0, out, sizeof out));
    const DebugReply p = requestDebugReply(usb, DebugPortsCommand);
    ASSERT_EQ(p.Rows.size(), 22u);
    EXPECT_EQ(p.Rows[2].Name, "PORTB");
    EXPECT_EQ(p.Rows[2].Value, "165");
    EXPECT_EQ(p.Rows[7].Name, "PIND");
    // The USB pins of port D ignore what was written: their bits are masked out of 0x80 and
    // replaced by the fixed levels.
    EXPECT_EQ(p.Rows[7].Value, std::to_string((0x80 & ~SimPorts::UsbPins) | SimPorts::UsbPinLevels));
}

// The DDS panel's state and decisions without a window: what a command, a tuning step
// or a typed frequency leaves to send, how the writes on their way keep the tuned
// frequency, and the close steps.
#include <gtest/gtest.h>

#include "trxpanel/dds_panel_logic.h"
#include "trxpanel/status_check.h"

using namespace tarvik;

namespace {

DdsStatusRead statusRead(int32_t a, int32_t b, bool ok = true)
{
    DdsStatus s;
    s.vfo(Vfo::A).Frequency = a;
    s.vfo(Vfo::B).Frequency = b;
    DdsStatusRead r;
    r.ok = ok;
    r.block = s.encode();
    return r;
}

// A panel that has read a status with both VFOs in the receiver's range.
DdsPanelLogic seenPanel(int32_t a = 14'200'000, int32_t b = 7'100'000)
{
    DdsPanelLogic p;
    p.takeStatus(statusRead(a, b), 0);
    return p;
}

}  // namespace

TEST(DdsPanelLogic, CommandsKeepTheValueLeftBeforeAndFrequencyMovesEndTheTuningHold)
{
    DdsPanelLogic p = seenPanel();
    ASSERT_TRUE(p.setCommand('P', Vfo::B, 3));
    EXPECT_EQ(p.Command.CommandLetter, 'P');
    EXPECT_EQ(p.Command.CommandVfo, 1);
    EXPECT_EQ(p.Command.CommandValue, 3);
    // No value of its own: the previous one goes again.
    ASSERT_TRUE(p.setCommand('W', Vfo::A, -1));
    EXPECT_EQ(p.Command.CommandVfo, 0);
    EXPECT_EQ(p.Command.CommandValue, 3);

    // Commands that move frequencies at the controller end the hold on a tuned one;
    // the others leave it.
    const std::pair<char, bool> cases[] = {{'W', true},  {'>', true},  {'<', true},  {'Q', true},
                                           {'M', false}, {'F', false}, {'R', false}, {'P', false}};
    for (auto [letter, ends] : cases) {
        DdsPanelLogic q = seenPanel();
        ASSERT_TRUE(q.tune(Vfo::A, +1));
        ASSERT_TRUE(q.Guard.holding(Vfo::A));
        q.setCommand(letter, Vfo::A, 0);
        EXPECT_EQ(q.Guard.holding(Vfo::A), !ends) << letter;
    }

    // Nothing to send without the controller, and the last command stays as it was.
    p.setPresent(false, false);
    EXPECT_FALSE(p.setCommand('T', Vfo::B, 1));
    EXPECT_EQ(p.Command.CommandLetter, 'W');
}

TEST(DdsPanelLogic, FilterInvertsOnlyInSsbWithAController)
{
    DdsPanelLogic p = seenPanel();
    EXPECT_EQ(p.toggleFilter(Vfo::B), 1);
    EXPECT_EQ(p.toggleFilter(Vfo::B), 0);
    p.Status.ModeInForce = 2;  // CW
    EXPECT_EQ(p.toggleFilter(Vfo::B), std::nullopt);
    p.Status.ModeInForce = 1;
    p.setPresent(false, false);
    EXPECT_EQ(p.toggleFilter(Vfo::B), std::nullopt);
    EXPECT_EQ(p.Status.vfo(Vfo::B).Filter, 0);
}

TEST(DdsPanelLogic, TuningStepsByTheRateAndStopsAtTheReceiversEdges)
{
    DdsPanelLogic fresh;  // no status yet: nothing to build on
    EXPECT_FALSE(fresh.tune(Vfo::A, +1));

    DdsPanelLogic p = seenPanel(ReceiverHighHz - 15, ReceiverLowHz + 5);
    p.TuningStep = 10;
    ASSERT_TRUE(p.tune(Vfo::A, +1));
    EXPECT_EQ(p.Status.vfo(Vfo::A).Frequency, ReceiverHighHz - 5);
    EXPECT_EQ(p.Frequency.NewFrequency, ReceiverHighHz - 5);
    EXPECT_EQ(p.Frequency.FrequencyVfo, Vfo::A);
    ASSERT_TRUE(p.tune(Vfo::A, +1));
    EXPECT_EQ(p.Status.vfo(Vfo::A).Frequency, ReceiverHighHz);
    EXPECT_FALSE(p.tune(Vfo::A, +1));  // at the edge: nothing to send
    ASSERT_TRUE(p.tune(Vfo::B, -1));
    EXPECT_EQ(p.Frequency.NewFrequency, ReceiverLowHz);
    EXPECT_EQ(p.Frequency.FrequencyVfo, Vfo::B);

    p.setPresent(false, false);
    EXPECT_FALSE(p.tune(Vfo::B, +1));

    DdsPanelLogic typed = seenPanel();
    EXPECT_FALSE(typed.enterFrequency(Vfo::A, 70'000'000));
    EXPECT_EQ(typed.Status.vfo(Vfo::A).Frequency, 14'200'000);
    ASSERT_TRUE(typed.enterFrequency(Vfo::A, 7'074'000));
    EXPECT_EQ(typed.Status.vfo(Vfo::A).Frequency, 7'074'000);
    EXPECT_EQ(typed.Frequency.NewFrequency, 7'074'000);
    EXPECT_TRUE(typed.Guard.holding(Vfo::A));
}

TEST(DdsPanelLogic, ATunedFrequencyHoldsWhileItsWritesAreOnTheirWay)
{
    DdsPanelLogic p = seenPanel();
    ASSERT_TRUE(p.tune(Vfo::A, +1));
    const uint64_t first = p.frequencyRequested();
    ASSERT_TRUE(p.tune(Vfo::A, +1));
    const uint64_t second = p.frequencyRequested();
    EXPECT_TRUE(p.writePendingFor(Vfo::A));
    EXPECT_FALSE(p.writePendingFor(Vfo::B));

    // A status from before the writes does not undo the steps.
    p.takeStatus(statusRead(14'200'000, 7'100'000), 10);
    EXPECT_EQ(p.Status.vfo(Vfo::A).Frequency, 14'200'020);
    // The later write's answer settles the earlier one too.
    p.frequencyAnswered(second, Vfo::A, true, 20);
    EXPECT_FALSE(p.writePendingFor(Vfo::A));
    p.frequencyAnswered(first, Vfo::A, true, 20);  // late: changes nothing
    p.takeStatus(statusRead(14'200'000, 7'100'000), 30);
    EXPECT_EQ(p.Status.vfo(Vfo::A).Frequency, 14'200'020);
    // A failed read says nothing and never ends the hold.
    p.takeStatus(statusRead(1, 1, false), 30 + TuningGuard::HoldMs);
    EXPECT_EQ(p.Status.vfo(Vfo::A).Frequency, 14'200'020);
    EXPECT_EQ(p.Status.vfo(Vfo::B).Frequency, 7'100'000);  // the last good block again
    // A controller that keeps reporting another frequency wins after the hold.
    p.takeStatus(statusRead(14'200'000, 7'100'000), 30 + TuningGuard::HoldMs);
    EXPECT_EQ(p.Status.vfo(Vfo::A).Frequency, 14'200'000);

    // Writes dropped from the queue unrun: the controller's frequency shows next.
    ASSERT_TRUE(p.tune(Vfo::B, -1));
    p.frequencyRequested();
    p.frequencyDropped();
    EXPECT_FALSE(p.writePendingFor(Vfo::B));
    EXPECT_FALSE(p.Guard.holding(Vfo::B));
}

TEST(DdsPanelLogic, AnAnswerToAnEarlierCommandLeavesALaterOneOpen)
{
    DdsPanelLogic p;
    EXPECT_FALSE(p.commandOpen());
    const uint64_t first = p.commandRequested();
    const uint64_t second = p.commandRequested();
    p.commandAnswered(first);
    EXPECT_TRUE(p.commandOpen());
    p.commandAnswered(second);
    EXPECT_FALSE(p.commandOpen());
    p.commandRequested();
    p.commandDropped();
    EXPECT_FALSE(p.commandOpen());
}

TEST(DdsPanelLogic, GoingAbsentEndsATypedFrequencyAndTheCloseRunsInTwoSteps)
{
    DdsPanelLogic p = seenPanel();
    EXPECT_FALSE(p.setPresent(true, false));  // no change
    EXPECT_TRUE(p.setPresent(true, true));    // forced
    p.Entry.start(Vfo::B);
    bool dropped = false;
    ASSERT_TRUE(p.setPresent(false, false, &dropped));
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(p.Entry.EntryActive);
    EXPECT_FALSE(p.Present);

    // A complete entry waits for its last digit; the close drops it.
    p.Entry.start(Vfo::A);
    for (int d : {1, 4, 2, 5, 0, 0, 0, 0}) p.Entry.key(ManualEntry::Key::Digit, d);
    p.holdEntry();
    ASSERT_TRUE(p.beginClose());
    EXPECT_FALSE(p.beginClose());  // runs already
    EXPECT_EQ(p.takeHeldEntry(), std::nullopt);
    EXPECT_EQ(p.closeTick(), DdsPanelLogic::CloseTick::SecondWait);
    EXPECT_EQ(p.closeTick(), DdsPanelLogic::CloseTick::Finished);

    // Opened again meanwhile: a tick on its way changes nothing, and the next close
    // starts from its first step.
    DdsPanelLogic q;
    EXPECT_FALSE(q.reopen());
    q.beginClose();
    EXPECT_TRUE(q.reopen());
    EXPECT_FALSE(q.Closing);
    EXPECT_EQ(q.closeTick(), DdsPanelLogic::CloseTick::Ignored);
    q.beginClose();
    EXPECT_EQ(q.closeTick(), DdsPanelLogic::CloseTick::SecondWait);

    DdsPanelLogic held;
    held.Entry.start(Vfo::B);
    for (int d : {0, 7, 0, 7, 4, 0, 0, 0}) held.Entry.key(ManualEntry::Key::Digit, d);
    held.holdEntry();
    EXPECT_EQ(held.takeHeldEntry(), (std::pair<Vfo, int32_t>{Vfo::B, 7'074'000}));
    EXPECT_EQ(held.takeHeldEntry(), std::nullopt);
}

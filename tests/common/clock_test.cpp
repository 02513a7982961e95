/*
 * A clock started at 100 and paused for 50 reads 150; its hook runs for message processing, not
 * for pauses.
 */
#include <gtest/gtest.h>

#include "common/clock.h"

TEST(VirtualClock, PausesMoveTimeAndTheHookRunsOnMessageProcessing)
{
    tarvik::VirtualClock c(100);
    int hook = 0;
    c.setMessageHook([&] { ++hook; });
    c.pause(50);
    c.pause(-5);  // a negative pause is no pause
    c.processMessages();
    EXPECT_EQ(c.nowMs(), 150);
    EXPECT_EQ(c.pausedTotalMs(), 50);
    EXPECT_EQ(hook, 1);
}

#include <gtest/gtest.h>

#include <vector>

#include "link/usb_queue.h"

using tarvik::SlotExchanges;
using tarvik::UsbQueue;

namespace {
std::vector<int> runTicks(UsbQueue& q, int ticks, bool open = true)
{
    std::vector<int> served;
    for (int i = 0; i < ticks; ++i) q.tick(open, [&](int s) { served.push_back(s); });
    return served;
}
}  // namespace

TEST(UsbQueue, RoundRobinFromTheSlotAfterTheLastServedWrapsThrough51)
{
    UsbQueue q;
    q.UsbQueuePos = 10;
    q.request(5);
    q.request(20);
    EXPECT_EQ(runTicks(q, 3), (std::vector<int>{20, 5}));
    EXPECT_EQ(q.UsbQueuePos, 6);  // the scan resumes after slot 5
}

TEST(UsbQueue, RepeatedRequestsCollapseAndTheSlotIsIdleBeforeItsExchange)
{
    UsbQueue q;
    q.request(30);
    q.request(30);
    q.request(30);
    char seen = 0;
    EXPECT_EQ(q.tick(true, [&](int s) { seen = q.state(s); }), 30);
    EXPECT_EQ(seen, 'X');
    EXPECT_EQ(runTicks(q, 5), std::vector<int>{});
}

TEST(UsbQueue, ClosedSessionScansFromSlotZeroAndClearAllDropsEverything)
{
    UsbQueue q;
    q.UsbQueuePos = 40;
    q.request(0);
    q.request(45);
    EXPECT_EQ(q.tick(false, nullptr), 0);
    q.request(30);
    q.request(39);
    q.clearAll();
    EXPECT_FALSE(q.isPending(30));
    EXPECT_FALSE(q.isPending(39));
    EXPECT_FALSE(q.isPending(45));
    EXPECT_FALSE(q.isPending(52));  // out of range is never pending
}

TEST(SlotExchanges, SlotOfAClosedWindowIsConsumedWithoutEffect)
{
    UsbQueue q;
    SlotExchanges ex;
    int runs = 0;
    ex.set(16, [&] { ++runs; });
    q.request(16);
    ex.clear(16);  // the DDS window closed before the tick
    EXPECT_EQ(q.tick(true, [&](int s) { ex.run(s); }), 16);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(q.isPending(16));
}

TEST(UsbQueue, NothingIsServedWhileAnExchangeIsOnTheWire)
{
    UsbQueue q;
    q.request(16);
    {
        // A window's direct exchange holds the link: the pending slot waits.
        tarvik::LinkHold hold(q);
        EXPECT_TRUE(q.onWire());
        EXPECT_EQ(runTicks(q, 3), std::vector<int>{});
        EXPECT_TRUE(q.isPending(16));
    }
    // A slot's exchange is on the wire itself: a tick reached from inside it (an
    // exchange that lets messages run) serves nothing.
    q.request(20);
    std::vector<int> inner;
    bool wireSeen = false, heldBeside = true;
    EXPECT_EQ(q.tick(true,
                     [&](int) {
                         wireSeen = q.onWire();
                         inner = runTicks(q, 2);
                         // A button's exchange asks for the wire meanwhile: refused.
                         tarvik::LinkHold beside(q, std::try_to_lock);
                         heldBeside = beside.held();
                     }),
              16);
    EXPECT_TRUE(wireSeen);
    EXPECT_FALSE(heldBeside);
    {
        tarvik::LinkHold free(q, std::try_to_lock);
        EXPECT_TRUE(free.held());
    }
    EXPECT_EQ(inner, std::vector<int>{});
    EXPECT_FALSE(q.onWire());
    EXPECT_EQ(runTicks(q, 1), std::vector<int>{20});
}

#include <gtest/gtest.h>

#include <vector>

#include "link/usb_queue.h"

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

TEST(UsbQueue, NothingIsServedWhileAnExchangeIsOnTheWire)
{
    UsbQueue q;
    q.request(16);
    // A slot's exchange is on the wire itself: a tick reached from inside it serves
    // nothing, and the slot asked for meanwhile waits for the next tick.
    q.request(20);
    std::vector<int> inner;
    bool wireSeen = false;
    EXPECT_EQ(q.tick(true,
                     [&](int) {
                         wireSeen = q.onWire();
                         inner = runTicks(q, 2);
                     }),
              16);
    EXPECT_TRUE(wireSeen);
    EXPECT_EQ(inner, std::vector<int>{});
    EXPECT_FALSE(q.onWire());
    EXPECT_EQ(runTicks(q, 1), std::vector<int>{20});
}

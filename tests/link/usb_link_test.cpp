// The link: requests that carry their work, results back to their owner, and the two
// ways of running it (inline for tests, on a thread of its own in the program).
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "link/usb_link.h"
#include "tests/support/fixtures.h"
#include "tests/support/link_clock.h"

using namespace tarvik;

namespace {

// Waits by running an event loop, because results for the calling thread are delivered through it
// and a plain sleep would block them. The predicate is looked at every 2 ms until it holds or ms
// milliseconds have passed.
bool waitFor(const std::function<bool()>& pred, int ms)
{
    if (pred()) return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(2);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (pred()) loop.quit();
    });
    // The loop is the receiver, so a timeout still pending when the loop is destroyed is dropped
    // with it.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    look.start();
    loop.exec();
    // Either the predicate or the timeout may have ended the loop, so the answer is taken afresh.
    return pred();
}

// Nothing runs here until a test calls tick(), which serves one slot and returns its number, or -1
// when none is waiting. Work and answer both happen inside that call.
class InlineLink : public tarvik::test::SimFixture {
protected:
    InlineLink() { addStandardBoard(); }
    UsbQueue queue;
    UsbLink link{usb, queue, UsbLink::Mode::Inline};
};

}  // namespace

TEST_F(InlineLink, TheLastRequestWinsAndItsResultReachesItsOwner)
{
    QObject owner;
    std::vector<int> sent;
    int answered = -1;
    for (int v : {1, 2, 3})
        link.request<int>(
            24, &owner, [v, &sent](TUsb&) { sent.push_back(v); return v * 10; },
            [&](const int& r) { answered = r; });
    // All three requests went to slot 24, each replacing the one before. Only v = 3 runs, its
    // answer is 3 * 10 = 30, and the second tick() finds nothing left.
    EXPECT_TRUE(link.isPending(24));
    EXPECT_EQ(link.tick(), 24);
    EXPECT_EQ(sent, std::vector<int>{3});
    EXPECT_EQ(answered, 30);
    EXPECT_EQ(link.tick(), -1);
}

TEST_F(InlineLink, AnOwnerThatGoesTakesItsRequestAndItsAnswerAlong)
{
    bool ran = false, answered = false;
    {
        QObject owner;
        link.request(24, &owner, [&](TUsb&) { ran = true; });
    }
    EXPECT_EQ(link.tick(), 24);  // the slot is consumed without effect
    EXPECT_FALSE(ran);

    // Gone while its exchange is on the wire: the exchange ends, the answer is dropped.
    auto owner = std::make_unique<QObject>();
    link.request<bool>(
        25, owner.get(),
        [&](TUsb&) {
            // The work destroys its own owner, so the owner is alive when the work starts and gone
            // when the answer is due.
            owner.reset();
            return true;
        },
        [&](const bool&) { answered = true; });
    EXPECT_EQ(link.tick(), 25);
    EXPECT_FALSE(answered);
}

TEST_F(InlineLink, AFailedStatusPollDropsEveryRequestAndTellsWhoAskedToHear)
{
    QObject owner;
    int dropped = 0;
    bool ran = false;
    std::vector<bool> polls;
    QObject::connect(&link, &UsbLink::polled, [&](const LinkPresence& p) { polls.push_back(p.present); });
    link.requestStatusPoll();
    EXPECT_EQ(link.tick(), 0);
    bus.unplug("QLT00001");
    // The last callback is the one for a dropped request. Slot 31 passes none and is dropped
    // silently, which is why the count below is 1 and not 2.
    link.request(30, &owner, [&](TUsb&) { ran = true; }, [&] { ++dropped; });
    link.request(31, &owner, [&](TUsb&) { ran = true; });
    // The poll has to be served ahead of slots 30 and 31, otherwise one of their works would run
    // before the failure is noticed.
    queue.UsbQueuePos = 0;
    link.requestStatusPoll();
    EXPECT_EQ(link.tick(), 0);
    EXPECT_EQ(dropped, 1);
    EXPECT_FALSE(queue.isPending(30));
    EXPECT_FALSE(queue.isPending(31));
    EXPECT_EQ(link.tick(), -1);
    EXPECT_FALSE(ran);
    EXPECT_EQ(polls, (std::vector<bool>{true, false}));
}

class ThreadLink : public ::testing::Test {
protected:
    ThreadLink()
    {
        device.UsbErrorReport = false;
        bus.addBoard("Quelta USB controller", "QLT00001", "2.07");
    }
    // Ends the thread while the queue, device and bus it works on still exist. A test may have
    // stopped the link already, so stop() is called twice there.
    ~ThreadLink() override { link.stop(); }
    tarvik::test::LinkTestClock clock;
    RecordingMessages messages;
    ScopedRuntime runtime{clock, messages};
    SimBus bus{clock};
    DeviceLayer device{bus};
    TUsb usb{device};
    UsbQueue queue;
    UsbLink link{usb, queue, UsbLink::Mode::Thread};
};

TEST_F(ThreadLink, WorksRunOnTheLinksThreadOneAtATimeAndResultsComeToTheCaller)
{
    link.start();
    QObject owner;
    const auto ui = std::this_thread::get_id();
    std::thread::id firstOn, secondOn, doneOn;
    std::atomic<bool> firstRunning{false}, overlapped{false};
    link.request(40, &owner, [&](TUsb&) {
        firstOn = std::this_thread::get_id();
        firstRunning = true;
        // A real sleep, long enough for the second work to be caught overlapping if the link ever
        // ran two at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // its pause, on this thread
        firstRunning = false;
    });
    link.request<int>(
        41, &owner,
        [&](TUsb&) {
            secondOn = std::this_thread::get_id();
            overlapped = overlapped || firstRunning;
            return 1;
        },
        [&](const int&) { doneOn = std::this_thread::get_id(); });
    // A default id means not answered yet. Only the second answer is awaited, so the test relies
    // on slot 40 being served before slot 41.
    ASSERT_TRUE(waitFor([&] { return doneOn != std::thread::id(); }, 5000));
    EXPECT_NE(firstOn, ui);
    EXPECT_EQ(secondOn, firstOn);
    EXPECT_EQ(doneOn, ui);
    EXPECT_FALSE(overlapped) << "one exchange on the wire at a time";
}

TEST_F(ThreadLink, StopEndsATransferBetweenTwoBlocksAndTheThread)
{
    link.start();
    QObject owner;
    std::atomic<int> blocks{0};
    clock.holdNextPause(100);
    link.request(21, &owner, [&](TUsb&) {
        // stopping() is asked before each block, so a stop during a pause lets that block finish
        // and prevents the next.
        for (int i = 0; i < 13 && !link.stopping(); ++i) {
            ++blocks;
            clock.pause(1000);
        }
    });
    ASSERT_TRUE(waitFor([&] { return clock.holding(); }, 5000));
    // The program closes while the first block's pause runs: it is waited out, and
    // nothing follows it.
    std::thread closer([&] { link.stop(); });
    while (!link.stopping()) std::this_thread::yield();
    // Released only once stopping() is true; any earlier, the work could begin a second block and
    // the count would exceed 1.
    clock.release();
    closer.join();
    EXPECT_EQ(blocks, 1);
    // Nothing runs after the stop.
    bool ran = false;
    link.request(22, &owner, [&](TUsb&) { ran = true; });
    // Gives anything still queued for this thread its chance to run before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

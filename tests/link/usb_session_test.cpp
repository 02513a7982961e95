#include <gtest/gtest.h>

#include "link/usb_session.h"
#include "sim/sim_board.h"
#include "tests/support/fixtures.h"
#include "tests/support/link_backends.h"

using namespace tarvik;
using tarvik::test::SimFixture;

class UsbSession : public SimFixture {};

// The session's behaviour on both backends: the simulated bus, and FtdiTtyBackend on
// a pseudo-terminal served by the simulated board on real time.
class Session : public tarvik::test::OnBothBackends {};
TARVIK_ON_BOTH_BACKENDS(Session);

TEST_P(Session, OpensTheOneControllerAmongOtherFtdiDevicesWithoutAsking)
{
    addStandardBoard();
    int asked = 0;
    usb().setChooser([&](const std::vector<std::string>&) { return ++asked; });
    ASSERT_TRUE(usb().CheckConnection());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(usb().ControllerCount, 1);
    EXPECT_EQ(usb().Description, expectedDescription());
    EXPECT_EQ(usb().SerialNumber, expectedSerial());
    EXPECT_EQ(usb().DeviceIndex, expectedIndex());
    EXPECT_EQ(readTimeoutMs(), 20u);
}

TEST_F(UsbSession, DescriptionMatchIsCaseInsensitiveAndNeedsTheWholeWord)
{
    EXPECT_TRUE(isQueltaDescription("Quelta rev B"));
    EXPECT_TRUE(isQueltaDescription("my qUeLtA"));
    EXPECT_FALSE(isQueltaDescription("QUELT board"));
    bus.addOtherDevice("QUELT board", "X1");
    EXPECT_FALSE(usb.CheckConnection());
}

TEST_F(UsbSession, TwoControllersAskTheUserAndOpenTheChosenOne)
{
    bus.addBoard("Quelta A", "S-A");
    bus.addBoard("quelta b", "S-B");
    std::vector<std::string> shown;
    usb.setChooser([&](const std::vector<std::string>& lines) {
        shown = lines;
        return 2;
    });
    ASSERT_TRUE(usb.CheckConnection());
    EXPECT_EQ(shown, (std::vector<std::string>{"Quelta A  s/n: S-A", "quelta b  s/n: S-B"}));
    EXPECT_EQ(usb.SerialNumber, "S-B");
    EXPECT_EQ(bus.openBoard(), bus.board("S-B"));

    usb.Disconnect();
    usb.setChooser([](const std::vector<std::string>&) { return 0; });  // nothing chosen
    EXPECT_FALSE(usb.CheckConnection());
}

TEST_P(Session, UnplugDropsTheSessionAndReplugOpensItAgain)
{
    addStandardBoard();
    ASSERT_TRUE(usb().CheckConnection());
    unplug();  // on the pty: the server closes its side, the slave hangs up
    EXPECT_FALSE(usb().CheckConnection());
    EXPECT_FALSE(usb().Connected);
    EXPECT_FALSE(usb().CheckConnection());  // still gone: the search finds nothing
    plug();
    EXPECT_TRUE(usb().CheckConnection());
    std::string v;
    EXPECT_TRUE(usb().ReadVersion(v));
    EXPECT_EQ(v, "2.07");
    usb().Disconnect();
    setBusy(true);
    EXPECT_FALSE(usb().CheckConnection());  // held by another program
    setBusy(false);
    EXPECT_TRUE(usb().CheckConnection());
}

TEST_P(Session, ReplugBetweenTwoChecksStillDropsTheDeadHandle)
{
    addStandardBoard();
    ASSERT_TRUE(usb().CheckConnection());
    unplug();
    plug();  // back before the next poll: the old handle stays dead
    EXPECT_FALSE(usb().CheckConnection());
    std::string v;
    EXPECT_FALSE(usb().ReadVersion(v));
    EXPECT_TRUE(usb().CheckConnection());  // the following poll opens it again
    EXPECT_TRUE(usb().ReadVersion(v));
}

// A write only hands its bytes to the driver: whether they reached a device that is still
// there is asked after a transfer's last write. A cable out with the last bytes fails it
// on both backends (the bus at the write itself); bytes delivered whole pass.
TEST_P(Session, TheLastWritesOfATransferLeftOrTheTransferFailed)
{
    addStandardBoard();
    ASSERT_TRUE(usb().CheckConnection());
    const uint8_t block[24] = {1, 2, 3};
    EXPECT_TRUE(usb().SendCommand("$$$L_I2C_I") && usb().WriteBlock(block, sizeof block));
    EXPECT_TRUE(usb().WritesDelivered());

    unplugAfterBytes(11 + 20);  // the command and 20 of the block's 24 bytes
    const bool written = usb().SendCommand("$$$L_I2C_I") && usb().WriteBlock(block, sizeof block);
    EXPECT_FALSE(written && usb().WritesDelivered());
    EXPECT_FALSE(usb().WritesDelivered());  // and the handle stays dead
}

TEST_P(Session, VersionReplies)
{
    struct Case {
        const char* firmware;
        bool corrupt;
        int shortBy;
        const char* expected;
    } cases[] = {
        {"1.23", false, 0, "1.23"},   // "$$TA1.23" and a NUL
        {"2.07a", false, 0, "2.07a"}, // nine bytes, no NUL
        {"1.23", true, 0, ""},        // does not begin "$$TA"
        {"1.23", false, 1, ""},       // eight bytes: a short answer fails
    };
    addStandardBoard();
    ASSERT_TRUE(usb().CheckConnection());
    for (const Case& c : cases) {
        onBoard([&](SimBoard& b) {
            b.firmware = c.firmware;
            b.corrupt = c.corrupt;
            b.shortBy = c.shortBy;
        });
        std::string v = "stale";
        usb().ReadVersion(v);
        EXPECT_EQ(v, c.expected) << c.firmware << " corrupt=" << c.corrupt;
    }
}

TEST_P(Session, LateAnswerFailsTheReadAfterThePause)
{
    addStandardBoard();
    ASSERT_TRUE(usb().CheckConnection());
    // 50 ms pause + 20 ms read timeout is not enough; the margins leave room for a
    // busy machine on real time.
    onBoard([](SimBoard& b) { b.latencyMs = 100; });
    std::string v;
    EXPECT_FALSE(usb().ReadVersion(v));
    EXPECT_EQ(v, "");
    wait(100);  // the late answer comes and is purged by the next exchange
    onBoard([](SimBoard& b) { b.latencyMs = 57; });  // complete within the read timeout
    EXPECT_TRUE(usb().ReadVersion(v));
    EXPECT_EQ(v, "2.07");
}

TEST_P(Session, ReadWordTakesTheFirstTwoBytesBigEndian)
{
    addStandardBoard();
    ASSERT_TRUE(usb().CheckConnection());
    uint16_t w = 77;
    onBoard([](SimBoard& b) { b.answer({0x42}); });
    ASSERT_TRUE(waitQueued(1));
    EXPECT_FALSE(usb().ReadWord(w));
    EXPECT_EQ(w, 0);

    Bytes many(300, 0);
    many[0] = 0x12;
    many[1] = 0x34;
    onBoard([&](SimBoard& b) { b.answer(many); });
    ASSERT_TRUE(waitQueued(300));
    EXPECT_TRUE(usb().ReadWord(w));
    EXPECT_EQ(w, 0x1234);
    uint32_t left = 0;
    backend().queueStatus(left);
    EXPECT_EQ(left, 0u);  // the other 298 are gone
}

TEST_P(Session, ReadBlockFillsItsDestinationOnlyOnAnExactCount)
{
    addStandardBoard();
    ASSERT_TRUE(usb().CheckConnection());
    uint8_t dst[4] = {9, 9, 9, 9};
    onBoard([](SimBoard& b) { b.answer({1, 2, 3}); });
    ASSERT_TRUE(waitQueued(3));
    EXPECT_FALSE(usb().ReadBlock(dst, 4));
    EXPECT_EQ(dst[0], 9);
    onBoard([](SimBoard& b) { b.answer({1, 2, 3, 4}); });
    ASSERT_TRUE(waitQueued(4));
    EXPECT_TRUE(usb().ReadBlock(dst, 4));
    EXPECT_EQ(dst[3], 4);
}

TEST_P(Session, PurgeDropsWhatHasArrivedButNotWhatIsOnItsWay)
{
    addStandardBoard();
    ASSERT_TRUE(usb().CheckConnection());
    onBoard([](SimBoard& b) {
        b.answer({1, 1});
        b.answerAfter({2, 2}, 60);
    });
    wait(30);
    uint32_t waiting = 0;
    ASSERT_EQ(backend().queueStatus(waiting), FT_OK);
    EXPECT_EQ(waiting, 2u);
    EXPECT_EQ(device().PurgeRx(), FT_OK);
    ASSERT_EQ(backend().queueStatus(waiting), FT_OK);
    EXPECT_EQ(waiting, 0u);
    wait(60);
    uint8_t dst[2] = {};
    EXPECT_TRUE(usb().ReadBlock(dst, 2));
    EXPECT_EQ(dst[0], 2);
}

TEST_P(Session, DriverErrorsAreReportedOnlyWhileTheSwitchIsOn)
{
    addStandardBoard();
    device().UsbErrorReport = true;
    device().PurgeRx();  // nothing is open
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText(), "FT_Purge RX - Invalid Handle...");
    usb().FindControllers();  // clears the switch
    device().PurgeRx();
    EXPECT_EQ(messages.shown().size(), 1u);
}

#include <gtest/gtest.h>

#include "link/usb_session.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::SimFixture;

class UsbSession : public SimFixture {};

TEST_F(UsbSession, OpensTheOneControllerAmongOtherFtdiDevicesWithoutAsking)
{
    addStandardBoard();
    int asked = 0;
    usb.setChooser([&](const std::vector<std::string>&) { return ++asked; });
    ASSERT_TRUE(usb.CheckConnection());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(usb.ControllerCount, 1);
    EXPECT_EQ(usb.Description, "Quelta USB controller");
    EXPECT_EQ(usb.SerialNumber, "QLT00001");
    EXPECT_EQ(usb.DeviceIndex, 1u);
    EXPECT_EQ(bus.readTimeoutMs(), 20u);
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

TEST_F(UsbSession, UnplugDropsTheSessionAndReplugOpensItAgain)
{
    addStandardBoard();
    ASSERT_TRUE(usb.CheckConnection());
    bus.unplug("QLT00001");
    EXPECT_FALSE(usb.CheckConnection());
    EXPECT_FALSE(usb.Connected);
    EXPECT_FALSE(usb.CheckConnection());  // still gone: the search finds nothing
    bus.plug("QLT00001");
    EXPECT_TRUE(usb.CheckConnection());
    bus.setBusy("QLT00001", true);
    usb.Disconnect();
    EXPECT_FALSE(usb.CheckConnection());  // held by another program
}

TEST_F(UsbSession, ReplugBetweenTwoChecksStillDropsTheDeadHandle)
{
    addStandardBoard();
    ASSERT_TRUE(usb.CheckConnection());
    bus.unplug("QLT00001");
    bus.plug("QLT00001");  // back before the next poll: the old handle stays dead
    EXPECT_FALSE(usb.CheckConnection());
    EXPECT_TRUE(usb.CheckConnection());  // the following poll opens it again
}

TEST_F(UsbSession, VersionReplies)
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
    SimBoard& b = addStandardBoard();
    ASSERT_TRUE(usb.CheckConnection());
    for (const Case& c : cases) {
        b.firmware = c.firmware;
        b.corrupt = c.corrupt;
        b.shortBy = c.shortBy;
        std::string v = "stale";
        usb.ReadVersion(v);
        EXPECT_EQ(v, c.expected) << c.firmware << " corrupt=" << c.corrupt;
    }
}

TEST_F(UsbSession, LateAnswerFailsTheReadAfterThePause)
{
    SimBoard& b = addStandardBoard();
    ASSERT_TRUE(usb.CheckConnection());
    b.latencyMs = 80;  // 50 ms pause + 20 ms read timeout is not enough
    std::string v;
    EXPECT_FALSE(usb.ReadVersion(v));
    EXPECT_EQ(v, "");
    b.latencyMs = 65;  // complete within the read timeout
    EXPECT_TRUE(usb.ReadVersion(v));
}

TEST_F(UsbSession, ReadWordTakesTheFirstTwoBytesBigEndian)
{
    SimBoard& b = addStandardBoard();
    ASSERT_TRUE(usb.CheckConnection());
    uint16_t w = 77;
    b.answer({0x42});
    clock.advance(20);
    EXPECT_FALSE(usb.ReadWord(w));
    EXPECT_EQ(w, 0);

    Bytes many(300, 0);
    many[0] = 0x12;
    many[1] = 0x34;
    b.answer(many);
    clock.advance(20);
    EXPECT_TRUE(usb.ReadWord(w));
    EXPECT_EQ(w, 0x1234);
    uint32_t left = 0;
    bus.queueStatus(left);
    EXPECT_EQ(left, 0u);  // the other 298 are gone
}

TEST_F(UsbSession, ReadBlockFillsItsDestinationOnlyOnAnExactCount)
{
    SimBoard& b = addStandardBoard();
    ASSERT_TRUE(usb.CheckConnection());
    uint8_t dst[4] = {9, 9, 9, 9};
    b.answer({1, 2, 3});
    clock.advance(20);
    EXPECT_FALSE(usb.ReadBlock(dst, 4));
    EXPECT_EQ(dst[0], 9);
    b.answer({1, 2, 3, 4});
    clock.advance(20);
    EXPECT_TRUE(usb.ReadBlock(dst, 4));
    EXPECT_EQ(dst[3], 4);
}

TEST_F(UsbSession, DriverErrorsAreReportedOnlyWhileTheSwitchIsOn)
{
    addStandardBoard();
    device.UsbErrorReport = true;
    device.PurgeRx();  // nothing is open
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText(), "FT_Purge RX - General IO Error...");
    usb.FindControllers();  // clears the switch
    device.PurgeRx();
    EXPECT_EQ(messages.shown().size(), 1u);
}

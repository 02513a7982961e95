// The simulated SWR meter: live readings that follow the transmitter, calibration
// packets stored per channel and then used for the power the board reports.
#include <gtest/gtest.h>

#include "calib/cal_link.h"
#include "calib/cal_normalise.h"
#include "calib/cal_record.h"
#include "link/exchange.h"
#include "sim/sim_swr_model.h"
#include "tests/support/fixtures.h"

using namespace tarvik;

namespace {

int le16(const uint8_t* b) { return b[0] | (b[1] << 8); }

}  // namespace

class SimSwr : public test::SimFixture {
protected:
    void SetUp() override
    {
        board = &addStandardBoard();
        model = &ensureSimSwrModel(*board, true);
        ASSERT_TRUE(usb.CheckConnection());
    }
    // "$$$SWR_S": forward, reflected (tenths of a watt), SWR times 100.
    std::array<int, 3> power()
    {
        uint8_t b[6] = {};
        EXPECT_TRUE(readExchange(usb, "$$$SWR_S", 50, b, 6));
        return {le16(b), le16(b + 2), le16(b + 4)};
    }
    std::array<int, 2> fullScales()
    {
        uint8_t b[4] = {};
        EXPECT_TRUE(readExchange(usb, "$$$SWR_F", 50, b, 4));
        return {le16(b), le16(b + 2)};
    }
    CalPacket samplePacket(const char* name, CalChannel ch)
    {
        CalRecord entered, normalised;
        EXPECT_TRUE(readCalFile(std::string(TARVIK_CALDATA_DIR) + "/" + name, entered));
        EXPECT_FALSE(Normalise(entered, normalised));
        return BuildCalPacket(normalised, ch);
    }
    SimBoard* board = nullptr;
    SimSwrModel* model = nullptr;
};

TEST_F(SimSwr, ReadingsAreZeroWhileReceivingAndRiseWithPower)
{
    SwrAdc adc{1, 1};
    ASSERT_TRUE(ReadLiveAdc(usb, adc));
    EXPECT_EQ(adc.Forward, 0);
    EXPECT_EQ(adc.Reflected, 0);
    EXPECT_EQ(power(), (std::array<int, 3>{0, 0, 0}));

    board->transmitting = true;
    int last = 0;
    for (int tenths : {10, 100, 500, 1000, 1500}) {
        model->carrierTenths = tenths;
        ASSERT_TRUE(ReadLiveAdc(usb, adc));
        EXPECT_GT(adc.Forward, last) << tenths;
        EXPECT_LT(adc.Reflected, adc.Forward) << tenths;
        last = adc.Forward;
    }
    EXPECT_EQ(SimSwrModel::detectorAdc(0, 100.0), 828);
    EXPECT_EQ(SimSwrModel::detectorAdc(0, 0.01), 0);  // below the diode's knee
    EXPECT_EQ(SimSwrModel::detectorAdc(1, 1000.0), 1023);

    // Uncalibrated: the true power, 100 W into 1.3:1, and the factory full scales.
    model->carrierTenths = 1000;
    EXPECT_EQ(power(), (std::array<int, 3>{1000, 17, 130}));
    EXPECT_EQ(fullScales(), (std::array<int, 2>{1500, 300}));
}

TEST_F(SimSwr, StoredCurvesMakeThePowerItReports)
{
    board->transmitting = true;
    // Our sample curves were made on this coupler: they give back about 100 W and 1.7 W.
    const CalPacket fwd = samplePacket("Demo_100W.fwd", CalChannel::Forward);
    const CalPacket ref = samplePacket("Demo_100W.ref", CalChannel::Reflected);
    EXPECT_EQ(SendCalPacket(usb, fwd).Stage, CalSendStage::Sent);
    EXPECT_EQ(SendCalPacket(usb, ref).Stage, CalSendStage::Sent);
    EXPECT_EQ(model->packetsReceived, 2);
    const auto p = power();
    EXPECT_NEAR(p[0], 1000, 15);
    EXPECT_NEAR(p[1], 17, 2);
    EXPECT_NEAR(p[2], 130, 8);
    EXPECT_EQ(fullScales(), (std::array<int, 2>{1500, 300}));

    // A curve that reads everything as 50 W, and a full scale of 75 W: the forward
    // channel follows it, the reflected keeps its own.
    CalRecord flat;
    for (size_t i = 0; i < 32; ++i) flat.Point[i] = {int32_t(32 * i), 5000};
    flat.FullScale = 75;
    ASSERT_EQ(SendCalPacket(usb, BuildCalPacket(flat, CalChannel::Forward)).Stage, CalSendStage::Sent);
    EXPECT_EQ(power()[0], 500);
    EXPECT_NEAR(power()[1], 17, 2);
    EXPECT_EQ(fullScales(), (std::array<int, 2>{750, 300}));

    // The board keeps its curves in its state.
    const std::string state = board->saveState();
    SimBoard& other = bus.addBoard("Quelta USB controller #2", "QLT00002");
    SimSwrModel& otherModel = ensureSimSwrModel(other, true);
    ASSERT_TRUE(other.loadState(state));
    EXPECT_EQ(otherModel.stored, model->stored);
}

TEST_F(SimSwr, APacketOfAnotherSizeIsAnsweredButNotStored)
{
    usb.device().PurgeRx();
    ASSERT_TRUE(usb.SendCommand("$$$SWR_C"));
    const uint8_t header[2] = {0x00, 0x0A};
    ASSERT_TRUE(usb.WriteBlock(header, 2));
    const uint8_t body[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(usb.WriteBlock(body, 10));
    clock.pause(200);
    uint16_t word = 0;
    ASSERT_TRUE(usb.ReadWord(word));
    EXPECT_EQ(word, 55 + 10);
    EXPECT_TRUE(model->stored[0].empty());
    EXPECT_TRUE(model->stored[1].empty());
}

/*
 * Checks the simulated transceiver both over the simulated USB link, with the read, write and
 * decode functions the panel code supplies, and directly on the model object. On the link a
 * command changes the model, and the status block read after it is decoded into a DdsStatus and
 * compared. State lasts from step to step within a test, so later expectations rest on earlier
 * commands and the steps cannot be reordered. Other tests compare the S-meter with the DSP's, look
 * at the power readings, and carry the state through a save and a load.
 */
#include <QJsonObject>
#include <set>
#include <gtest/gtest.h>

#include "sim/sim_dsp_model.h"
#include "sim/sim_trx_model.h"
#include "tests/support/fixtures.h"
#include "trxpanel/dds_link.h"

using namespace tarvik;
using tarvik::test::SimFixture;

class TrxLink : public SimFixture {
protected:
    // An ASSERT that fails here keeps the test body from running, so no test goes on without a
    // connected board.
    void SetUp() override
    {
        board = &addStandardBoard();
        auto m = std::make_shared<SimTrxModel>(true);
        model = m.get();
        board->addModel(m);
        ASSERT_TRUE(usb.CheckConnection());
    }
    // A failed read is recorded as a test failure but does not stop the test; the block is decoded
    // either way.
    DdsStatus status()
    {
        EXPECT_TRUE(readDdsStatusBlock(usb, block));
        return DdsStatus::decode(block);
    }
    // Runs one command and decodes the status that came back with it. Commands that take no value
    // are sent with 0 in its place.
    DdsStatus command(char letter, uint8_t vfo, uint8_t value = 0)
    {
        EXPECT_TRUE(runDdsCommand(usb, {letter, vfo, value}, block));
        return DdsStatus::decode(block);
    }
    SimBoard* board = nullptr;
    SimTrxModel* model = nullptr;
    // Shared by status() and command(), so it holds the last block read; a decoded DdsStatus is
    // what a test keeps for later.
    uint8_t block[28] = {};
};

TEST_F(TrxLink, StatusReadsTheModelAsTheDecoderExpects)
{
    const DdsStatus s = status();
    EXPECT_EQ(s.Vfos[0].Frequency, 14200000);
    EXPECT_EQ(s.Vfos[1].Frequency, 7100000);
    // Bands are numbered upwards from 0 for 160 m to 9 for 10 m, which makes 20 m number 5 and 40
    // m number 3.
    EXPECT_EQ(s.Band[0], 5);
    EXPECT_EQ(s.Band[1], 3);
    EXPECT_EQ(s.ActiveVfo, Vfo::A);
    EXPECT_EQ(s.ModeInForce, 1);
    EXPECT_EQ(s.SignalLevel, SimTrxModel::FixedSignalLevel);
    EXPECT_FALSE(s.DdsTransmitting);
    // The transmit state belongs to the board, and the next status read carries it.
    board->transmitting = true;
    EXPECT_TRUE(status().DdsTransmitting);
}

TEST_F(TrxLink, CommandsActAsTheFrontPanelAndTheFollowingStatusShowsIt)
{
    // Each command is followed by a fresh status read in the same exchange.
    DdsStatus s = command('B', 0);
    EXPECT_EQ(s.ActiveVfo, Vfo::B);
    EXPECT_EQ(s.ModeInForce, 0);  // VFO B's LSB is now in force
    EXPECT_EQ(board->commands.back(), "$$$DDS_S");

    // "W" exchanges the two VFOs: A gets 7.1 MHz with band 3, B gets 14.2 MHz with band 5.
    s = command('W', 0);
    EXPECT_EQ(s.Vfos[0].Frequency, 7100000);
    EXPECT_EQ(s.Vfos[1].Frequency, 14200000);
    EXPECT_EQ(s.Band[0], 3);
    EXPECT_EQ(s.Band[1], 5);

    // ">" copies A onto B, so both are now on 7.1 MHz.
    s = command('>', 0);
    EXPECT_EQ(s.Vfos[1].Frequency, 7100000);
    EXPECT_EQ(s.Band[1], 3);

    s = command('Q', 1, 1);  // B one band up: 40 m to 30 m, upper sideband
    EXPECT_EQ(s.Band[1], 4);
    EXPECT_EQ(s.Vfos[1].Frequency, 10120000);
    EXPECT_EQ(s.Vfos[1].Mode, 1);
    s = command('Q', 0, 0);  // A one band down from 40 m
    EXPECT_EQ(s.Band[0], 2);
    EXPECT_EQ(s.Vfos[0].Frequency, 5357000);
    // From band 2 the three steps lead to 1, then 0, then round to 9.
    for (int i = 0; i < 3; ++i) s = command('Q', 0, 0);
    EXPECT_EQ(s.Band[0], 9);  // 160 m steps down round to 10 m

    s = command('M', 0, 3);
    EXPECT_EQ(s.Vfos[0].Mode, 3);
    s = command('F', 1, 1);
    EXPECT_NE(s.Vfos[1].Filter, 0);
    s = command('P', 1, 3);
    EXPECT_EQ(s.Vfos[1].ColourSet, 3);
    // The starting value is read, not assumed; the first "I" must change it and the second must
    // bring it back.
    const uint8_t frontEnd = s.Vfos[0].FrontEnd;  // "I" switches between IP3 and NF
    s = command('I', 0);
    EXPECT_EQ(s.Vfos[0].FrontEnd, frontEnd == 1 ? 0 : 1);
    s = command('I', 0);
    EXPECT_EQ(s.Vfos[0].FrontEnd, frontEnd == 1 ? 1 : 0);
    // Only the status after the last letter is kept, so the check also shows that no later command
    // cleared an earlier switch.
    for (char c : {'R', 'X', 'S', 'N', 'T'}) s = command(c, 0);
    EXPECT_TRUE(s.Rit && s.Xit && s.Split && s.NoiseReduction && s.Attenuator);
    // A stands on 10 m and B on 30 m before this, so equal frequencies can only come from the
    // copy.
    s = command('<', 1);
    EXPECT_EQ(s.Vfos[0].Frequency, s.Vfos[1].Frequency);
    // The command travels as three bytes: the letter, the VFO number and the value.
    EXPECT_EQ(board->written["$$$DDS_B"], (Bytes{'<', 1, 0}));
}

TEST_F(TrxLink, FrequencyWriteMovesTheVfoAndItsBand)
{
    ASSERT_TRUE(writeFrequency(usb, {3727000, Vfo::A}));
    DdsStatus s = status();
    EXPECT_EQ(s.Vfos[0].Frequency, 3727000);
    EXPECT_EQ(s.Band[0], 1);
    // Outside every band the band stays where it was.
    ASSERT_TRUE(writeFrequency(usb, {12000000, Vfo::B}));
    s = status();
    EXPECT_EQ(s.Vfos[1].Frequency, 12000000);
    EXPECT_EQ(s.Band[1], 3);
}

TEST_F(TrxLink, BandStepsReturnToTheLastFrequencyUsedOnTheBand)
{
    ASSERT_TRUE(writeFrequency(usb, {14074000, Vfo::A}));
    DdsStatus s = command('Q', 0, 1);  // 20 m to 17 m, at first the band's usual frequency
    EXPECT_EQ(s.Vfos[0].Frequency, 18120000);
    ASSERT_TRUE(writeFrequency(usb, {18100000, Vfo::A}));
    // The mode is kept along with the frequency, so leaving 17 m must store CW as well.
    command('M', 0, 2);  // CW on 17 m
    s = command('Q', 0, 0);
    EXPECT_EQ(s.Vfos[0].Frequency, 14074000);  // back where 20 m was left, in USB
    EXPECT_EQ(s.Vfos[0].Mode, 1);
    s = command('Q', 0, 1);
    EXPECT_EQ(s.Vfos[0].Frequency, 18100000);  // and 17 m as it was left, in CW
    EXPECT_EQ(s.Vfos[0].Mode, 2);
    // The stacks are the controller's, one per band: VFO B steps onto 17 m where A left it.
    ASSERT_TRUE(writeFrequency(usb, {14200000, Vfo::B}));
    s = command('Q', 1, 1);
    EXPECT_EQ(s.Vfos[1].Frequency, 18100000);
}

TEST(SimSignal, BothSmetersReadTheSameSignal)
{
    VirtualClock clock;
    SimBoard board(clock, "Quelta USB controller", "QLT00001");
    auto trx = std::make_shared<SimTrxModel>();
    board.addModel(trx);
    SimDspModel& dsp = ensureSimDspModel(board);
    std::set<int> levels;
    // The clock moves only after both blocks are read, so each pair describes the same instant.
    for (int i = 0; i < 40; ++i, clock.advance(700)) {
        const Bytes status = trx->statusBlock(false);
        const Bytes telemetry = dsp.telemetryBlock(false, clock.nowMs());
        const int level = status[24];
        EXPECT_EQ(telemetry[19], level) << clock.nowMs();
        // The DSP's bar: one segment per S-unit to S9, then one per 10 dB.
        int bars = 0;
        // The 12-bit pattern takes its upper four bits from byte 21 and the rest from byte 22.
        // Shifting it down to zero counts up to its highest lit bit: 0x1FF gives 9.
        for (int pattern = ((telemetry[21] & 0x0F) << 8) | telemetry[22]; pattern; pattern >>= 1) ++bars;
        // An S-unit is 6 steps of the level, so S9 is 54. Level 30 gives 5 bars and level 74 gives
        // 9 + 20 / 10 = 11. From 54 to 59 the first formula still gives 9, the same as the second
        // at 60, and 12 is the most.
        EXPECT_EQ(bars, level < 60 ? level / 6 : std::min(12, 9 + (level - 54) / 10)) << level;
        levels.insert(level);
    }
    // The spread makes sure that the loop has tried both halves of the bar formula.
    EXPECT_GT(levels.size(), 10u);  // a signal that moves
    EXPECT_LT(*levels.begin(), 30);
    EXPECT_GT(*levels.rbegin(), 66);
}

TEST_F(TrxLink, PowerOnlyWhileTransmittingAndFullScalesFallBackWhenUnread)
{
    uint8_t p[6] = {};
    ASSERT_TRUE(readPowerBlock(usb, p));
    EXPECT_EQ(PowerReading::decode(p).Forward, 0);
    board->transmitting = true;
    ASSERT_TRUE(readPowerBlock(usb, p));
    const PowerReading r = PowerReading::decode(p);
    EXPECT_EQ(r.Forward, 1000);
    // The ratio is in hundredths: 1.30 reflects (0.30 / 2.30) squared, about 1.7 % of the forward
    // power, hence 17 of 1000.
    EXPECT_EQ(r.Swr, 130);
    EXPECT_EQ(r.Reflected, 17);

    board->setHandler("$$$SWR_F", {[](SimBoard& b) {
                                       // Two 16-bit numbers, low byte first: 0x05DC is 1500 and
                                       // 0x012C is 300.
                                       b.answer({0xDC, 0x05, 0x2C, 0x01});
                                       return 0;
                                   },
                                   nullptr});
    bool ok = false;
    FullScales fs = readFullScales(usb, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fs.Fwd, 1500);
    EXPECT_EQ(fs.Ref, 300);
    // With no answer the defaults 1400 and 200 come back, not the values read a moment ago, and ok
    // turns false.
    board->silent = true;
    fs = readFullScales(usb, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(fs.Fwd, 1400);
    EXPECT_EQ(fs.Ref, 200);
}

TEST_F(TrxLink, FailedCommandWriteReadsNoStatus)
{
    bus.unplug("QLT00001");
    const size_t before = board->commands.size();
    EXPECT_FALSE(runDdsCommand(usb, {'W', 0, 0}, block));
    // An unchanged count shows that neither the command nor a status request reached the board.
    EXPECT_EQ(board->commands.size(), before);
}

TEST(SimTrxModel, StateAndBandStacksSurviveSaveAndLoad)
{
    SimTrxModel m;
    // The swap leaves A on 7.1 MHz, which the loaded model must show below.
    m.applyCommand('W', 0, 0);
    m.applyCommand('S', 0, 0);
    m.applyFrequency(21012345, 1);
    m.applyCommand('Q', 1, 1);  // 15 m keeps 21.012.345 in its band stack
    QJsonObject o;
    m.save(o);
    SimTrxModel n(true);
    n.load(o);
    EXPECT_EQ(n.vfo[1].frequency, 24940000);
    EXPECT_EQ(n.vfo[1].band, 8);
    EXPECT_EQ(n.vfo[0].frequency, 7100000);
    EXPECT_TRUE(n.split);
    // Stepping back down can only find 21012345 if the band stacks were saved along with the VFOs.
    n.applyCommand('Q', 1, 0);
    EXPECT_EQ(n.vfo[1].frequency, 21012345);
    EXPECT_EQ(n.statusBlock(true)[24], 0);  // no S-meter while transmitting
}

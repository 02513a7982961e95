/*
 * Drives the panel's logic without a window, against a simulated board and DSP model. Tests change
 * the model, call the logic's reads, clicks and edits, and then compare its public fields with the
 * commands and bytes the board recorded. On the USB route an edit or click leaves an index and
 * value plus a pending queue slot, and a separate WriteParam or WriteColourSet call carries it
 * out. That split lets the tests look at the state between asking and sending.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/params.h"
#include "dsppanel/dsp_panel_logic.h"
#include "link/usb_queue.h"
#include "sim/sim_dsp_model.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::SimFixture;

namespace {

// The logic holds plain pointers to params and queue. Tests pass usb to its read and write calls
// themselves, so nothing goes over the link until a test says so.
class DspLogic : public SimFixture {
protected:
    void SetUp() override
    {
        board = &addStandardBoard();
        dsp = &ensureSimDspModel(*board, true);
        // The connection must stand before a test reads or writes over usb, so a failure here ends
        // the setup.
        ASSERT_TRUE(usb.CheckConnection());
        params = std::make_unique<TParams>(tempPath("vale"), "params.kvx");
        // Known multipliers and maxima keep the expected numbers independent of a parameter file.
        // Parameter 31 alone gets multiplier 50, so that scaled and raw values differ in the edit
        // tests.
        for (int n = 1; n <= 99; ++n) {
            params->ParamNames[size_t(n)] = "Param " + std::to_string(n);
            params->Multiplier[size_t(n)] = 100;
            params->MaxValue[size_t(n)] = 200;
        }
        params->Multiplier[31] = 50;
        logic = std::make_unique<DspPanelLogic>(params.get());
        logic->Queue = &queue;
    }
    // Counts whole command strings in the board's record, which shows whether a read really
    // repeated a command or did without it.
    long count(const std::string& cmd) const
    {
        return long(std::count(board->commands.begin(), board->commands.end(), cmd));
    }
    SimBoard* board = nullptr;
    SimDspModel* dsp = nullptr;
    std::unique_ptr<TParams> params;
    std::unique_ptr<DspPanelLogic> logic;
    UsbQueue queue;
};

}  // namespace

TEST_F(DspLogic, StatusRebuildsOnModeSetOrEncoderChangeAndOtherwiseRewritesOnlyChangedRows)
{
    auto r = logic->ReadStatus(usb);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.rebuilt);
    // A rebuild reports the whole table of 55 rows as changed. $$$DSP_G is sent with a rebuild and
    // not with a plain refresh, so its count tells the two apart.
    EXPECT_EQ(r.changedRows.size(), 55u);
    EXPECT_EQ(count("$$$DSP_G"), 1);
    EXPECT_EQ(logic->row(10).PARAMNAME, "Param 31");
    EXPECT_EQ(logic->row(10).VALUE, dsp->effective(31));
    EXPECT_EQ(logic->row(10).DISPLAYVALUE(), displayValue(50, dsp->effective(31)));
    EXPECT_EQ(logic->row(1).ENCODER, 1);   // user number 11 on encoder 1
    EXPECT_EQ(logic->row(2).ENCODER, 10);  // 12 on encoder 10, shown "B"

    // The first status changed the mode, so its encoders count as new one poll later.
    r = logic->ReadStatus(usb);
    EXPECT_TRUE(r.rebuilt);
    EXPECT_EQ(count("$$$DSP_G"), 2);
    r = logic->ReadStatus(usb);
    EXPECT_FALSE(r.rebuilt);
    EXPECT_TRUE(r.changedRows.empty());
    EXPECT_EQ(count("$$$DSP_G"), 2);

    dsp->applyWrite(32, 99);
    r = logic->ReadStatus(usb);
    // Parameter 32 sits in row 11, next to parameter 31 in row 10. One changed value names one row
    // and causes no rebuild.
    EXPECT_EQ(r.changedRows, std::vector<int>{11});
    EXPECT_EQ(logic->row(11).VALUE, 99);

    // A parameter not in use reads 255.
    dsp->applyWrite(33, 255);
    logic->ReadStatus(usb);
    EXPECT_EQ(logic->row(12).VALUE, 255);

    // SSB (mode 1) to CW: rows 34, 35, 36, 40, 53, 54 take other parameters.
    const int before = logic->row(34).PARAMNO;
    // Switch 2 holds the mode, and 3 is upper-sideband CW.
    dsp->Switches[2] = 3;
    // An encoder change arriving with the mode change is seen one poll later.
    dsp->Encoders[0] = 13;
    r = logic->ReadStatus(usb);
    EXPECT_TRUE(r.rebuilt);
    EXPECT_EQ(logic->row(34).PARAMNO, 61);
    EXPECT_NE(logic->row(34).PARAMNO, before);
    EXPECT_EQ(logic->row(53).PARAMNO, 93);
    r = logic->ReadStatus(usb);
    EXPECT_TRUE(r.rebuilt);
    // Encoder 1 has moved from row 1 to row 3, so the old row must fall back to 0.
    EXPECT_EQ(logic->row(3).ENCODER, 1);
    EXPECT_EQ(logic->row(1).ENCODER, 0);
    EXPECT_FALSE(logic->ReadStatus(usb).rebuilt);
}

TEST_F(DspLogic, FailedStatusChangesNothingAndFailedSetValuesKeepThePrevious)
{
    logic->ReadStatus(usb);
    // The copy is taken after a good read. The switch is then changed while the board is silent,
    // so a new colour set or new set values could have come only from an answer that never
    // arrived.
    const auto values = logic->SetValues;
    board->silent = true;
    dsp->Switches[10] = 2;
    auto r = logic->ReadStatus(usb);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(logic->ColourSet, 1);
    EXPECT_EQ(logic->SetValues, values);
}

TEST_F(DspLogic, YellowSetShows254CellsFromTheStoredValues)
{
    dsp->Switches[10] = 2;
    logic->ReadStatus(usb);
    // The simulated yellow set follows green for every third parameter.
    EXPECT_TRUE(logic->setValueIs254(20));   // parameter 42
    EXPECT_FALSE(logic->setValueIs254(21));  // parameter 43
    // The yellow set holds 254 for parameter 42, so the row shows the value stored in set 1
    // instead of the number 254.
    EXPECT_EQ(logic->row(20).VALUE, dsp->stored(1, 0, 42));

    // InitPopup picks the row that the following Set254, ValueEdited or backup call works on, so
    // it has to come first.
    logic->InitPopup(21, true);
    logic->Set254();
    // The local copy turns to 254 at once, before the write has gone to the DSP.
    EXPECT_TRUE(logic->setValueIs254(21));
    EXPECT_TRUE(queue.isPending(SlotDspWrite));
    EXPECT_TRUE(logic->WriteParam(usb));
    EXPECT_EQ(dsp->stored(2, 0, 43), 254);
}

TEST_F(DspLogic, EditsCollapseIntoTheLastValueAndAreWrittenRaw)
{
    logic->ReadStatus(usb);
    ValueEditorSetup s = logic->InitPopup(10, true);  // parameter 31, multiplier 50
    EXPECT_EQ(s.decimals, 2);
    // Both edits land in the same WriteIndex and WriteValue. 3.0 / 0.5 gives raw 6, then 3.5 / 0.5
    // gives 7 and replaces it, so one command carries 7.
    logic->ValueEdited(3.0);
    logic->ValueEdited(3.5);
    EXPECT_EQ(logic->WriteIndex, 31);
    EXPECT_EQ(logic->WriteValue, 7);
    EXPECT_EQ(logic->SetValues[31], 7);
    logic->WriteParam(usb);
    EXPECT_EQ(board->written["$$$DSP_Q"], (Bytes{31, 7}));
    EXPECT_EQ(count("$$$DSP_Q"), 1);

    EXPECT_FALSE(logic->InitPopup(9, true).enabled);  // parameter 26, locked
    EXPECT_TRUE(logic->InitPopup(9, false).enabled);
}

TEST_F(DspLogic, SwitchClicksKeepPendingFlagsUntilAStatusAgrees)
{
    logic->ReadStatus(usb);
    EXPECT_TRUE(logic->Checked[BoxDenoiser]);
    // Within the click block nothing happens.
    EXPECT_EQ(logic->SwitchClicked(BoxNoiseBlank, true), DspPanelLogic::Click::Ignored);
    EXPECT_FALSE(queue.isPending(SlotDspWrite));
    // The block is already on in a new logic object. Clearing it by hand lets the next click
    // through.
    logic->ClickBlock = false;

    queue.request(SlotDspStatus);
    EXPECT_EQ(logic->SwitchClicked(BoxNoiseBlank, true), DspPanelLogic::Click::Sent);
    EXPECT_FALSE(queue.isPending(SlotDspStatus));  // the write goes before the next status
    EXPECT_TRUE(queue.isPending(SlotDspWrite));
    // A second click before a status does nothing.
    EXPECT_EQ(logic->SwitchClicked(BoxNoiseBlank, false), DspPanelLogic::Click::Ignored);
    // Another switch while the write is still pending is not sent.
    EXPECT_EQ(logic->SwitchClicked(BoxVoxQsk, true), DspPanelLogic::Click::NotSent);
    // The refused click must not touch WriteIndex, or the waiting noise blanker write would go out
    // for the wrong switch.
    EXPECT_EQ(logic->WriteIndex, SwNoiseBlank);

    // A status from before the write leaves the box as the user set it.
    logic->ReadStatus(usb);
    EXPECT_TRUE(logic->Checked[BoxNoiseBlank]);
    EXPECT_TRUE(logic->PendingFlag[BoxNoiseBlank]);
    // The write brings the DSP's switch into line with the box, so the next status agrees and
    // clears the flag.
    logic->WriteParam(usb);
    logic->ReadStatus(usb);
    EXPECT_FALSE(logic->PendingFlag[BoxNoiseBlank]);
    EXPECT_TRUE(logic->Checked[BoxNoiseBlank]);
    EXPECT_TRUE(logic->PendingFlag[BoxVoxQsk]);  // never sent: stays pending
    EXPECT_TRUE(logic->Checked[BoxVoxQsk]);
}

TEST_F(DspLogic, ModeWrapsQroQrpTogglesAndSpotIsIgnoredInCwWithAutoNotch)
{
    dsp->Switches[2] = 3;
    dsp->Switches[4] = 1;
    logic->ReadStatus(usb);
    EXPECT_TRUE(logic->ModeClicked());
    // The mode counts 0 to 3, so a click at 3 wraps to 0.
    EXPECT_EQ(logic->Mode, 0);
    EXPECT_EQ(logic->WriteIndex, SwMode);
    EXPECT_EQ(logic->WriteValue, 0);

    logic->ReadStatus(usb);  // the DSP still says CW upper
    EXPECT_EQ(logic->Mode, 3);
    // The mode click left its write pending. Without this cancel the check that the ignored spot
    // click requested nothing would fail.
    queue.cancel(SlotDspWrite);
    EXPECT_FALSE(logic->WidthSpotClicked());
    EXPECT_FALSE(queue.isPending(SlotDspWrite));
    dsp->Switches[4] = 0;
    logic->ReadStatus(usb);
    EXPECT_TRUE(logic->WidthSpotClicked());
    EXPECT_EQ(logic->WriteIndex, SwWidthSpot);
    logic->QroQrpClicked();
    EXPECT_EQ(logic->WriteIndex, SwSpeechComp);
    // The click asks for the opposite of what the DSP last reported, so the expected value is
    // worked out from the model's switch 9.
    EXPECT_EQ(logic->WriteValue, dsp->Switches[9] ? 0 : 1);
}

TEST_F(DspLogic, ColourSetDoublePressSendsOneCommand)
{
    EXPECT_TRUE(logic->SelectColourSet(3));
    EXPECT_FALSE(logic->SelectColourSet(2));
    // The ticks stand in for the queue's owner. The callback acts on the colour slot alone, and
    // the second press must not have left another request behind.
    for (int i = 0; i < UsbQueue::SlotCount; ++i)
        queue.tick(true, [&](int s) {
            if (s == SlotDspColourSet) logic->WriteColourSet(usb);
        });
    EXPECT_EQ(count("$$$DSP_L"), 1);
    EXPECT_EQ(board->written["$$$DSP_L"], (Bytes{3, 0}));
    logic->ReadStatus(usb);
    EXPECT_EQ(logic->ColourSet, 3);
}

TEST_F(DspLogic, ComRouteSendsControlFramesWithAPauseAfterEach)
{
    std::vector<uint8_t> wire;
    // On route 'S' the logic hands its bytes to ComWrite at once and leaves the queue alone.
    logic->Route = 'S';
    logic->ComWrite = [&](const uint8_t* d, size_t n) {
        wire.insert(wire.end(), d, d + n);
        return true;
    };
    logic->ClickBlock = false;
    const int64_t t0 = clock.pausedTotalMs();
    EXPECT_EQ(logic->SwitchClicked(BoxDenoiser, true), DspPanelLogic::Click::Sent);
    logic->InitPopup(10, true);
    logic->ValueEdited(4.0);
    EXPECT_FALSE(logic->ModeClicked());  // no 1000 ms pause off the USB route
    // Three frames go out with 30 ms after each, which makes 90 ms.
    EXPECT_EQ(clock.pausedTotalMs() - t0, 90);
    // The middle two bytes of a frame are index and value: switch 1 on, parameter 31 at 4.0 / 0.5
    // = 8, then mode 1, since no status has been read and the mode started at 0.
    EXPECT_EQ(wire, (std::vector<uint8_t>{0x7E, 1, 1, 0x7E, 0x7E, 0x7E, 31, 8, 0x7E, 0x7E, 0x7E,
                                          2, 1, 0x7E, 0x7E}));
    EXPECT_FALSE(queue.isPending(SlotDspWrite));
}

TEST_F(DspLogic, TelemetryFillsMetersGainAndPowerWithFullScales)
{
    EXPECT_TRUE(logic->ReadFullScale(usb));
    EXPECT_EQ(logic->FullScaleFwd, SimDspModel::FullScaleFwd);
    logic->ReadTelemetry(usb);
    for (int i = 1; i <= 8; ++i) {
        const MeterRow& m = logic->Meters[size_t(i)];
        EXPECT_EQ(m.MIN, m.DB);  // the first block after opening
        EXPECT_EQ(m.MAX, m.DB);
        EXPECT_EQ(m.DIFF, 0);
        EXPECT_EQ(m.NAME, testPointName(i, false));
        EXPECT_GT(m.DB, 0);
    }
    EXPECT_GT(logic->Gain.METER, 0);
    EXPECT_EQ(logic->Power.forward, 0);

    board->transmitting = true;
    logic->ReadTelemetry(usb);
    EXPECT_TRUE(logic->Transmitting);
    EXPECT_EQ(logic->Meters[1].NAME, "Mic input");
    EXPECT_GT(logic->Power.forward, 0);
    // DIFF is the spread between MIN and MAX. The receive block set both, and the higher transmit
    // level lifts MAX alone.
    EXPECT_GT(logic->Meters[1].DIFF, 0);  // transmit levels sit higher in the model

    // A failed read shows the previous block again.
    board->silent = true;
    EXPECT_FALSE(logic->ReadTelemetry(usb));
    EXPECT_TRUE(logic->Transmitting);
    // After a reset the next good block starts MIN and MAX afresh, so the spread is 0 again
    // although the earlier readings differed.
    logic->ResetMaxMin();
    board->silent = false;
    logic->ReadTelemetry(usb);
    EXPECT_EQ(logic->Meters[3].DIFF, 0);

    board->silent = true;
    EXPECT_FALSE(logic->ReadFullScale(usb));
    // A failed read replaces the values read earlier with the fixed pair 140 and 20, unlike
    // telemetry, which keeps its last block.
    EXPECT_EQ(logic->FullScaleFwd, 140);
    EXPECT_EQ(logic->FullScaleRef, 20);
}

TEST_F(DspLogic, BackupCommandsAndTheAd603Table)
{
    dsp->Switches[10] = 2;
    logic->ReadStatus(usb);
    // This changes the working value but not its backup, so restoring must bring back something
    // other than 77.
    dsp->setStored(2, 0, 43, 77);
    logic->InitPopup(21, true);
    EXPECT_TRUE(logic->WriteParamFromBackup(usb));
    EXPECT_EQ(board->written["$$$DSP_B"], (Bytes{43, 2, 1}));
    EXPECT_NE(dsp->stored(2, 0, 43), 77);
    dsp->setStored(2, 0, 43, 77);
    // Now 77 is the backup as well. Overwriting the working value with 1 and restoring must return
    // 77, which shows that the copy reached the backup store.
    EXPECT_TRUE(logic->CopyToBackup(usb));
    dsp->setStored(2, 0, 43, 1);
    logic->WriteParamFromBackup(usb);
    EXPECT_EQ(dsp->stored(2, 0, 43), 77);

    std::array<uint8_t, Ad603Entries> table{};
    // Consecutive values differ from one another, so a shifted or swapped entry would show in the
    // comparison.
    for (int i = 0; i < Ad603Entries; ++i) table[size_t(i)] = uint8_t(i + 1);
    const int64_t t0 = clock.nowMs();
    EXPECT_TRUE(SendAd603Table(usb, table));
    EXPECT_GE(clock.nowMs() - t0, 1000);
    EXPECT_TRUE(dsp->Ad603Stored);
    EXPECT_EQ(dsp->Ad603Received, table);

    bus.unplug("QLT00001");
    // The flag is still true from the first transfer. It is cleared so that a failed second one
    // cannot pass on the old result.
    dsp->Ad603Stored = false;
    EXPECT_FALSE(SendAd603Table(usb, table));
    EXPECT_FALSE(dsp->Ad603Stored);
}

/*
 * Keeps the panel's state and moves it between the controller and the grids. A status read passes
 * through takeStatusRead, which copies the fields, rebuilds the rows when needed, then updates
 * switches and values. User actions go the other way through RequestWrite, either at once as a
 * serial frame when Route is 'S' or as a queued USB slot. The free functions do the USB exchanges
 * without touching the panel object, so an exchange can run apart from the methods that apply its
 * result.
 */
#include "dsppanel/dsp_panel_logic.h"

#include <algorithm>

#include "common/runtime.h"
#include "core/params.h"
#include "link/exchange.h"
#include "link/usb_queue.h"
#include "link/usb_session.h"

namespace tarvik {

// Indexed by box, so the order of this table must follow the SwitchBox enumeration.
uint8_t switchIndexOf(SwitchBox box)
{
    static constexpr uint8_t idx[BoxCount] = {SwDenoiser, SwNoiseBlank, SwAutoNotch,
                                              SwManualNotch, SwVoxQsk, SwSpeechComp};
    return idx[box];
}

DspPanelLogic::DspPanelLogic(const TParams* params) : Params(params) { InitPanel(); }

// ParamColumn is zeroed before BuildRows, which makes the rows show user numbers until a status
// tells the mode. ClickBlock starts set, so switch clicks are ignored until it is cleared. With no
// Params the AD603 table keeps its present contents.
void DspPanelLogic::InitPanel()
{
    LastValue.fill(Sentinel);
    LastEncoder.fill(Sentinel);
    SetValues.fill(0);
    Tracker = DspRebuildTracker{};
    ParamColumn = 0;
    EditHold = false;
    EditHoldCount = 0;
    ClickBlock = true;
    PendingFlag.fill(false);
    if (Params) Ad603Table = Params->Ad603Table;
    BuildRows();
    BuildMeterRows();
    BuildGainRow();
    ResetMaxMin();
}

// Tells whether the rows must be built anew, and remembers what it saw, so asking twice about one
// status gives a different answer. A mode or colour set change answers at once and leaves
// LastEncoders alone; encoders are compared on the next status.
bool DspRebuildTracker::rebuildFor(const DspStatus& s)
{
    const int mode = s.mode(), colourSet = s.colourSet();
    if (mode != LastMode || colourSet != LastColourSet) {
        LastMode = mode;
        LastColourSet = colourSet;
        return true;
    }
    std::array<uint8_t, 10> encoders{};
    for (int k = 1; k <= 10; ++k) encoders[size_t(k - 1)] = s.encoder(k);
    const bool changed = encoders != LastEncoders;
    LastEncoders = encoders;
    return changed;
}

// The fields are taken first because the tracker reads Status.
bool DspPanelLogic::takeStatus(const uint8_t* block)
{
    takeFields(block);
    return Tracker.rebuildFor(Status);
}

void DspPanelLogic::takeFields(const uint8_t* block)
{
    std::copy(block, block + DspStatusSize, Status.b.begin());
    StatusSeen = true;
    Mode = Status.mode();
    FilterWidth = Status.filterWidth();
    QroQrp = Status.qroQrp();
    ColourSet = Status.colourSet();
    for (int k = 1; k <= 10; ++k) Encoders[size_t(k - 1)] = Status.encoder(k);
    MetersBlue = Status.metersBlue();
    // Modes 0 and 1 use the SSB numbers, higher modes the CW numbers. The rows follow only at the
    // next BuildRows; the tracker asks for one whenever the mode changes.
    ParamColumn = Mode < 2 ? 1 : 2;
}

// Returns 1 to 10, or 0 when no encoder carries the number. If two carry it, the lower one is
// reported.
int DspPanelLogic::EncoderOf(int userNo) const
{
    for (int k = 1; k <= 10; ++k)
        if (Encoders[size_t(k - 1)] == userNo) return k;
    return 0;
}

// Makes fresh rows for the current ParamColumn. Without Params a row gets multiplier 100 and the
// range 0 to 255, so raw bytes are shown.
void DspPanelLogic::BuildRows()
{
    for (int r = 1; r <= DspRowCount; ++r) {
        const DspRow& d = DspRowTable[size_t(r - 1)];
        DspGridRow row;
        row.ID = r;
        row.USERNO = d.userNo;
        row.XPARAM = d.xparam;
        row.PARAMNO = paramNoOf(d, ParamColumn);
        if (Params) {
            const size_t n = size_t(row.PARAMNO) % 100;
            row.PARAMNAME = Params->ParamNames[n].substr(0, 26);
            row.MULTIPLIER = Params->Multiplier[n];
            row.MIN = Params->MinValue[n];
            row.MAX = Params->MaxValue[n];
        } else {
            row.MULTIPLIER = 100;
            row.MIN = 0;
            row.MAX = 255;
        }
        // Values and encoders are blanked here while LastValue and LastEncoder keep theirs. A
        // rebuild therefore needs ForceRefresh, or unchanged parameters would stay at 0.
        row.VALUE = 0;
        row.ENCODER = 0;
        Rows[size_t(r)] = row;
    }
}

// Returns the rows to repaint. The value is looked up by parameter number but the encoder by user
// number: in SSB, row 34 reads parameter 62 and searches the encoders for 61.
std::vector<int> DspPanelLogic::RefreshValues()
{
    std::vector<int> changed;
    for (int r = 1; r <= DspRowCount; ++r) {
        DspGridRow& row = Rows[size_t(r)];
        const int value = Status.param(row.PARAMNO);
        const int enc = EncoderOf(row.USERNO);
        if (value != LastValue[size_t(r)] || enc != LastEncoder[size_t(r)] || ForceRefresh) {
            row.VALUE = value;
            row.ENCODER = enc;
            changed.push_back(r);
        }
        LastValue[size_t(r)] = value;
        LastEncoder[size_t(r)] = enc;
    }
    return changed;
}

// Remembers the parameter and multiplier for ValueEdited, Set254 and WriteParamFromBackup, so it
// must run before them. Row r counts from 1.
ValueEditorSetup DspPanelLogic::InitPopup(int r, bool lockXparams)
{
    const DspGridRow& row = Rows[size_t(r)];
    EditMultiplier = effectiveMultiplier(row.MULTIPLIER);
    EditParamNo = uint8_t(row.PARAMNO);
    return editorSetup(row.MULTIPLIER, row.MIN, row.MAX, row.VALUE, row.PARAMNO, lockXparams);
}

// With multiplier 50 an edit to 3.5 stores and sends 7. SetValues is updated at once, without
// waiting for the controller.
void DspPanelLogic::ValueEdited(double shown)
{
    const uint8_t raw = rawFromEdit(shown, EditMultiplier);
    SetValues[EditParamNo % 101] = raw;
    RequestWrite(EditParamNo, raw);
}

// Writes the raw byte 254 directly, bypassing the multiplier and the row's limits.
void DspPanelLogic::Set254()
{
    SetValues[EditParamNo % 101] = 254;
    RequestWrite(EditParamNo, 254);
}

void DspPanelLogic::SendControlFrame(uint8_t index, uint8_t value)
{
    const DspControlFrame f = makeControlFrame(index, value);
    if (ComWrite) ComWrite(f.data(), f.size());
    // Spaces successive frames by 30 ms; the caller is held up for that time even when no ComWrite
    // is set.
    appClock().pause(30);
}

void DspPanelLogic::RequestWrite(uint8_t index, uint8_t value)
{
    if (Route == 'S') {
        SendControlFrame(index, value);
        return;
    }
    // One pair is kept for the slot, not a list: a second write requested before WriteParam has
    // run replaces the first.
    WriteIndex = index;
    WriteValue = value;
    requestSlot(SlotDspWrite);
}

// The Request callback takes precedence over the queue; with neither set the request is dropped
// without a sign.
void DspPanelLogic::requestSlot(int slot)
{
    if (Request)
        Request(slot);
    else if (Queue)
        Queue->request(slot);
}

void DspPanelLogic::cancelSlot(int slot)
{
    if (Cancel)
        Cancel(slot);
    else if (Queue)
        Queue->cancel(slot);
}

void DspPanelLogic::ShowSwitches()
{
    auto follow = [this](SwitchBox box) {
        const bool on = Status.switchOn(switchIndexOf(box));
        // A clicked box keeps the user's choice until a status agrees with it. Otherwise a status
        // read before the write took effect would flip the box back.
        if (PendingFlag[box]) {
            if (on == Checked[box]) PendingFlag[box] = false;
        } else {
            Checked[box] = on;
        }
    };
    for (SwitchBox b : {BoxDenoiser, BoxNoiseBlank, BoxAutoNotch, BoxManualNotch, BoxVoxQsk})
        follow(b);
    // Byte 9 also carries the QRO/QRP state, so the speech box does not follow it in CW.
    if (!isCw()) follow(BoxSpeechComp);
}

DspPanelLogic::Click DspPanelLogic::SwitchClicked(SwitchBox box, bool checked)
{
    if (PendingFlag[box] || ClickBlock) return Click::Ignored;
    PendingFlag[box] = true;
    Checked[box] = checked;
    const uint8_t value = checked ? 1 : 0;
    if (Route == 'S') {
        SendControlFrame(switchIndexOf(box), value);
        return Click::Sent;
    }
    // WriteIndex and WriteValue still belong to the write that is waiting; returning here keeps
    // them from being overwritten.
    if (Queue && Queue->isPending(SlotDspWrite)) return Click::NotSent;
    cancelSlot(SlotDspStatus);
    WriteIndex = switchIndexOf(box);
    WriteValue = value;
    requestSlot(SlotDspWrite);
    return Click::Sent;
}

// True when the click was on the denoiser or auto notch and both are now off.
bool DspPanelLogic::spotBlockDue(SwitchBox box) const
{
    return (box == BoxDenoiser || box == BoxAutoNotch) && !Checked[BoxDenoiser] &&
           !Checked[BoxAutoNotch];
}

bool DspPanelLogic::ModeClicked()
{
    // Cycles 0, 1, 2, 3 and back to 0.
    Mode = Mode >= 3 ? 0 : uint8_t(Mode + 1);
    ShowSwitches();
    RequestWrite(SwMode, Mode);
    // True on the USB route, where the write has only been requested; on the serial route the
    // frame has already gone out.
    return Route != 'S';
}

void DspPanelLogic::QroQrpClicked()
{
    QroQrp = QroQrp == 0 ? 1 : 0;
    ShowSwitches();
    // Shares write index 9 with the speech compressor.
    RequestWrite(SwSpeechComp, QroQrp);
}

bool DspPanelLogic::WidthSpotClicked()
{
    // Refused in CW while the auto notch is on; nothing is changed or sent.
    if (isCw() && Checked[BoxAutoNotch]) return false;
    FilterWidth = FilterWidth == 0 ? 1 : 0;
    RequestWrite(SwWidthSpot, FilterWidth);
    return true;
}

bool DspPanelLogic::SelectColourSet(uint8_t n)
{
    // A colour set still waiting keeps its number, as RequestedColourSet holds just one.
    if (Queue && Queue->isPending(SlotDspColourSet)) return false;
    cancelSlot(SlotDspStatus);
    RequestedColourSet = n;
    requestSlot(SlotDspColourSet);
    return true;
}

// ---- Telemetry ----

void DspPanelLogic::BuildMeterRows()
{
    // Names start in their receive form; ShowTelemetry replaces them once it knows the direction.
    for (int i = 1; i <= 8; ++i) {
        MeterRow m;
        m.ID = i;
        m.NAME = testPointName(i, false);
        Meters[size_t(i)] = m;
    }
}

void DspPanelLogic::BuildGainRow() { Gain = GainRow{}; }

// Starts each limit at the opposite end so the first reading sets both: a level of 35 gives
// minimum 35, maximum 35 and difference 0.
void DspPanelLogic::ResetMaxMin()
{
    MeterMax.fill(0);
    MeterMin.fill(90);
}

// Works on whatever Telemetry holds, so the block must be stored first. Levels of 35 and then 52
// on one test point leave minimum 35, maximum 52 and difference 17.
void DspPanelLogic::ShowTelemetry()
{
    Transmitting = Telemetry.transmitting();
    for (int i = 1; i <= 8; ++i) {
        const uint16_t v = Telemetry.testPoint(i);
        const uint8_t d = levelDb(v);
        if (MeterMax[size_t(i)] < d) MeterMax[size_t(i)] = d;
        if (MeterMin[size_t(i)] > d) MeterMin[size_t(i)] = d;
        MeterRow& m = Meters[size_t(i)];
        m.NAME = testPointName(i, Transmitting);
        m.HEX = hexText(v);
        m.PERCENT = percentText(v);
        m.DB = d;
        m.METER = d;
        m.MIN = MeterMin[size_t(i)];
        m.MAX = MeterMax[size_t(i)];
        m.DIFF = int(MeterMax[size_t(i)]) - int(MeterMin[size_t(i)]);
        m.DBPEAK = d;
    }
    GainInfo = computeGain(Telemetry, Ad603Table);
    // While transmitting, the gain row keeps its last receive values; GainInfo is still
    // recomputed.
    if (!Transmitting) {
        Gain.METER = GainInfo.total;
        Gain.GAIN = GainInfo.ad603;
        Gain.ADCDB = GainInfo.adc;
        Gain.AGCDB = GainInfo.agc;
    }
    Power = powerBars(Telemetry, FullScaleFwd, FullScaleRef);
}

// Each value is two bytes, low byte first: 0x2C, 0x01 is 300. When ok is false b is not read and
// the fixed defaults apply.
void DspPanelLogic::setFullScale(bool ok, const uint8_t* b)
{
    if (ok) {
        FullScaleFwd = uint16_t(b[0] | (b[1] << 8));
        FullScaleRef = uint16_t(b[2] | (b[3] << 8));
    } else {
        FullScaleFwd = 140;
        FullScaleRef = 20;
    }
}

// ---- Exchanges ----

DspStatusRead readDspStatus(TUsb& usb, DspRebuildTracker& tracker)
{
    DspStatusRead r;
    // A failed read returns before the tracker is asked, so a mode change is not used up and still
    // triggers a rebuild on the next good status.
    if (!readExchange(usb, "$$$DSP_A", 50, r.status.data(), DspStatusSize)) return r;
    r.ok = true;
    DspStatus s;
    std::copy(r.status.begin(), r.status.end(), s.b.begin());
    r.rebuild = tracker.rebuildFor(s);
    // The set values are fetched only for a rebuild. If this second read fails, ok stays true and
    // setValuesOk tells the caller to keep the old ones.
    if (r.rebuild)
        r.setValuesOk = readExchange(usb, "$$$DSP_G", 50, r.setValues.data(), DspSetValuesSize);
    return r;
}

DspTelemetryRead readDspTelemetry(TUsb& usb)
{
    DspTelemetryRead r;
    r.ok = readExchange(usb, "$$$DSP_T", 50, r.block.b.data(), DspTelemetrySize);
    return r;
}

DspFullScaleRead readDspFullScale(TUsb& usb)
{
    DspFullScaleRead r;
    r.ok = readExchange(usb, "$$$SWR_F", 50, r.bytes.data(), 4);
    return r;
}

bool writeDspParam(TUsb& usb, uint8_t index, uint8_t value)
{
    const uint8_t b[2] = {index, value};
    // Drops bytes left from an earlier exchange. The data block follows only if the command was
    // accepted by SendCommand.
    usb.device().PurgeRx();
    return usb.SendCommand("$$$DSP_Q") && usb.WriteBlock(b, 2);
}

// Sends the parameter number with colour set and mode but no value.
bool writeDspParamFromBackup(TUsb& usb, uint8_t paramNo, uint8_t colourSet, uint8_t mode)
{
    const uint8_t b[3] = {paramNo, colourSet, mode};
    usb.device().PurgeRx();
    return usb.SendCommand("$$$DSP_B") && usb.WriteBlock(b, 3);
}

bool copyDspToBackup(TUsb& usb) { return commandExchange(usb, "$$$DSP_W"); }

bool writeDspColourSet(TUsb& usb, uint8_t colourSet)
{
    const uint8_t b[2] = {colourSet, 0};
    usb.device().PurgeRx();
    return usb.SendCommand("$$$DSP_L") && usb.WriteBlock(b, 2);
}

// The order counts: takeFields sets ParamColumn, BuildRows uses it, and RefreshValues then fills
// the new rows. A failed read leaves the panel as it was.
DspPanelLogic::StatusResult DspPanelLogic::takeStatusRead(const DspStatusRead& r)
{
    StatusResult res;
    if (!r.ok) return res;
    res.ok = true;
    takeFields(r.status.data());
    if (r.rebuild) {
        if (r.setValuesOk) storeSetValues(SetValues, r.setValues.data());
        BuildRows();
        ForceRefresh = true;
        res.rebuilt = true;
    } else {
        ForceRefresh = false;
    }
    ShowSwitches();
    res.changedRows = RefreshValues();
    return res;
}

// After a failed read the previous block is shown again.
void DspPanelLogic::takeTelemetryRead(const DspTelemetryRead& r)
{
    if (r.ok) Telemetry = r.block;
    ShowTelemetry();
}

// Reads and applies in one call, blocking until the exchange ends.
DspPanelLogic::StatusResult DspPanelLogic::ReadStatus(TUsb& usb)
{
    return takeStatusRead(readDspStatus(usb, Tracker));
}

bool DspPanelLogic::WriteParam(TUsb& usb) { return writeDspParam(usb, WriteIndex, WriteValue); }

// Acts on the parameter last opened with InitPopup and on the colour set and mode currently held.
bool DspPanelLogic::WriteParamFromBackup(TUsb& usb)
{
    return writeDspParamFromBackup(usb, EditParamNo, ColourSet, Mode);
}

bool DspPanelLogic::CopyToBackup(TUsb& usb) { return copyDspToBackup(usb); }

bool DspPanelLogic::WriteColourSet(TUsb& usb) { return writeDspColourSet(usb, RequestedColourSet); }

bool DspPanelLogic::ReadTelemetry(TUsb& usb)
{
    const DspTelemetryRead r = readDspTelemetry(usb);
    takeTelemetryRead(r);
    return r.ok;
}

// The serial counterpart of ReadTelemetry: bytes come from the callback, and the display values
// are recomputed only when a whole frame was found.
bool DspPanelLogic::ReadTelemetryFrame(const std::function<int()>& readByte,
                                       FrameSearchLimits limits)
{
    if (!readTelemetryFrame(readByte, [] { return appClock().nowMs(); }, Telemetry.b.data(),
                            limits))
        return false;
    ShowTelemetry();
    return true;
}

bool DspPanelLogic::ReadFullScale(TUsb& usb)
{
    const DspFullScaleRead r = readDspFullScale(usb);
    setFullScale(r.ok, r.bytes.data());
    return r.ok;
}

bool SendAd603Table(TUsb& usb, const std::array<uint8_t, Ad603Entries>& table)
{
    // Waits one second before the purge, so bytes that arrive during the wait are discarded as
    // well. This blocks the calling thread.
    appClock().pause(1000);
    usb.device().PurgeRx();
    if (!usb.SendCommand("$$$DSP_V")) return false;
    return usb.WriteBlock(table.data(), Ad603Entries);
}

}  // namespace tarvik

#pragma once
// Everything the DSP control window knows and decides, without widgets: the three
// grid tables, the status poll's rebuild and refresh rules, the switch boxes with
// their pending flags, the write requests of both routes, the meter and gain rows
// and the exchanges with the controller. The window only mirrors this state into its
// controls; tarvik-cli runs the same exchanges.
//
// The exchanges are plain functions over the session (readDspStatus, writeDspParam,
// ...) that take what they send as arguments and return what they read: the window
// runs them on the link's thread and hands their results to the logic on the
// user-interface thread (takeStatusRead, takeTelemetryRead, setFullScale);
// tarvik-cli and the logic's own tests run them in place (ReadStatus, WriteParam, ...).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dsppanel/dsp_blocks.h"
#include "dsppanel/dsp_telemetry.h"
#include "link/request_slots.h"

namespace tarvik {

class TParams;
class TUsb;
class UsbQueue;

// Slots of the panel.
enum DspSlot : int {
    SlotDspStatus = Slots::DspStatus,
    SlotDspSetValues = Slots::DspSetValues,
    SlotDspFullScale = Slots::DspFullScale,
    SlotDspBackup = Slots::DspBackup,
    SlotDspCopyBackup = Slots::DspCopyBackup,
    SlotDspTelemetry = Slots::DspTelemetry,
    SlotAd603 = Slots::Ad603Load,
    SlotDspColourSet = Slots::DspColourSet,
    SlotDspWrite = Slots::DspWrite,
};

struct DspGridRow {
    int ID = 0;
    int USERNO = 0;
    std::string PARAMNAME;
    int XPARAM = 0;
    int VALUE = 0;
    int MULTIPLIER = 100;
    int MAX = 0;
    int MIN = 0;
    int ENCODER = 0;
    int PARAMNO = 0;
    std::string DISPLAYVALUE() const { return displayValue(MULTIPLIER, VALUE); }
};

struct MeterRow {
    int ID = 0;
    std::string NAME;
    std::string HEX = "0000";
    int DB = 0;
    std::string PERCENT = "0.00";
    int METER = 0;
    int MIN = 0;
    int MAX = 0;
    int DIFF = 0;
    int DBPEAK = 0;
};

struct GainRow {
    int ID = 0;
    int METER = 0;
    int GAIN = 0;
    int ADCDB = 0;
    int AGCDB = 0;
};

// The six switch boxes in the order of their pending flags.
enum SwitchBox : int {
    BoxDenoiser,
    BoxNoiseBlank,
    BoxAutoNotch,
    BoxManualNotch,
    BoxVoxQsk,
    BoxSpeechComp,
    BoxCount
};
uint8_t switchIndexOf(SwitchBox box);

// What decides whether a status read is followed by the set values: the mode, colour
// set and encoders the rows were last built for. Lives where the status is read (the
// link's thread for the window).
struct DspRebuildTracker {
    int LastMode = 99;
    int LastColourSet = 0;
    std::array<uint8_t, 10> LastEncoders{};
    // True when the rows must be rebuilt for this status. The tests stop at the first
    // change that holds, so an encoder change that comes with a mode or colour-set
    // change is seen one poll later.
    bool rebuildFor(const DspStatus& s);
};

// One status exchange: "$$$DSP_A" and, when the rows must be rebuilt, "$$$DSP_G".
struct DspStatusRead {
    bool ok = false;
    std::array<uint8_t, DspStatusSize> status{};
    bool rebuild = false;
    bool setValuesOk = false;
    std::array<uint8_t, DspSetValuesSize> setValues{};
};
DspStatusRead readDspStatus(TUsb& usb, DspRebuildTracker& tracker);
// "$$$DSP_T": the 24 telemetry bytes (ok false: none came).
struct DspTelemetryRead {
    bool ok = false;
    DspTelemetryBlock block;
};
DspTelemetryRead readDspTelemetry(TUsb& usb);
// "$$$SWR_F": the two full scales.
struct DspFullScaleRead {
    bool ok = false;
    std::array<uint8_t, 4> bytes{};
};
DspFullScaleRead readDspFullScale(TUsb& usb);
bool writeDspParam(TUsb& usb, uint8_t index, uint8_t value);                       // "$$$DSP_Q"
bool writeDspParamFromBackup(TUsb& usb, uint8_t paramNo, uint8_t colourSet, uint8_t mode);  // "$$$DSP_B"
bool copyDspToBackup(TUsb& usb);                                                   // "$$$DSP_W"
bool writeDspColourSet(TUsb& usb, uint8_t colourSet);                              // "$$$DSP_L"

class DspPanelLogic {
public:
    static constexpr int Sentinel = -1;  // no byte takes it: the first status fills every row

    explicit DspPanelLogic(const TParams* params = nullptr);

    // ---- Parameter grids ----
    void InitPanel();
    // Takes the panel's fields from a status block; true when the rows must be rebuilt
    // (by the logic's own tracker).
    bool takeStatus(const uint8_t* block);
    void BuildRows();
    // Rows (1..55) whose value or encoder changed (all of them after a rebuild).
    std::vector<int> RefreshValues();
    int EncoderOf(int userNo) const;
    const DspGridRow& row(int r) const { return Rows[size_t(r)]; }
    bool setValueIs254(int r) const { return SetValues[size_t(Rows[size_t(r)].PARAMNO) % 101] == 254; }

    // Value editor of row r; remembers the row's parameter and multiplier.
    ValueEditorSetup InitPopup(int r, bool lockXparams);
    // A change of the editor: stores the raw value and requests its write.
    void ValueEdited(double shown);
    // The 254 item: the yellow or red parameter follows the green set.
    void Set254();

    // ---- Writes ----
    char Route = 'U';
    // The queue the panel's slots are marked on (whether one is pending).
    UsbQueue* Queue = nullptr;
    // How a slot is asked for and withdrawn: the window asks its link, with what the
    // logic holds at that moment (WriteIndex and WriteValue for 42, RequestedColourSet
    // for 41). Unset, the slot is only marked on Queue.
    std::function<void(int slot)> Request;
    std::function<void(int slot)> Cancel;
    // The serial route's writer; a control frame is followed by a 30 ms pause.
    std::function<bool(const uint8_t*, size_t)> ComWrite;
    void SendControlFrame(uint8_t index, uint8_t value);
    void RequestWrite(uint8_t index, uint8_t value);

    // ---- Switches, mode, filter, colour sets ----
    std::array<bool, BoxCount> Checked{};
    std::array<bool, BoxCount> PendingFlag{};
    bool ClickBlock = true;
    void ShowSwitches();
    enum class Click { Ignored, Sent, NotSent };
    Click SwitchClicked(SwitchBox box, bool checked);
    bool ModeClicked();       // true when a pause must follow (USB route)
    void QroQrpClicked();
    // false when ignored (CW with auto notch on).
    bool WidthSpotClicked();
    bool SelectColourSet(uint8_t n);
    bool isCw() const { return Mode > 1; }
    // Filter button disabled after NR + TK and auto notch both went off.
    bool spotBlockDue(SwitchBox box) const;

    // ---- Telemetry ----
    void BuildMeterRows();
    void BuildGainRow();
    void ResetMaxMin();
    // Decodes Telemetry into the meter rows, the gain row and the power bars.
    void ShowTelemetry();
    void setFullScale(bool ok, const uint8_t* four);

    // ---- Exchanges ----
    struct StatusResult {
        bool ok = false;
        bool rebuilt = false;
        std::vector<int> changedRows;
    };
    // A status exchange's result into the rows, switches and set values.
    StatusResult takeStatusRead(const DspStatusRead& r);
    // A telemetry exchange's result: a failed read leaves the previous block, which is
    // shown again.
    void takeTelemetryRead(const DspTelemetryRead& r);
    // In place, with the logic's own tracker (tarvik-cli, tests).
    StatusResult ReadStatus(TUsb& usb);
    bool WriteParam(TUsb& usb);
    bool WriteParamFromBackup(TUsb& usb);
    bool CopyToBackup(TUsb& usb);
    bool WriteColourSet(TUsb& usb);
    // USB route; a failed read leaves the previous block, which is shown again.
    bool ReadTelemetry(TUsb& usb);
    // Serial route: the frame's 24 bytes; false when no frame came.
    bool ReadTelemetryFrame(const std::function<int()>& readByte, FrameSearchLimits limits = {});
    bool ReadFullScale(TUsb& usb);

    // ---- State ----
    const TParams* Params;
    std::array<DspGridRow, DspRowCount + 1> Rows{};  // [1..55]
    DspSetValues SetValues{};
    DspStatus Status;
    uint8_t Mode = 0, FilterWidth = 0, QroQrp = 0, ColourSet = 0;
    std::array<uint8_t, 10> Encoders{};
    int ParamColumn = 0;
    DspRebuildTracker Tracker;
    std::array<int, DspRowCount + 1> LastValue{}, LastEncoder{};
    bool ForceRefresh = false;
    bool MetersBlue = false;
    uint8_t EditParamNo = 0;
    double EditMultiplier = 100;
    uint8_t WriteIndex = 0, WriteValue = 0;
    uint8_t RequestedColourSet = 0;
    bool EditHold = false;
    int EditHoldCount = 0;
    bool StatusSeen = false;

    DspTelemetryBlock Telemetry;
    bool Transmitting = false;
    std::array<MeterRow, 9> Meters{};  // [1..8]
    std::array<uint8_t, 9> MeterMax{}, MeterMin{};
    GainRow Gain;
    GainFigures GainInfo;
    PowerBars Power;
    uint16_t FullScaleFwd = 0, FullScaleRef = 0;
    std::array<uint8_t, Ad603Entries> Ad603Table{};

private:
    void requestSlot(int slot);
    void cancelSlot(int slot);
    // The fields of a status block (no rebuild decision).
    void takeFields(const uint8_t* block);
};

// The curve window's exchange: one second, "$$$DSP_V", the 42 table bytes.
bool SendAd603Table(TUsb& usb, const std::array<uint8_t, Ad603Entries>& table);

}  // namespace tarvik

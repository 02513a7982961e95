/*
 * Gives each kind of request a fixed number and describes it in a constant table indexed by that
 * number. The enumerators, the row order and Count depend on each other: info() goes straight to a
 * position without searching or comparing, so a row in the wrong place would describe the wrong
 * slot. All of it is compile-time data with no state that changes while the program runs.
 */
#pragma once
// The one table of the 52 request slots: which slot belongs to whom, the command its
// exchange opens with, and what it is for. Every window and server names its slots
// from here (never by a bare number); tests/link/request_slots_test.cpp checks that no
// two owners share a slot and that every slot in use is listed.
#include <array>
#include <string_view>

namespace tarvik {
namespace Slots {

// A plain enum over int, so the names convert by themselves to the int that info() takes and to
// the array size. A new slot needs its number, a higher Count and a row at the same position in
// Table.
enum : int {
    StatusPoll = 0,
    RtcSendTime = 1,
    RtcReadTime = 2,
    RtcSendFout = 3,
    // The slots whose purpose says "read back" cover sending and reading in one exchange; the
    // matching read slot, here RtcReadFout, only reads.
    RtcReadFout = 4,
    RtcSendAtr = 5,
    RtcReadAtr = 6,
    RtcSendAging = 7,
    RtcReadAging = 8,
    RtcSendOffset = 9,
    RtcReadOffset = 10,
    // Opens with the same command as HardwareRead, so the command text alone does not identify a
    // slot.
    RtcReadKind = 11,
    YantReadAddress = 12,
    YantWriteAddress = 13,
    SigRowRead = 14,
    SigRowWrite = 15,
    DdsStatus = 16,
    DdsMox = 17,
    DdsFrequency = 18,
    DdsCommand = 19,
    EememSave = 20,
    EememLoad = 21,
    HardwareRead = 22,
    HardwareWrite = 23,
    // The command's prefix does not tell the owner: this slot sends a CFG command but belongs to
    // the transceiver panel. Nor are an owner's numbers contiguous, as CalAdc sits between this
    // window's offsets.
    DdsClock = 24,
    DdsUsbOffset = 25,
    DdsLsbOffset = 26,
    CalAdc = 27,
    DdsCwOffset = 28,
    CatServer = 29,
    DspStatus = 30,
    DspSetValues = 31,
    // Both panels ask for the full scales with the same command, each through a slot of its own,
    // so neither takes the other's place.
    DspFullScale = 32,
    DdsFullScale = 33,
    DdsPower = 34,
    DspBackup = 35,
    DspCopyBackup = 36,
    // One slot serves two commands; the table's command field holds only the first, and the
    // purpose names both.
    DebugMonitor = 37,
    CalSend = 38,
    DspTelemetry = 39,
    Ad603Load = 40,
    DspColourSet = 41,
    DspWrite = 42,
    // The loader's four slots are this one, LoadCode, LoadParams and UploadParams. Numbers 45 to
    // 49 between them belong to another owner, so a range test from 43 to 51 would be wrong.
    LoadCodeAndParams = 43,
    LoadCode = 44,
    PortsWrite = 45,
    PortsRead = 46,
    I2cDacSend = 47,
    I2cDacRead = 48,
    FlashProgram = 49,
    LoadParams = 50,
    UploadParams = 51,
    // One past the last slot, 51. It sizes Table and is not a valid argument for info(), which
    // does no range check.
    Count = 52,
};

// The views do not own their text. The rows below point at string literals, which live as long as
// the program; a row built from a temporary string would dangle.
struct SlotInfo {
    // Repeats the row's own position, which lets a check compare the two: Table[17].slot is 17.
    int slot;
    std::string_view owner;    // the folder whose window or server requests it
    // Empty for the loader's slots, so code that uses this text must cope with an empty view.
    std::string_view command;  // the command its exchange opens with ("" for none)
    std::string_view purpose;
};

// Rows stand in number order. One row too many fails to compile, but one too few does not: the
// array's tail is then filled with slot 0 and empty texts, and a row left out in the middle also
// shifts those after it.
inline constexpr std::array<SlotInfo, Count> Table{{
    {StatusPoll, "app", "$$$CFG_Z", "status poll: the controller's presence, the version once per connection"},
    {RtcSendTime, "config", "$$$RTC_S", "real-time clock: send date and time"},
    {RtcReadTime, "config", "$$$RTC_R", "real-time clock: read date and time"},
    {RtcSendFout, "config", "$$$RTC_X", "real-time clock: send the output frequency, read back"},
    {RtcReadFout, "config", "$$$RTC_Y", "real-time clock: read the output frequency"},
    {RtcSendAtr, "config", "$$$RTC_C", "real-time clock: send ATR, read back"},
    {RtcReadAtr, "config", "$$$RTC_D", "real-time clock: read ATR"},
    {RtcSendAging, "config", "$$$RTC_E", "real-time clock: send the aging register, read back"},
    {RtcReadAging, "config", "$$$RTC_F", "real-time clock: read the aging register"},
    {RtcSendOffset, "config", "$$$RTC_A", "real-time clock: send the offset, read back"},
    {RtcReadOffset, "config", "$$$RTC_B", "real-time clock: read the offset"},
    {RtcReadKind, "config", "$$$CFG_R", "real-time clock: the hardware block, for the chip's kind"},
    {YantReadAddress, "config", "$$$CFG_P", "display adapter: read its I2C address"},
    {YantWriteAddress, "config", "$$$CFG_Q", "display adapter: save its I2C address"},
    {SigRowRead, "config", "$$$CFG_M", "display adapter: read the user signature row"},
    {SigRowWrite, "config", "$$$CFG_N", "display adapter: save one signature row byte"},
    {DdsStatus, "trxpanel", "$$$DDS_S", "transceiver panel: status of both VFOs"},
    {DdsMox, "trxpanel", "$$$DDS_S", "transceiver panel: MOX (status, then $$$CTL_R or $$$CTL_T)"},
    {DdsFrequency, "trxpanel", "$$$DDS_F", "transceiver panel: tune a VFO"},
    {DdsCommand, "trxpanel", "$$$DDS_B", "transceiver panel: a button's command, then the status"},
    {EememSave, "config", "$$$CFG_S", "EEMEM window: controller to file"},
    {EememLoad, "config", "$$$CFG_I", "EEMEM window: file to controller"},
    {HardwareRead, "config", "$$$CFG_R", "hardware settings: read the block"},
    {HardwareWrite, "config", "$$$CFG_W", "hardware settings: save the block"},
    {DdsClock, "trxpanel", "$$$CFG_D", "DDS clock window: send the DDS clock"},
    {DdsUsbOffset, "trxpanel", "$$$CFG_U", "DDS clock window: send the USB offset"},
    {DdsLsbOffset, "trxpanel", "$$$CFG_L", "DDS clock window: send the LSB offset"},
    {CalAdc, "calib", "$$$SWR_A", "calibration reader: the ADC every 200 ms"},
    {DdsCwOffset, "trxpanel", "$$$CFG_C", "DDS clock window: send the CW offset"},
    {CatServer, "cat", "$$$DDS_S", "CAT server: a client's call to the transceiver"},
    {DspStatus, "dsppanel", "$$$DSP_A", "DSP panel: status, and the set values when they changed"},
    {DspSetValues, "dsppanel", "$$$DSP_G", "DSP panel: the set values"},
    {DspFullScale, "dsppanel", "$$$SWR_F", "DSP panel: meter full scales"},
    {DdsFullScale, "trxpanel", "$$$SWR_F", "transceiver panel: meter full scales"},
    {DdsPower, "trxpanel", "$$$SWR_S", "transceiver panel: power and SWR"},
    {DspBackup, "dsppanel", "$$$DSP_B", "DSP panel: set a parameter to its backup value"},
    {DspCopyBackup, "dsppanel", "$$$DSP_W", "DSP panel: copy the parameters to the backup"},
    {DebugMonitor, "debug", "$$$DBG_V", "debug monitor: variables and ports ($$$DBG_V, $$$DBG_P)"},
    {CalSend, "calib", "$$$SWR_C", "calibration window: send to Vale"},
    {DspTelemetry, "dsppanel", "$$$DSP_T", "DSP panel: telemetry"},
    {Ad603Load, "dsppanel", "$$$DSP_V", "AD603 curve window: load"},
    {DspColourSet, "dsppanel", "$$$DSP_L", "DSP panel: green, yellow or red preset"},
    {DspWrite, "dsppanel", "$$$DSP_Q", "DSP panel: one parameter or switch"},
    {LoadCodeAndParams, "dspload", "", "loader: DSP code and parameters to Quelta"},
    {LoadCode, "dspload", "", "loader: DSP code to Quelta"},
    {PortsWrite, "config", "$$$DIA_W", "port diagnostic: write"},
    {PortsRead, "config", "$$$DIA_R", "port diagnostic: read"},
    {I2cDacSend, "config", "$$$L_I2C_", "I2C window: mixer or squarer DAC value"},
    {I2cDacRead, "config", "$$$S_I2C_C", "I2C window: read the DACs"},
    {FlashProgram, "config", "$$$CFG_F", "display flash: program"},
    {LoadParams, "dspload", "", "loader: DSP parameters to Quelta"},
    {UploadParams, "dspload", "", "loader: DSP parameters from Quelta"},
}};

// The row of a slot (slot numbers are the table's positions).
constexpr const SlotInfo& info(int slot) { return Table[static_cast<size_t>(slot)]; }

}  // namespace Slots
}  // namespace tarvik

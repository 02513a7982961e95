/*
 * Carries out the USB exchanges for the hardware block, the clock, the display adapter and the
 * ports. Each one goes through readAfter or writeAfter, which clear old input, send a text
 * command, wait, and then move a block of fixed size. The result tells the caller whether the
 * command or the block failed. Nothing is remembered between calls; the register table is
 * constant.
 */
#include "config/hardware_link.h"

#include "common/runtime.h"
#include "config/display_adapter.h"
#include "link/usb_session.h"

namespace tarvik {

namespace {
XferResult readAfter(TUsb& usb, const char* command, int pauseMs, uint8_t* dst, uint32_t n)
{
    // The purge comes before the command: later it could discard the reply itself, and without it
    // bytes left from an earlier exchange could be taken for this reply.
    usb.device().PurgeRx();
    if (!usb.SendCommand(command)) return XferResult::CommandFailed;
    appClock().pause(pauseMs);
    return usb.ReadBlock(dst, n) ? XferResult::Ok : XferResult::BlockFailed;
}

XferResult writeAfter(TUsb& usb, const char* command, int pauseMs, const uint8_t* src, uint32_t n)
{
    usb.device().PurgeRx();
    if (!usb.SendCommand(command)) return XferResult::CommandFailed;
    appClock().pause(pauseMs);
    return usb.WriteBlock(src, n) ? XferResult::Ok : XferResult::BlockFailed;
}

constexpr int RtcSendPause = 40, RtcReadPause = 50;
}  // namespace

XferResult readHardwareBlock(TUsb& usb, HardwareSettings& s)
{
    // Reading into a local block leaves s as it was when the exchange fails.
    uint8_t block[HardwareSettings::Size];
    const XferResult r = readAfter(usb, "$$$CFG_R", 200, block, sizeof block);
    if (ok(r)) std::copy(std::begin(block), std::end(block), s.bytes.begin());
    return r;
}

XferResult writeHardwareBlock(TUsb& usb, const HardwareSettings& s)
{
    return writeAfter(usb, "$$$CFG_W", 0, s.bytes.data(), HardwareSettings::Size);
}

const RtcRegister& rtcRegister(RtcReg r)
{
    // RtcReg is the index into this table, so the rows must keep its order: Aging is 2 and picks
    // the third row.
    static const RtcRegister regs[] = {
        {"fout", "$$$RTC_X", "$$$RTC_Y", Slots::RtcSendFout, Slots::RtcReadFout, 400,
         "USB send Fout for RTC failed", "USB read Fout for RTC failed"},
        {"atr", "$$$RTC_C", "$$$RTC_D", Slots::RtcSendAtr, Slots::RtcReadAtr, 40,
         "USB send to RTC ATR failed", "USB read of RTC ATR failed"},
        {"aging", "$$$RTC_E", "$$$RTC_F", Slots::RtcSendAging, Slots::RtcReadAging, 400,
         "USB send to RTC Aging register failed", "USB read of RTC Aging register failed"},
        {"offset", "$$$RTC_A", "$$$RTC_B", Slots::RtcSendOffset, Slots::RtcReadOffset, 400,
         "USB send of RTC Offset failed", "USB read of RTC offset failed"},
    };
    return regs[static_cast<int>(r)];
}

XferResult sendRtcTime(TUsb& usb, const RtcDateTime& t)
{
    uint8_t block[RtcDateTime::Size];
    t.encode(block);
    return writeAfter(usb, "$$$RTC_S", RtcSendPause, block, sizeof block);
}

XferResult readRtcTime(TUsb& usb, RtcDateTime& t)
{
    uint8_t block[RtcDateTime::Size];
    const XferResult r = readAfter(usb, "$$$RTC_R", RtcReadPause, block, sizeof block);
    // Decoded only from a complete block; after a failure t keeps its old value.
    if (ok(r)) t = RtcDateTime::decode(block);
    return r;
}

XferResult sendRtcByte(TUsb& usb, RtcReg reg, uint8_t value)
{
    return writeAfter(usb, rtcRegister(reg).sendCommand, RtcSendPause, &value, 1);
}

XferResult readRtcByte(TUsb& usb, RtcReg reg, uint8_t& value)
{
    // The byte lands directly in the caller's variable, so its content counts only after Ok.
    return readAfter(usb, rtcRegister(reg).readCommand, RtcReadPause, &value, 1);
}

XferResult readYantAddress(TUsb& usb, uint8_t& address)
{
    return readAfter(usb, "$$$CFG_P", 200, &address, 1);
}

XferResult writeYantAddress(TUsb& usb, uint8_t address)
{
    return writeAfter(usb, "$$$CFG_Q", 0, &address, 1);
}

XferResult readUserSigRow(TUsb& usb, std::array<uint8_t, 16>& row)
{
    return readAfter(usb, "$$$CFG_M", 100, row.data(), uint32_t(row.size()));
}

XferResult writeUserSigRowByte(TUsb& usb, int index, uint8_t value)
{
    const auto block = userSigRowWrite(index, value);
    return writeAfter(usb, "$$$CFG_N", 0, block.data(), uint32_t(block.size()));
}

XferResult writePorts(TUsb& usb, const PortBytes& ports)
{
    // The mask is applied to a copy, and the caller's ports stay unchanged.
    const PortBytes out = portsMasked(ports);
    return writeAfter(usb, "$$$DIA_W", 0, out.data(), PortCount);
}

XferResult readPorts(TUsb& usb, PortBytes& ports)
{
    return readAfter(usb, "$$$DIA_R", 0, ports.data(), PortCount);
}

}  // namespace tarvik

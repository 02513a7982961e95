/*
 * Forwards each driver call to the current backend and passes its status through report(), which
 * may show an error box but returns the status unchanged. Transfers go through the shared buffers:
 * a caller fills UsbOutBuffer before WriteDevice() and takes its bytes from UsbInBuffer after
 * ReadDevice(), before the next read overwrites them. These two return byte counts instead of a
 * status.
 */
#include "link/device_layer.h"

#include "common/runtime.h"

namespace tarvik {

namespace {
// The driver hands strings through a 50-byte buffer: at most 49 characters.
std::string cutName(std::string s)
{
    // The NUL is looked for before the length is cut: 60 characters with a NUL at index 10 become
    // 10, without one 49.
    size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    if (s.size() > 49) s.resize(49);
    return s;
}
}  // namespace

std::string DeviceLayer::statusText(int status)
{
    switch (status) {
    case 1: return " - Invalid Handle...";
    case 2: return " - Device Not Found....";
    case 3: return " - Device Not Opened...";
    case 4: return " - General IO Error...";
    case 5: return " - Insufficient Resources...";
    case 6: return " - Invalid Parameter ...";
    // Any other status adds no text, so the box shows the label alone.
    default: return std::string();
    }
}

int DeviceLayer::report(int status, const char* label)
{
    if (status != FT_OK && UsbErrorReport)
        appMessages().show(MsgIcon::Error, "", std::string(label) + statusText(status), BtnOk);
    return status;
}

int DeviceLayer::DeviceCount(uint32_t& count)
{
    count = 0;
    return report(backend_->listCount(count), "GetFTDeviceCount");
}

int DeviceLayer::DeviceDescription(uint32_t index, std::string& text)
{
    text.clear();
    int st = report(backend_->listDescription(index, text), "GetFTDeviceDescription");
    text = cutName(text);
    return st;
}

int DeviceLayer::DeviceSerial(uint32_t index, std::string& text)
{
    text.clear();
    int st = report(backend_->listSerial(index, text), "GetFTDeviceSerialNo");
    text = cutName(text);
    return st;
}

int DeviceLayer::OpenBySerial(const std::string& serial)
{
    return report(backend_->openBySerial(cutName(serial)), "Open_USB_Device_By_Serial_Number");
}

int DeviceLayer::CloseDevice() { return report(backend_->close(), "FT_Close"); }
int DeviceLayer::ResetDevice() { return report(backend_->reset(), "FT_ResetDevice"); }
int DeviceLayer::PurgeRx() { return report(backend_->purgeRx(), "FT_Purge RX"); }

int DeviceLayer::SetDeviceTimeouts(uint32_t readMs, uint32_t writeMs)
{
    return report(backend_->setTimeouts(readMs, writeMs), "FT_SetTimeouts");
}

int DeviceLayer::QueueStatus()
{
    // Cleared first so that a failed call cannot leave an older count behind.
    RxQueueBytes = 0;
    return report(backend_->queueStatus(RxQueueBytes), "FT_GetQueueStatus");
}

uint32_t DeviceLayer::WriteDevice(uint32_t n)
{
    uint32_t written = 0;
    // Asking for 30000 bytes sends at most 20480, so callers must compare the returned count with
    // what they wanted.
    if (n > UsbBufferSize) n = UsbBufferSize;
    report(backend_->write(UsbOutBuffer.data(), n, written), "FT_Write");
    return written;
}

int DeviceLayer::DrainDevice() { return report(backend_->drain(), "FT_Write"); }

uint32_t DeviceLayer::ReadDevice(uint32_t n)
{
    uint32_t got = 0;
    if (n > UsbBufferSize) n = UsbBufferSize;
    report(backend_->read(UsbInBuffer.data(), n, got), "FT_Read");
    // A backend reporting more than was asked for is held to n, which keeps callers inside the
    // bytes requested.
    return got > n ? n : got;
}

}  // namespace tarvik

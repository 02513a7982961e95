/*
 * Searches the attached devices for matching controllers, keeps one open and moves commands,
 * blocks and words through the device layer's buffers. CheckConnection() drives the search and the
 * opening and is meant to be called repeatedly; Connected holds its outcome. A transfer counts as
 * failed when it moves fewer bytes than asked for, except in ReadWord(), which needs just two.
 */
#include "link/usb_session.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/runtime.h"

namespace tarvik {

bool isQueltaDescription(const std::string& description)
{
    std::string up = description;
    // toupper() is undefined for negative char values, hence the unsigned char parameter.
    std::transform(up.begin(), up.end(), up.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return up.find("QUELTA") != std::string::npos;
}

TUsb::TUsb(DeviceLayer& device) : device_(device) {}

bool TUsb::FindControllers()
{
    device_.UsbErrorReport = false;
    ControllerCount = 0;
    uint32_t count = 0;
    device_.DeviceCount(count);
    Description.clear();
    for (uint32_t i = 0; i < count && ControllerCount < MaxControllers; ++i) {
        std::string desc;
        if (device_.DeviceDescription(i, desc) != FT_OK) continue;
        if (!isQueltaDescription(desc)) continue;
        // Counted up first: entries start at 1, so a choice indexes the table directly.
        ++ControllerCount;
        ControllerEntry& e = Controllers[static_cast<size_t>(ControllerCount)];
        e.Index = static_cast<uint8_t>(i);
        e.Description = desc.substr(0, 50);
        std::string serial;
        device_.DeviceSerial(i, serial);
        e.SerialNumber = serial.substr(0, 20);
    }
    if (ControllerCount == 0) return false;
    // A single match is taken without asking; with several and no chooser set, the choice is 0 and
    // the search fails.
    int choice = ControllerCount == 1 ? 1 : ChooseController();
    if (choice < 1 || choice > ControllerCount) return false;
    const ControllerEntry& e = Controllers[static_cast<size_t>(choice)];
    DeviceIndex = e.Index;
    Description = e.Description;
    SerialNumber = e.SerialNumber;
    return true;
}

std::vector<std::string> TUsb::controllerLines() const
{
    std::vector<std::string> lines;
    for (int i = 1; i <= ControllerCount; ++i) {
        const ControllerEntry& e = Controllers[static_cast<size_t>(i)];
        lines.push_back(e.Description + "  s/n: " + e.SerialNumber);
    }
    return lines;
}

int TUsb::ChooseController()
{
    if (!chooser_) return 0;
    return chooser_(controllerLines());
}

bool TUsb::CheckConnection()
{
    // A lost device gives false here without a new search; that starts with the next call.
    if (Connected) {
        if (device_.QueueStatus() == FT_OK) return true;
        // The device is gone; its handle is stale and is not closed.
        Connected = false;
        return false;
    }
    if (FindControllers() && device_.OpenBySerial(SerialNumber) == FT_OK) {
        Connected = true;
        device_.ResetDevice();
        device_.SetDeviceTimeouts(20, 20);
        return true;
    }
    return false;
}

void TUsb::Disconnect()
{
    device_.CloseDevice();
    Connected = false;
}

bool TUsb::SendCommand(const std::string& text)
{
    // One place is kept for the closing zero, so longer text is cut. "$$$CFG_Z" has 8 characters
    // and goes out as 9 bytes.
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(text.size(), UsbBufferSize - 1));
    std::memcpy(device_.UsbOutBuffer.data(), text.data(), n);
    device_.UsbOutBuffer[n] = 0;
    return device_.WriteDevice(n + 1) == n + 1;
}

bool TUsb::WriteBlock(const uint8_t* source, uint32_t n)
{
    if (n == 0 || n > UsbBufferSize) return false;
    std::memcpy(device_.UsbOutBuffer.data(), source, n);
    return device_.WriteDevice(n) == n;
}

bool TUsb::WritesDelivered() { return device_.DrainDevice() == FT_OK; }

bool TUsb::ReadBlock(uint8_t* destination, uint32_t n)
{
    if (n == 0 || n > UsbBufferSize) return false;
    // On a short read the destination keeps its old content.
    if (device_.ReadDevice(n) != n) return false;
    std::memcpy(destination, device_.UsbInBuffer.data(), n);
    return true;
}

bool TUsb::ReadWord(uint16_t& word)
{
    word = 0;
    uint32_t got = device_.ReadDevice(UsbBufferSize);
    if (got < 2) return false;
    // High byte first: 0x12 and 0x34 give 18 * 256 + 52 = 4660.
    word = static_cast<uint16_t>(device_.UsbInBuffer[0] * 256 + device_.UsbInBuffer[1]);
    return true;
}

bool TUsb::ReadVersion(std::string& text)
{
    text.clear();
    // Leftover input would shift the nine reply bytes and hide the prefix.
    device_.PurgeRx();
    if (!SendCommand("$$$CFG_Z")) return false;
    appClock().pause(50);
    uint8_t reply[9];
    if (!ReadBlock(reply, 9)) return false;
    std::string s(reinterpret_cast<const char*>(reply), 9);
    size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    // After the four-character prefix up to five remain: "$$TA2.31" and a zero give "2.31". The
    // prefix alone gives an empty text and false.
    if (s.size() >= 4 && s.compare(0, 4, "$$TA") == 0) text = s.substr(4);
    return !text.empty();
}

}  // namespace tarvik

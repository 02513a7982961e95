#pragma once
// The device layer: one thin call per driver function on the one open device, the
// program's shared receive and transmit buffers, and the driver-error report switch.
#include <array>
#include <cstdint>
#include <string>

#include "link/device_backend.h"

namespace tarvik {

constexpr uint32_t UsbBufferSize = 20480;

class DeviceLayer {
public:
    explicit DeviceLayer(DeviceBackend& backend) : backend_(&backend) {}

    int DeviceCount(uint32_t& count);
    int DeviceDescription(uint32_t index, std::string& text);
    int DeviceSerial(uint32_t index, std::string& text);
    int OpenBySerial(const std::string& serial);
    int CloseDevice();
    int ResetDevice();
    int PurgeRx();
    int SetDeviceTimeouts(uint32_t readMs, uint32_t writeMs);
    int QueueStatus();
    // Writes n bytes of UsbOutBuffer; returns the count written.
    uint32_t WriteDevice(uint32_t n);
    // Reads up to n bytes into UsbInBuffer; returns the count read.
    uint32_t ReadDevice(uint32_t n);
    // Waits until what was written has left; fails when the device went meanwhile.
    int DrainDevice();

    std::array<uint8_t, UsbBufferSize> UsbInBuffer{};
    std::array<uint8_t, UsbBufferSize> UsbOutBuffer{};
    uint32_t RxQueueBytes = 0;
    // Error boxes for failed driver calls; cleared at start-up and by every search.
    bool UsbErrorReport = true;

    DeviceBackend& backend() { return *backend_; }
    void setBackend(DeviceBackend& b) { backend_ = &b; }

    // " - Invalid Handle..." and the other texts shown after a failure label.
    static std::string statusText(int status);

private:
    int report(int status, const char* label);
    DeviceBackend* backend_;
};

}  // namespace tarvik

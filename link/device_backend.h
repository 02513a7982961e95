#pragma once
// What the device layer needs from a USB-serial driver: the D2XX calls the session
// uses, with D2XX status codes. Two backends: the simulated board (sim/) and FTDI
// chips under the kernel's USB-serial driver (ftdi_tty_backend).
#include <cstdint>
#include <string>

namespace tarvik {

enum FtStatus : int {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
};

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;
    virtual int listCount(uint32_t& count) = 0;
    virtual int listDescription(uint32_t index, std::string& text) = 0;
    virtual int listSerial(uint32_t index, std::string& text) = 0;
    virtual int openBySerial(const std::string& serial) = 0;
    virtual int close() = 0;
    virtual int reset() = 0;
    virtual int purgeRx() = 0;
    virtual int setTimeouts(uint32_t readMs, uint32_t writeMs) = 0;
    virtual int queueStatus(uint32_t& rxBytes) = 0;
    // Moves up to n bytes; a read returns what arrived within the read timeout.
    virtual int write(const uint8_t* data, uint32_t n, uint32_t& written) = 0;
    virtual int read(uint8_t* data, uint32_t n, uint32_t& got) = 0;
    // After the last write of a transfer: returns once what was written has left for
    // the device, failing when the device went away meanwhile (a write alone cannot
    // tell, it only hands the bytes to a buffer). A backend whose writes fail at the
    // byte where the device went has nothing to wait for.
    virtual int drain() { return FT_OK; }
    // Why the program did something with what it read (a block it would not show);
    // only a wire trace writes it down.
    virtual void note(const std::string& /*text*/) {}
};

}  // namespace tarvik

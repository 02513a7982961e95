#pragma once
// Real FTDI hardware on Linux through the kernel's FTDI USB-serial driver. Devices
// with vendor 0x0403 are listed with their USB product string as description and
// their serial number; the one chosen is opened raw, 8 bits, no flow control. Reads
// return what arrived within the read timeout, as the D2XX driver's do.
#include <memory>
#include <vector>

#include "link/device_backend.h"

class QSerialPort;

namespace tarvik {

class FtdiTtyBackend final : public DeviceBackend {
public:
    FtdiTtyBackend();
    ~FtdiTtyBackend() override;

    int listCount(uint32_t& count) override;
    int listDescription(uint32_t index, std::string& text) override;
    int listSerial(uint32_t index, std::string& text) override;
    int openBySerial(const std::string& serial) override;
    int close() override;
    int reset() override;
    int purgeRx() override;
    int setTimeouts(uint32_t readMs, uint32_t writeMs) override;
    int queueStatus(uint32_t& rxBytes) override;
    int write(const uint8_t* data, uint32_t n, uint32_t& written) override;
    int read(uint8_t* data, uint32_t n, uint32_t& got) override;

private:
    struct Entry {
        std::string description, serial, systemLocation;
    };
    void scan();
    std::vector<Entry> list_;
    std::unique_ptr<QSerialPort> port_;
    std::string systemLocation_;
    uint32_t readTimeout_ = 300, writeTimeout_ = 300;
};

}  // namespace tarvik

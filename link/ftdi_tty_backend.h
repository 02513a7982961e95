#pragma once
// Real FTDI hardware on Linux through the kernel's FTDI USB-serial driver. Devices
// with vendor 0x0403 are listed with their USB product string as description and
// their serial number, and devices named on the command line (--device PATH) beside
// them. The one chosen is opened as a raw tty (115200 8N1, no flow control) and driven
// with the driver's semantics: reads return what arrived within the read timeout,
// purge drops what has arrived, a device whose tty hung up fails QueueStatus.
// The same code opens a pseudo-terminal served by the simulated board (sim-serve).
#include <functional>
#include <string>
#include <vector>

#include "link/device_backend.h"
#include "link/tty_ports.h"

namespace tarvik {

struct FtdiTtyOptions {
    // Devices named by path, listed after the discovered ones.
    std::vector<std::string> devices;
    // The system's ports for the discovery; empty: no discovery (tests).
    std::function<std::vector<TtyPort>()> listPorts = [] { return systemTtyPorts(); };
    std::string sysRoot = "/sys";
};

class FtdiTtyBackend final : public DeviceBackend {
public:
    explicit FtdiTtyBackend(FtdiTtyOptions options = {});
    ~FtdiTtyBackend() override;
    FtdiTtyBackend(const FtdiTtyBackend&) = delete;
    FtdiTtyBackend& operator=(const FtdiTtyBackend&) = delete;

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
    // Waits until the kernel has sent what it holds (at the line rate, bounded) and the
    // chip has sent it on (tcdrain), then gives a device that went meanwhile
    // HangUpSettleMs to show its hang-up: a USB disconnect is noticed a moment after
    // the cable goes, and a pseudo-terminal, which has no line to drain, hangs up once
    // its server has taken the bytes and gone.
    int drain() override;
    static constexpr int HangUpSettleMs = 200;

    // What the last listing found.
    const std::vector<TtyPort>& listing() const { return list_; }
    uint32_t readTimeoutMs() const { return readTimeout_; }
    // The line rate set on the tty: what the controller's serial side runs at.
    static constexpr int LineRate = 115200;

private:
    void scan();
    // The open tty hung up (unplugged, or the pseudo-terminal's server went away).
    bool hungUp();
    // Keeps the handle dead until the next open, as the driver does.
    int lost();

    FtdiTtyOptions options_;
    std::vector<TtyPort> list_;
    int fd_ = -1;
    bool lost_ = false;
    uint32_t readTimeout_ = 300, writeTimeout_ = 300;  // the driver's, until the session sets 20
};

}  // namespace tarvik

#pragma once
// The simulated USB bus behind the device-layer interface: FTDI devices that can be
// plugged and unplugged, some of them Quelta boards. Reads wait on the shared clock
// for an answer in progress, up to the read timeout, as the driver does.
#include <memory>
#include <string>
#include <vector>

#include "link/device_backend.h"
#include "sim/sim_board.h"

namespace tarvik {

class Clock;

class SimBus final : public DeviceBackend {
public:
    explicit SimBus(Clock& clock) : clock_(clock) {}

    // A Quelta board on the bus (plugged in).
    SimBoard& addBoard(const std::string& description, const std::string& serial,
                       const std::string& firmware = "2.07");
    // Any other FTDI device, which answers nothing.
    void addOtherDevice(const std::string& description, const std::string& serial);

    void unplug(const std::string& serial);
    void plug(const std::string& serial);
    // Another program holds the device: opening fails.
    void setBusy(const std::string& serial, bool busy);
    // The cable comes out once the device has taken n more bytes from the PC: the
    // write that reaches n delivers only up to n and fails; -1 never.
    void unplugAfterBytes(const std::string& serial, long n);

    SimBoard* board(const std::string& serial);
    SimBoard* openBoard();
    uint32_t readTimeoutMs() const { return readTimeout_; }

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
    // Written bytes reach the board at once: a transfer's end fails only when the
    // device has gone since.
    int drain() override;

private:
    struct Device {
        std::string description;
        std::string serial;
        bool plugged = true;
        bool busy = false;
        long unplugAfter = -1;
        std::unique_ptr<SimBoard> board;  // null for other FTDI devices
    };
    std::vector<Device*> pluggedDevices();
    Device* find(const std::string& serial);
    Device* openDevice();

    Clock& clock_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::string openSerial_;
    // The open device was unplugged: its handle stays dead, even when the device is
    // plugged back in, until the session opens it again.
    bool handleLost_ = false;
    uint32_t readTimeout_ = 300;  // the driver's default before the session sets 20
};

}  // namespace tarvik

#pragma once
// TUsb, the controller session: finds the Quelta among the attached FTDI devices,
// opens it, notices when it goes, reads its firmware version and offers the byte
// operations every exchange is built from. It does not know which backend it has.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/device_layer.h"

namespace tarvik {

class Clock;

struct ControllerEntry {
    uint8_t Index = 0;
    std::string SerialNumber;  // at most 20 characters
    std::string Description;   // at most 50 characters
};

class TUsb {
public:
    // Shown when several controllers are attached: gets one line per controller and
    // returns the chosen line counted from 1 (0 for none).
    using Chooser = std::function<int(const std::vector<std::string>& lines)>;

    explicit TUsb(DeviceLayer& device);

    bool FindControllers();
    int ChooseController();
    bool CheckConnection();
    void Disconnect();

    bool SendCommand(const std::string& text);
    bool WriteBlock(const uint8_t* source, uint32_t n);
    // After a transfer's last write, before it is reported as done: true once the bytes
    // have left and the device is still there.
    bool WritesDelivered();
    bool ReadBlock(uint8_t* destination, uint32_t n);
    bool ReadWord(uint16_t& word);
    bool ReadVersion(std::string& text);

    // The selection window's lines: description, "  s/n: ", serial number.
    std::vector<std::string> controllerLines() const;

    void setChooser(Chooser c) { chooser_ = std::move(c); }
    DeviceLayer& device() { return device_; }

    std::string SerialNumber;
    std::string Description;
    uint32_t DeviceIndex = 0;
    bool Connected = false;
    int ControllerCount = 0;
    // Entries 1 to ControllerCount; more than six matching devices are cut at six,
    // since the table has room for six and a seventh board is not a real setup.
    static constexpr int MaxControllers = 6;
    std::array<ControllerEntry, MaxControllers + 1> Controllers{};

private:
    DeviceLayer& device_;
    Chooser chooser_;
};

// Description test of the search: contains "QUELTA" in any case.
bool isQueltaDescription(const std::string& description);

}  // namespace tarvik

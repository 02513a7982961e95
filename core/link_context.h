#pragma once
// The controller link as the program and tarvik-cli start it: the real FTDI backend,
// or the simulated bench; optionally a wire trace; the device layer and the session.
#include <memory>
#include <string>

#include "link/device_layer.h"
#include "link/usb_session.h"

namespace tarvik {

class Clock;
class FtdiTtyBackend;
class SimBench;
class WireTrace;

struct LinkOptions {
    bool simulate = false;
    int simBoards = 1;     // Quelta boards on the simulated bus
    std::string simState;  // state file of the simulated board
    std::string trace;     // wire trace file
};

class LinkContext {
public:
    LinkContext(const LinkOptions& options, Clock& clock);
    ~LinkContext();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Writes the simulated board's state back to its file (when one was given).
    bool saveSimState();

    SimBench* bench() { return bench_.get(); }
    DeviceLayer& device() { return *device_; }
    TUsb& usb() { return *usb_; }

private:
    LinkOptions options_;
    std::string error_;
    std::unique_ptr<SimBench> bench_;
    std::unique_ptr<FtdiTtyBackend> ftdi_;
    std::unique_ptr<WireTrace> trace_;
    std::unique_ptr<DeviceLayer> device_;
    std::unique_ptr<TUsb> usb_;
};

}  // namespace tarvik

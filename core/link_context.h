#pragma once
// The controller link as the program and tarvik-cli start it: the real FTDI backend,
// or the simulated bench; optionally a wire trace; the device layer and the session.
#include <memory>
#include <string>
#include <vector>

#include "link/device_layer.h"
#include "link/usb_session.h"

namespace tarvik {

class Clock;
class FileLock;
class FtdiTtyBackend;
class SimBench;
class WireTrace;

// Faults of the simulated boards, set from the command line (--sim-fault, repeatable)
// by both tarvik and tarvik-cli, so a fault can be scripted without the GUI's menu.
struct SimFaults {
    bool late = false;         // "late": answers complete 400 ms after the command
    bool shortAnswers = false; // "short": every answer one byte short
    bool wrong = false;        // "wrong": the first byte of every answer flipped
    bool silent = false;       // "silent": no answers at all
    long unplugAfter = -1;     // "unplug-after=N": the cable comes out after N bytes
                               // from the PC (in the middle of a transfer, when N says so)
    static constexpr int LateMs = 400;
};

// One --sim-fault value into faults; false with a message when it is not one.
bool parseSimFault(const std::string& text, SimFaults& faults, std::string& error);
// The options' help texts, the same for both programs.
extern const char* const SimFaultHelp;
extern const char* const DeviceHelp;

struct LinkOptions {
    bool simulate = false;
    int simBoards = 1;     // Quelta boards on the simulated bus
    std::string simState;  // state file of the simulated board
    std::string trace;     // wire trace file
    SimFaults simFaults;
    // Devices named on the command line (--device PATH, repeatable): listed by the
    // real backend beside the FTDI devices it finds, e.g. a board served by
    // `tarvik-cli sim-serve` on a pseudo-terminal.
    std::vector<std::string> devices;
    // How long a run waits for another run that holds the same state file.
    int simStateWaitMs = 30000;
};

class LinkContext {
public:
    LinkContext(const LinkOptions& options, Clock& clock);
    ~LinkContext();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Writes the simulated boards' state back to the state file (when one was given).
    // A state file that could not be read or locked at the start is never written
    // (the start's error said so): true, nothing done. False with error when the
    // write fails.
    bool saveSimState(std::string* error = nullptr);
    // A state file was given, but this run cannot write it (see error()).
    bool simStateRefused() const { return bench_ && !options_.simState.empty() && !stateWritable_; }

    const LinkOptions& options() const { return options_; }
    SimBench* bench() { return bench_.get(); }
    DeviceLayer& device() { return *device_; }
    TUsb& usb() { return *usb_; }

private:
    void openSimState();
    void applyFaults();

    LinkOptions options_;
    std::string error_;
    bool stateWritable_ = false;
    std::unique_ptr<FileLock> stateLock_;
    std::unique_ptr<SimBench> bench_;
    std::unique_ptr<FtdiTtyBackend> ftdi_;
    std::unique_ptr<WireTrace> trace_;
    std::unique_ptr<DeviceLayer> device_;
    std::unique_ptr<TUsb> usb_;
};

}  // namespace tarvik

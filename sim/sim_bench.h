#pragma once
// The simulated bench used by `tarvik --simulate` and `tarvik-cli --simulate`: one
// Quelta board on the bus beside an unrelated FTDI cable, and the DSP on a
// pseudo-terminal. With a state file the board keeps its memory between runs.
#include <memory>
#include <string>
#include <vector>

#include "sim/sim_bus.h"
#include "sim/sim_dsp_pty.h"

namespace tarvik {

class SimDspSerial;

class SimBench {
public:
    // boards: how many Quelta boards are on the bus (more than one brings up the
    // controller selection window).
    explicit SimBench(Clock& clock, int boards = 1);
    ~SimBench();

    SimBus& bus() { return bus_; }
    SimBoard& board() { return *board_; }
    // Every board on the bus, the first one is board().
    const std::vector<SimBoard*>& boards() const { return boards_; }
    SimDspPty& dsp() { return dsp_; }
    // The simulated DSP sends its telemetry frames on the serial line from now on.
    void startDspStreaming();

    // Loads the board's state when the file exists; false when it exists but is not a
    // state file. The file is written back by saveState().
    bool loadState(const std::string& path, std::string& error);
    bool saveState(const std::string& path) const;

    static constexpr const char* Description = "Quelta USB controller";
    static constexpr const char* Serial = "QLT00417";

private:
    SimBus bus_;
    SimBoard* board_;
    std::vector<SimBoard*> boards_;
    SimDspPty dsp_;
    std::unique_ptr<SimDspSerial> dspSerial_;
};

}  // namespace tarvik

#pragma once
// The simulated bench used by `tarvik --simulate` and `tarvik-cli --simulate`: one
// Quelta board on the bus beside an unrelated FTDI cable, and the DSP on a
// pseudo-terminal. With a state file the board keeps its memory between runs.
#include <memory>
#include <string>
#include <vector>

#include "sim/sim_bus.h"
#include "sim/sim_dsp_pty.h"

class QJsonObject;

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
    // The DSP's serial side, one step: what the program sent is read and a telemetry
    // frame goes out when one is due. Called often from the thread that serves the
    // controller link, so the simulated hardware is only ever touched by one thread
    // (the program's link calls it between exchanges).
    void serviceDsp();

    // Loads every board's state when the file exists; false (error says why) when it
    // exists but cannot be read or is not a state file. The file is written back by
    // saveState(): the first board at the top, every other board under "otherBoards"
    // by serial number. Boards of the file that are not on this bench are kept as
    // they were, so a run with fewer boards loses nothing.
    bool loadState(const std::string& path, std::string& error);
    bool saveState(const std::string& path, std::string* error = nullptr) const;
    // State files are tens of kilobytes per board; anything far larger is not one.
    static constexpr size_t StateFileMax = 16u << 20;

    static constexpr const char* Description = "Quelta USB controller";
    static constexpr const char* Serial = "QLT00417";

private:
    SimBus bus_;
    SimBoard* board_;
    std::vector<SimBoard*> boards_;
    SimDspPty dsp_;
    std::unique_ptr<SimDspSerial> dspSerial_;
    std::unique_ptr<QJsonObject> otherBoards_;  // as loaded, for boards not on this bench
};

}  // namespace tarvik

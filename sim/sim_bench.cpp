#include "sim/sim_bench.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/ini_file.h"
#include "sim/sim_display.h"
#include "sim/sim_dsp_model.h"
#include "sim/sim_dsp_serial.h"
#include "sim/sim_eeprom.h"
#include "sim/sim_hardware.h"
#include "sim/sim_ports.h"
#include "sim/sim_rtc.h"
#include "sim/sim_swr_model.h"
#include "sim/sim_trx_model.h"

namespace tarvik {

namespace {
// What a simulated board carries besides the controller itself: one line per model.
void equipBoard(SimBoard& b)
{
    b.addModel(std::make_shared<SimTrxModel>());
    b.addModel(std::make_shared<SimEeprom>());
    ensureSimDspModel(b);
    ensureSimSwrModel(b);
    b.addModel(std::make_shared<SimHardware>());
    b.addModel(std::make_shared<SimRtc>());
    b.addModel(std::make_shared<SimDisplay>());
    b.addModel(std::make_shared<SimPorts>());
}
}  // namespace

SimBench::SimBench(Clock& clock, int boards) : bus_(clock)
{
    bus_.addOtherDevice("FT232R USB UART", "A50285BI");
    board_ = &bus_.addBoard(Description, Serial);
    boards_.push_back(board_);
    for (int i = 2; i <= boards; ++i) {
        const std::string n = std::to_string(416 + i);
        boards_.push_back(&bus_.addBoard(std::string(Description) + " #" + std::to_string(i),
                                         "QLT00" + n));
    }
    for (SimBoard* b : boards_) equipBoard(*b);
    board_->addModel(std::make_shared<SimDspDirectLoad>(dsp_, clock));
    // The DSP's own serial side: telemetry frames out, control frames in.
    dspSerial_ = std::make_unique<SimDspSerial>(ensureSimDspModel(*board_), dsp_, *board_);
}

void SimBench::startDspStreaming() { dspSerial_->startStreaming(); }

SimBench::~SimBench() = default;

bool SimBench::loadState(const std::string& path, std::string& error)
{
    if (!std::filesystem::exists(path)) return true;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!board_->loadState(ss.str())) {
        error = "The simulated board's state file " + path + " is not a state file.";
        return false;
    }
    return true;
}

bool SimBench::saveState(const std::string& path) const
{
    return writeFileAtomically(path, board_->saveState());
}

}  // namespace tarvik

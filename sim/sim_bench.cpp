#include "sim/sim_bench.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/ini_file.h"

namespace tarvik {

SimBench::SimBench(Clock& clock) : bus_(clock)
{
    bus_.addOtherDevice("FT232R USB UART", "A50285BI");
    board_ = &bus_.addBoard(Description, Serial);
}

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

#pragma once
// The one received signal of the simulated radio. The transceiver's status (its
// S-meter byte) and the DSP's telemetry (its S-meter reading and bar) both read it, so
// the DDS and DSP panels show the same signal at the same moment.
#include <memory>
#include <optional>

#include "sim/sim_board.h"

namespace tarvik {

class SimSignal final : public SimModel {
public:
    // The level a deterministic signal holds (S9) unless a test sets another.
    static constexpr int FixedLevel = 54;

    explicit SimSignal(bool deterministic = false);

    const char* name() const override { return "signal"; }
    void install(SimBoard&) override {}
    void save(QJsonObject&) const override {}
    void load(const QJsonObject&) override {}

    // dB above S0 at the given time: a slow fade between a weak and a strong station
    // (20 to 76 dB), or the held level.
    int levelAt(int64_t nowMs) const;

    // Holds the level where set (deterministic runs and tests).
    std::optional<int> fixed;
};

// The board's signal: a model brings its own and puts it on the board when the board
// has none yet, else reads the board's, so every model reads the same one.
SimSignal* shareSimSignal(SimBoard& board, const std::shared_ptr<SimSignal>& own);

}  // namespace tarvik

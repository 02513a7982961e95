#pragma once
// The DSP's boot loader and parameter port on its serial line, as the direct loader
// uses it: "~" 0x6F 0x00 starts a code load that runs to "$GO" 0x00 0x00 CR; "~"
// number value is a single parameter write. It keeps what it was sent, each byte
// with the time it was seen, so tests can check the pacing.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "sim/sim_board.h"

namespace tarvik {

class Clock;
class SimDspPty;

// Kept on the board as a model, so whoever holds the bench finds it there.
class SimDspDirectLoad final : public SimModel {
public:
    // Hooks the line's onBytes, keeping whoever listened before.
    SimDspDirectLoad(SimDspPty& pty, Clock& clock);
    const char* name() const override { return "dsp-direct-load"; }
    void install(SimBoard&) override {}
    // What the DSP keeps in RAM is gone at its next power-up: nothing is saved.
    void save(QJsonObject&) const override {}
    void load(const QJsonObject&) override {}

    void feed(const uint8_t* data, size_t n);

    struct Stamped {
        uint8_t byte;
        int64_t atMs;
    };
    // Everything received, with the time it was seen.
    std::vector<Stamped> bytes;
    // The last code image (without the "~" header and the "$GO" tail) and counts.
    std::vector<uint8_t> loadedImage;
    bool loadComplete = false;
    int loads = 0;
    bool loading() const { return state_ == State::Image; }
    // Single parameter writes in order, and the last value per number (-1 none).
    std::vector<std::pair<uint8_t, uint8_t>> paramWrites;
    std::array<int, 256> params;

private:
    enum class State { Idle, Number, Value, Image };
    State state_ = State::Idle;
    uint8_t number_ = 0;
    Clock& clock_;
};

}  // namespace tarvik

#pragma once
// The controller's 96-byte hardware block, kept in its 24LC512: answered to "$$$CFG_R"
// and replaced by "$$$CFG_W". A fresh board answers a plausible block: a 320x240
// S1D13700 panel with 8 button labels, the 18-button keypad, a 6 x 6 key matrix, a
// DS3231 clock, no clock multiplier, erased reserved bytes.
#include <array>
#include <cstdint>

#include "sim/sim_board.h"

namespace tarvik {

class SimHardware final : public SimModel {
public:
    static constexpr size_t Size = 96;
    static constexpr size_t RtcByte = 80;
    using Block = std::array<uint8_t, Size>;

    SimHardware();
    const char* name() const override { return "hardware"; }
    void install(SimBoard& board) override;
    void save(QJsonObject& out) const override;
    void load(const QJsonObject& in) override;

    static Block freshBlock();
    Block block;
    int writes = 0;
};

}  // namespace tarvik

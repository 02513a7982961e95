#pragma once
// The controller's internal EEPROM ("EEMEM") as the PC sees it: thirteen blocks, each
// stored by its load command and answered to its save command. A fresh board holds
// the controller's factory settings. The DDS clock window's commands write into the
// same blocks ("$$$CFG_D" the clock, "$$$CFG_U"/"$$$CFG_L" the offsets, "$$$CFG_C" the
// CW offset and its switch), and so do the live DAC commands of the I2C window
// ("$$$L_I2C_M" mixer, "$$$L_I2C_S" squarer), which "$$$S_I2C_C" reads back.
#include <array>
#include <cstdint>

#include "sim/sim_board.h"

namespace tarvik {

class SimEemem final : public SimModel {
public:
    static constexpr int BlockCount = 13;
    struct BlockCommands {
        const char* load;
        const char* save;
        int bytes;
    };
    static const std::array<BlockCommands, BlockCount> Blocks;

    SimEemem();
    const char* name() const override { return "eemem"; }
    void install(SimBoard& board) override;
    void save(QJsonObject& out) const override;
    void load(const QJsonObject& in) override;

    // The stored blocks, in transfer order.
    std::array<Bytes, BlockCount> blocks;
    // The factory settings a fresh board holds.
    static std::array<Bytes, BlockCount> factoryBlocks();

    int32_t ddsClock() const;
    int32_t lsbOffset() const;
    int32_t usbOffset() const;
    int32_t cwOffset() const;
    bool cwOffsetEnabled() const;
    uint16_t mixerDac() const;
    uint16_t squarerDac() const;
    // How many blocks each load command stored (tests count the transfers).
    int blocksLoaded = 0;
};

}  // namespace tarvik

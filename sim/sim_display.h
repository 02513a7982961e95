#pragma once
// The Yant colour display adapter behind the controller: the I2C address the
// controller keeps for it in its 24LC512 ("$$$CFG_P" / "$$$CFG_Q", relayed to the
// adapter's User Signature Row byte 0), the first 16 bytes of that row ("$$$CFG_M" /
// "$$$CFG_N"), and the display-flash receiver ("$$$CFG_F": byte count, then the data in
// 128-byte chunks, answered by the checksum over what was received).
#include <array>
#include <cstdint>

#include "sim/sim_board.h"

namespace tarvik {

class SimDisplay final : public SimModel {
public:
    static constexpr uint8_t FreshAddress = 0x6B;
    static constexpr uint32_t MaxFlashBytes = 2000000;
    static constexpr uint32_t ChunkBytes = 128;

    SimDisplay();
    const char* name() const override { return "display"; }
    void install(SimBoard& board) override;
    void save(QJsonObject& out) const override;
    void load(const QJsonObject& in) override;

    uint8_t address = FreshAddress;
    std::array<uint8_t, 16> sigRow{};

    // Fault switch: chunk n (from 1) of the next transfer is lost on its way to the
    // display; the checksum then covers the rest only.
    int dropChunk = 0;

    // The last transfer: the count announced, what arrived, its checksum; what the
    // display holds (bytes and checksum) is kept between runs.
    uint32_t flashAnnounced = 0;
    Bytes flashReceived;
    uint32_t flashBytes = 0;
    uint16_t flashChecksum = 0;
    int flashTransfers = 0;
    int sigRowWrites = 0;

private:
    int chunkNo_ = 0;
    uint32_t remaining_ = 0;
    bool counting_ = false;
};

}  // namespace tarvik

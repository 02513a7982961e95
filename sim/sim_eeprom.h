#pragma once
// The controller's 24LC512 as the loader sees it: the DSP code image received after
// "$$$DSP_C" (with its length and the checksum word answered over what arrived), the
// 1048-byte parameter image after "$$$DSP_P", and the six 100-byte preset blocks
// answered to "$$$DSP_S" from the stored image.
//
// Layout of the 64 KiB (ours; the firmware's own layout is not visible to the PC):
//   0x0000  code length hi, lo; code image; checksum hi, lo
//   0xC000  parameter image (1048 bytes); 0xC418 1 when a parameter image is stored
#include <array>
#include <cstdint>

#include "sim/sim_board.h"

namespace tarvik {

class SimEeprom final : public SimModel {
public:
    static constexpr size_t Size = 65536;
    static constexpr size_t CodeBase = 0x0000;
    static constexpr size_t ParamBase = 0xC000;
    static constexpr size_t ParamImageBytes = 1048;
    static constexpr size_t ParamStoredFlag = ParamBase + ParamImageBytes;

    SimEeprom();
    const char* name() const override { return "eeprom"; }
    void install(SimBoard& board) override;
    void save(QJsonObject& out) const override;
    void load(const QJsonObject& in) override;

    // Fault switches. corruptNextCode: the next code transfer stores one byte
    // changed (at its middle) and answers the checksum over what it stored.
    bool corruptNextCode = false;
    // 1..6: that upload block goes out with its tenth "#" replaced.
    int badUploadBlock = 0;

    // What is stored.
    Bytes codeImage() const;
    uint16_t codeChecksum() const;
    bool hasParams() const { return mem_[ParamStoredFlag] == 1; }
    Bytes paramImage() const;
    // The stored preset of parameter n (10..99) for colour 1..3, mode 1 SSB / 2 CW;
    // 255 when no parameter image is stored or n is outside the image.
    uint8_t storedPreset(int n, int colour, int mode) const;
    // The six upload blocks as the board answers them.
    Bytes uploadBlocks() const;
    const std::array<uint8_t, Size>& memory() const { return mem_; }
    int codeTransfers = 0;
    int paramTransfers = 0;

private:
    std::array<uint8_t, Size> mem_{};
    uint16_t expectedCode_ = 0;
};

// Puts the EEPROM model on a board once (returns the one already there).
SimEeprom& ensureSimEeprom(SimBoard& board);

}  // namespace tarvik

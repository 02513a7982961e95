/*
 * Converts the status block to and from its struct: the two VFO records fill bytes 0-15 and the
 * shared switches follow. Frequencies travel low byte first in both directions.
 */
#include "core/dds_status.h"

namespace tarvik {

void VfoRecord::decode(const uint8_t* b)
{
    const uint32_t u = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                       (uint32_t(b[3]) << 24);
    Frequency = static_cast<int32_t>(u);
    Mode = b[4];
    Filter = b[5];
    FrontEnd = b[6];
    ColourSet = b[7];
}

void VfoRecord::encode(uint8_t* b) const
{
    const uint32_t u = static_cast<uint32_t>(Frequency);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
    b[4] = Mode;
    b[5] = Filter;
    b[6] = FrontEnd;
    b[7] = ColourSet;
}

DdsStatus DdsStatus::decode(const uint8_t* block)
{
    DdsStatus s;
    s.Vfos[0].decode(block);
    s.Vfos[1].decode(block + 8);
    // Any nonzero byte selects B, while the flags need exactly 1: a 2 here means B, but a 2 in the
    // next byte reads as false.
    s.ActiveVfo = block[16] != 0 ? Vfo::B : Vfo::A;
    s.DdsTransmitting = block[17] == 1;
    s.ModeInForce = block[18];
    s.Rit = block[19] == 1;
    s.Xit = block[20] == 1;
    s.Split = block[21] == 1;
    s.Band = {block[22], block[23]};
    s.SignalLevel = block[24];
    s.Attenuator = block[25] == 1;
    s.NoiseReduction = block[26] == 1;
    return s;
}

std::array<uint8_t, DdsStatus::Size> DdsStatus::encode() const
{
    // Zeroed first because byte 27 has no field: decode skips it and encode leaves it 0.
    std::array<uint8_t, Size> b{};
    Vfos[0].encode(b.data());
    Vfos[1].encode(b.data() + 8);
    b[16] = ActiveVfo == Vfo::B ? 1 : 0;
    b[17] = DdsTransmitting ? 1 : 0;
    b[18] = ModeInForce;
    b[19] = Rit ? 1 : 0;
    b[20] = Xit ? 1 : 0;
    b[21] = Split ? 1 : 0;
    b[22] = Band[0];
    b[23] = Band[1];
    b[24] = SignalLevel;
    b[25] = Attenuator ? 1 : 0;
    b[26] = NoiseReduction ? 1 : 0;
    return b;
}

}  // namespace tarvik

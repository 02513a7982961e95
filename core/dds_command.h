#pragma once
// What the panel writes: a command (letter, VFO, value) after "$$$DDS_B" and a
// frequency (Hz, VFO) after "$$$DDS_F".
#include <array>
#include <cstdint>

#include "core/dds_status.h"

namespace tarvik {

struct DdsCommand {
    char CommandLetter = 'A';
    uint8_t CommandVfo = 0;
    // Only some letters carry a value; the others send whatever the previous command
    // left here, which the controller ignores.
    uint8_t CommandValue = 0;

    static constexpr int Size = 3;
    std::array<uint8_t, Size> encode() const;
};

struct FrequencyWrite {
    int32_t NewFrequency = 0;
    Vfo FrequencyVfo = Vfo::A;

    static constexpr int Size = 5;
    std::array<uint8_t, Size> encode() const;
};

}  // namespace tarvik

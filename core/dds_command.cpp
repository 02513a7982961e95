/*
 * Packs the panel's two writes into fixed-size byte arrays, a frequency low byte first: 7040000
 * (0x006B6C00) goes out as 00 6C 6B 00, then the VFO.
 */
#include "core/dds_command.h"

namespace tarvik {

std::array<uint8_t, DdsCommand::Size> DdsCommand::encode() const
{
    return {static_cast<uint8_t>(CommandLetter), CommandVfo, CommandValue};
}

std::array<uint8_t, FrequencyWrite::Size> FrequencyWrite::encode() const
{
    const uint32_t u = static_cast<uint32_t>(NewFrequency);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(FrequencyVfo)};
}

}  // namespace tarvik

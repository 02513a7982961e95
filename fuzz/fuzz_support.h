#pragma once
// Fuzz targets run the parsers with every message box answered silently and no
// pauses, so only the parsing is exercised.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/runtime.h"

namespace tarvik::fuzz {

class SilentMessages final : public Messages {
public:
    MsgButton show(MsgIcon, const std::string&, const std::string&, int buttons) override
    {
        return firstButton(buttons);
    }
};

inline void quietRuntime()
{
    static VirtualClock clock;
    static SilentMessages messages;
    static bool installed = false;
    if (!installed) {
        installRuntime(&clock, &messages);
        installed = true;
    }
}

inline std::string text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace tarvik::fuzz

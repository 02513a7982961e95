#include "config/display_adapter.h"

#include <cstdio>

namespace tarvik {

std::string hexLabel(int value)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", value & 0xFF);
    return buf;
}

std::string charLabel(int value)
{
    if (value < 32 || value > 127) return {};
    return std::string("'") + char(value) + "'";
}

std::string binaryLabel(int value)
{
    std::string s(8, '0');
    for (int bit = 0; bit < 8; ++bit)
        if (value & (1 << bit)) s[size_t(7 - bit)] = '1';
    return s;
}

std::array<uint8_t, 3> userSigRowWrite(int index, uint8_t value)
{
    return {uint8_t(index & 0xFF), uint8_t((index >> 8) & 0xFF), value};
}

}  // namespace tarvik

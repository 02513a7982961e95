/*
 * Turns the eleven port bytes into masked values and hex text and back. The table built here sets
 * both the byte order and the pins that count, and the index lookup and the mask read it, so a
 * byte's position means the same port throughout. Nothing here keeps state between calls or
 * touches the controller.
 */
#include "config/port_diagnostic.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace tarvik {

const std::array<PortInfo, PortCount>& portTable()
{
    static const std::array<PortInfo, PortCount> t = {{
        {'A', 0xFF}, {'B', 0xFF}, {'C', 0xFF}, {'D', 0x83}, {'E', 0xFF}, {'F', 0xFF},
        {'G', 0x3F}, {'H', 0xFF}, {'J', 0xFF}, {'K', 0xFF}, {'L', 0xFF},
    }};
    return t;
}

int portIndex(char letter)
{
    for (int i = 0; i < PortCount; ++i)
        if (portTable()[size_t(i)].letter == letter) return i;
    return -1;
}

PortBytes portsMasked(const PortBytes& b)
{
    PortBytes out{};
    // Port D shows the effect: 0xFF & 0x83 leaves 0x83, so bits 2 to 6 come out as 0.
    for (size_t i = 0; i < out.size(); ++i) out[i] = b[i] & portTable()[i].boxes;
    return out;
}

bool boxOnlyChangesItself(char letter, int bit)
{
    struct Pin {
        char letter;
        int bit;
    };
    static const Pin quiet[] = {{'E', 4}, {'E', 2}, {'F', 5}, {'H', 7},
                                {'H', 1}, {'H', 0}, {'L', 7}, {'L', 0}};
    for (const Pin& p : quiet)
        if (p.letter == letter && p.bit == bit) return true;
    return false;
}

std::string portsHexText(const PortBytes& b)
{
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", b[i]);
        s += buf;
    }
    return s;
}

bool parsePortsHex(const std::string& text, PortBytes& out)
{
    // Eleven bytes of one or two digits each, or the 22 digits in one piece.
    std::vector<std::string> tokens(1);
    for (char c : text) {
        if (c == ' ' || c == ',' || c == ':') {
            // A new token starts only when the last one holds digits, so a run of separators such
            // as ", " counts as one.
            if (!tokens.back().empty()) tokens.emplace_back();
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        tokens.back() += c;
    }
    // A trailing separator leaves an empty token behind. Empty text does too, and then fails the
    // count below.
    if (tokens.back().empty()) tokens.pop_back();
    if (tokens.size() == 1 && tokens[0].size() == 2 * PortCount) {
        const std::string all = tokens[0];
        tokens.clear();
        for (size_t i = 0; i < PortCount; ++i) tokens.push_back(all.substr(2 * i, 2));
    }
    if (tokens.size() != PortCount) return false;
    for (size_t i = 0; i < out.size(); ++i) {
        if (tokens[i].size() > 2) return false;
        // One or two checked hex digits give at most 255, so stoi cannot throw and the cast loses
        // nothing.
        out[i] = uint8_t(std::stoi(tokens[i], nullptr, 16));
    }
    return true;
}

}  // namespace tarvik

/*
 * Packs signed hertz values into bytes, lowest byte first, and sends them as configuration
 * commands; it also converts such values to and from text with grouped digits. The senders share
 * one buffer builder and differ in command and length, the fifth byte going out only with the
 * enable flag. The text and step functions touch no device.
 */
#include "trxpanel/dds_clock_blocks.h"

#include <limits>

#include "link/exchange.h"

namespace tarvik {

std::array<uint8_t, 5> ddsClockSendBuffer(int32_t value, bool enable)
{
    // Unsigned shifts keep the two's complement pattern: -2 becomes FE FF FF FF.
    const uint32_t u = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(enable ? 1 : 0)};
}

namespace {
bool sendValue(TUsb& usb, const char* command, int32_t hz)
{
    const auto b = ddsClockSendBuffer(hz);
    return writeExchange(usb, command, 0, b.data(), 4);
}
}  // namespace

bool sendDdsClock(TUsb& usb, int32_t hz) { return sendValue(usb, "$$$CFG_D", hz); }
bool sendUsbOffset(TUsb& usb, int32_t hz) { return sendValue(usb, "$$$CFG_U", hz); }
bool sendLsbOffset(TUsb& usb, int32_t hz) { return sendValue(usb, "$$$CFG_L", hz); }

bool sendCwOffset(TUsb& usb, int32_t hz, bool enable)
{
    const auto b = ddsClockSendBuffer(hz, enable);
    return writeExchange(usb, "$$$CFG_C", 0, b.data(), 5);
}

std::string offsetText(int32_t hz)
{
    // Widened first, because negating the lowest int32_t would overflow.
    const int64_t v = hz;
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "(" + out + ")" : out;
}

// On failure hz keeps its old value.
bool parseOffsetText(const std::string& text, int32_t& hz)
{
    std::string t;
    for (char c : text)
        if (c != ' ' && c != ',') t += c;
    bool negative = false;
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        negative = true;
        t = t.substr(1, t.size() - 2);
    } else if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t.erase(0, 1);
    }
    const size_t point = t.find('.');
    if (point != std::string::npos) {
        // Decimals are checked, then cut off without rounding: "(1,234.9)" gives -1234.
        if (t.find_first_not_of("0123456789", point + 1) != std::string::npos) return false;
        t.resize(point);
    }
    // Twelve digits at most, so stoll cannot throw; the int32_t range is tested afterwards.
    if (t.empty() || t.size() > 12 || t.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int64_t v = std::stoll(t);
    if (negative) v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    hz = static_cast<int32_t>(v);
    return true;
}

int32_t stepOffset(int32_t hz, int increment, bool downButton)
{
    // With downButton the increment is added: 100 and 10 give 110, otherwise 90. The 64-bit sum
    // lets overflow clamp instead of wrapping.
    const int64_t v = int64_t(hz) + (downButton ? increment : -int64_t(increment));
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace tarvik

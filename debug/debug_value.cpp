/*
 * Turns the three strings of a debug row, type, show-as and value, into a DebugValueCell, and
 * flattens such a cell into one line of text. debugValueCell settles the cases that need no number
 * first, then parses the value once and formats it as hexadecimal, decimal or hexadecimal with
 * binary. The functions keep no state between calls.
 */
#include "debug/debug_value.h"

#include "debug/debug_reply.h"

namespace tarvik {

namespace {

char first(const std::string& s) { return s.empty() ? '\0' : s[0]; }

// The do loop runs at least once, so 0 gives "0". minDigits only pads and never cuts: 0x1A5 with 2
// digits stays "1A5", while 0xA becomes "0A".
std::string hexText(uint32_t v, int minDigits)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    while (static_cast<int>(s.size()) < minDigits) s.insert(s.begin(), '0');
    return s;
}

int hexDigitsFor(char type)
{
    switch (type) {
    case 'B': return 2;
    case 'W': return 4;
    case 'L': return 8;
    default: return 1;
    }
}

}  // namespace

uint32_t debugRowColour(const std::string& showAs)
{
    return first(showAs) == 'S' ? DebugColour::Green : DebugColour::Black;
}

std::string binaryGroups(uint32_t v, int bits)
{
    std::string s;
    for (int i = bits - 1; i >= 0; --i) {
        s += ((v >> i) & 1u) ? '1' : '0';
        // The test on i > 0 keeps a space from trailing after the last group: with 8 bits only i =
        // 4 adds one, as in "1010 0101".
        if (i > 0 && i % 4 == 0) s += ' ';
    }
    return s;
}

DebugValueCell debugValueCell(const std::string& type, const std::string& showAs,
                              const std::string& value)
{
    const char t = first(type);
    const char s = first(showAs);
    DebugValueCell c;
    if (t == 'S') {
        // Text is shown as text, whatever show-as asks for.
        c.kind = DebugValueCell::Kind::Labelled;
        c.Label = "str   ";
        c.Text = value;
        return c;
    }
    c.Text = value;
    c.Colour = debugRowColour(showAs);
    if (s != 'H' && s != 'D' && s != 'B') return c;
    if (s == 'B' && t != 'B' && t != 'W') {
        c.kind = DebugValueCell::Kind::Blank;
        c.Text.clear();
        return c;
    }
    int64_t n = 0;
    // A value that is not a number stays as the controller sent it, drawn by the grid
    // without a label, so nothing reads as a converted number.
    if (!parseDebugInteger(value, n)) return c;
    // Keeps the low 32 bits, so an n of -1 is shown as FFFFFFFF or 4294967295. The type does not
    // mask the hexadecimal text, whereas the binary part takes just its 8 or 16 low bits.
    const uint32_t u = static_cast<uint32_t>(n);
    c.kind = DebugValueCell::Kind::Labelled;
    switch (s) {
    case 'H':
        c.Label = "hex  ";
        c.Text = hexText(u, hexDigitsFor(t));
        c.Colour = DebugColour::Navy;
        break;
    case 'D':
        c.Label = "dec  ";
        c.Text = std::to_string(u);
        c.Colour = DebugColour::Black;
        break;
    default:  // 'B' with type 'B' or 'W'
        c.Label = "hex  ";
        c.Text = hexText(u, hexDigitsFor(t));
        c.Colour = DebugColour::Navy;
        c.BinLabel = "bin  ";
        c.BinText = binaryGroups(u, t == 'B' ? 8 : 16);
        break;
    }
    return c;
}

std::string debugCellText(const DebugValueCell& cell)
{
    switch (cell.kind) {
    case DebugValueCell::Kind::Blank: return {};
    case DebugValueCell::Kind::Plain: return cell.Text;
    case DebugValueCell::Kind::Labelled: break;
    }
    std::string s = cell.Label + cell.Text;
    if (!cell.BinLabel.empty()) s += "  " + cell.BinLabel + cell.BinText;
    return s;
}

}  // namespace tarvik

/*
 * Writes finished text to a stream, first rewriting what a terminal would act on when the stream
 * is one. terminalSafe walks the text and lets utf8At decide whether a byte of 0x80 or above
 * starts a whole character.
 */
#include "app/cli_output.h"

namespace tarvik {

namespace {

// Writes the lowest digits hex digits of v, highest first: 0x1b with 2 digits gives 1 (shift 4),
// then b (shift 0).
void appendHex(std::string& out, const char* prefix, unsigned v, int digits)
{
    static const char hex[] = "0123456789abcdef";
    out += prefix;
    for (int i = digits - 1; i >= 0; --i) out += hex[(v >> (4 * i)) & 15];
}

// The length of the well-formed UTF-8 sequence at s[i] (0 when it is not one) and its
// code point.
size_t utf8At(std::string_view s, size_t i, char32_t& cp)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    size_t n;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

std::string terminalSafe(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
                appendHex(out, "\\x", c, 2);
            else
                out += char(c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t n = utf8At(text, i, cp);
        if (n == 0) {
            appendHex(out, "\\x", c, 2);
            // Only the one bad byte is skipped, so a good character right behind it is still read.
            ++i;
        } else if (cp <= 0x9F) {
            appendHex(out, "\\u", unsigned(cp), 4);
            i += n;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

bool writeCliOutput(std::FILE* f, const std::string& text, bool terminal)
{
    const std::string shown = terminal ? terminalSafe(text) : text;
    if (!shown.empty() && std::fwrite(shown.data(), 1, shown.size(), f) != shown.size()) return false;
    return std::fflush(f) == 0;
}

}  // namespace tarvik

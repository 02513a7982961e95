#pragma once
// The single-byte code pages of RTF text: \'hh escapes are bytes of the code page of the
// current font's character set, or of the document's \ansicpgN.
namespace tarvik::rtf {

// The characters 0x80-0xFF of a code page, or null when it is not one we know (the
// multi-byte Far East pages among them).
const char16_t* upperHalf(int codePage);

// The code page of a font's \fcharsetN; docCodePage where the set names none.
inline int codePageOfCharset(int charset, int docCodePage)
{
    switch (charset) {
    case 0: return 1252;    // ANSI
    case 77: return 10000;  // Mac
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 238: return 1250;  // Eastern Europe
    default: return docCodePage;  // 1 default, 2 symbol and the rest
    }
}

// One byte of a code page as UTF-16 (U+FFFD where it has none).
inline char16_t decodeByte(unsigned char b, int codePage)
{
    if (b < 0x80) return b;
    if (const char16_t* t = upperHalf(codePage)) return t[b - 0x80];
    return codePage == 28591 ? char16_t(b) : u'\uFFFD';
}

// The code page 1252 byte of a character, or -1 when 1252 has none.
inline int encode1252(char16_t c)
{
    if (c < 0x80) return c;
    if (c >= 0xA0 && c <= 0xFF) return c;
    const char16_t* t = upperHalf(1252);
    for (int i = 0; i < 0x20; ++i)
        if (t[i] == c && c != u'\uFFFD') return 0x80 + i;
    return -1;
}

}  // namespace tarvik::rtf

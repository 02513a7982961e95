#pragma once
// Hostile RTF documents of a given size, for the reader's tests and benchmark: each
// makes a reader that searches its tables for every byte or paragraph, or copies its
// paragraph formats, slow down with the square of the input or grow far past it.
#include <cstddef>
#include <string>

namespace tarvik::test {

// A table of `fonts` fonts, then text in a font the table does not have, `bytes` of
// `fill` (0x01 bytes are dropped as no text; letters are text).
inline std::string fontsThenBytes(int fonts, size_t bytes, char fill)
{
    std::string s = "{\\rtf1\\ansi{\\fonttbl";
    for (int i = 0; i < fonts; ++i) s += "{\\f" + std::to_string(i) + "\\fcharset204 Font " + std::to_string(i) + ";}";
    s += "}\\f99999 ";
    s.append(bytes, fill);
    return s + "}";
}

// A list override table of one list, named again and again, then paragraphs that
// each name the list by its override: half the bytes each.
inline std::string overridesThenListParagraphs(size_t bytes)
{
    std::string s = "{\\rtf1\\ansi{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc23}}}"
                    "{\\*\\listoverridetable";
    while (s.size() < bytes / 2) s += "{\\listoverride\\listid1\\ls1}";
    s += "}";
    while (s.size() < bytes) s += "\\ls1 x\\par ";
    return s + "}";
}

// One paragraph format with 64 tab stops, then as many short paragraphs as fit.
inline std::string tabStopsOnEveryParagraph(size_t bytes)
{
    std::string s = "{\\rtf1\\ansi\\pard";
    for (int i = 1; i <= 64; ++i) s += "\\tx" + std::to_string(i * 100);
    s += " ";
    while (s.size() < bytes) s += "x\\par ";
    return s + "}";
}

// 64 tab stops, then groups opened and closed around every character: each group
// starts with the paragraph format of the one around it.
inline std::string deepGroupsWithTabStops(size_t bytes)
{
    std::string s = "{\\rtf1\\ansi\\pard";
    for (int i = 1; i <= 64; ++i) s += "\\tx" + std::to_string(i * 100);
    s += " ";
    while (s.size() < bytes) s += "{{{x}}}";
    return s + "}";
}

}  // namespace tarvik::test

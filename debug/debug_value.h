#pragma once
// How the monitor draws a row: the value cell by the row's type letter T (first
// character of its type) and show-as letter S (first of its show-as), the colours and
// offsets of the drawing. The grids and tarvik-cli both take their text from here.
//
//   T      S      drawn
//   'S'    any    "str   " + the value unchanged
//   'B'    'H'    "hex  " + at least 2 hex digits      'W' 4, 'L' 8, other: no padding
//   not S  'D'    "dec  " + the value as 32-bit unsigned
//   'B'    'B'    "hex  " 2 digits, then "bin  " + 8 bits in groups of four
//   'W'    'B'    "hex  " 4 digits, then "bin  " + 16 bits in groups of four
//   other  'B'    nothing
//   not S  other  the value unchanged, in the row colour
#include <cstdint>
#include <string>

namespace tarvik {

// Colours as 0xRRGGBB.
namespace DebugColour {
constexpr uint32_t Name = 0x0000FF;   // blue
constexpr uint32_t Navy = 0x000080;   // hexadecimal and binary values
constexpr uint32_t Black = 0x000000;  // decimal and text values, plain rows
constexpr uint32_t Teal = 0x008080;   // labels and the Id column
constexpr uint32_t Green = 0x008000;  // rows whose show-as is 'S'
}  // namespace DebugColour

// Pixels: drawing starts this far in from the cell's left and top edges; the value
// follows its label this far from the label's start; the binary part begins this far
// from the cell's left edge; names end this far before the cell's right edge.
constexpr int DebugCellInset = 2;
constexpr int DebugLabelOffset = 25;
constexpr int DebugBinaryColumn = 65;
constexpr int DebugNameRightGap = 6;

struct DebugValueCell {
    enum class Kind {
        Plain,     // the grid draws Text unchanged in the row colour
        Labelled,  // Label (italic teal), then Text (bold, Colour)
        Blank,     // nothing
    };
    Kind kind = Kind::Plain;
    std::string Label;
    std::string Text;
    uint32_t Colour = DebugColour::Black;
    // The binary part after a hexadecimal value ("bin  ", "1010 0101"), or empty.
    std::string BinLabel;
    std::string BinText;
};

DebugValueCell debugValueCell(const std::string& type, const std::string& showAs,
                              const std::string& value);
// The colour the grid draws a row's own cells in: green when S is 'S'.
uint32_t debugRowColour(const std::string& showAs);
// The low `bits` bits, most significant first, in groups of four.
std::string binaryGroups(uint32_t v, int bits);
// A cell as one line of text ("hex  A5  bin  1010 0101"), for the command line.
std::string debugCellText(const DebugValueCell& cell);

}  // namespace tarvik

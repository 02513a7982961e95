#pragma once
// What the panel shows for one status block, decided without widgets: the window
// applies it to its controls and `tarvik-cli dds status` prints it, so both read a
// status the same way.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/dds_status.h"

namespace tarvik {

// Colours as 0xRRGGBB.
namespace ddscolour {
constexpr uint32_t Yellow = 0xFFFF00, MoneyGreen = 0xC0DCC0;
constexpr uint32_t Grey = 0x808080, White = 0xFFFFFF, Black = 0x000000;
constexpr uint32_t Blue = 0x0000FF, Navy = 0x000080, Aqua = 0x00FFFF, SkyBlue = 0xA6CAF0;
constexpr uint32_t Red = 0xFF0000, Lime = 0x00FF00;
constexpr uint32_t PaleGreen = 0xE0FFE0, PaleYellow = 0xFFFFE0, PaleRed = 0xFFE0E0;
constexpr uint32_t Green = 0x008000;
}  // namespace ddscolour

struct ButtonLook {
    std::string Text;
    std::optional<uint32_t> Face;  // nullopt: the normal button face
    uint32_t TextColour = ddscolour::Black;
    bool Bold = false;
    bool Visible = true;
};

struct DdsIndicators {
    // The VFO whose display is lit yellow and carries "Transmit" while transmitting:
    // with RIT or XIT plus split, transmitting moves to the other VFO.
    Vfo ShownVfo = Vfo::A;
    std::array<uint32_t, 2> DigitColour{};
    std::array<int, 2> ModeChecked{};  // 0..3, -1 none
    std::array<ButtonLook, 2> Filter, FrontEnd;
    // Green, yellow, red; nullopt for an unknown colour set, which leaves them.
    std::array<std::optional<std::array<ButtonLook, 3>>, 2> Colours;
    ButtonLook Xit, Rit, Split, NoiseReduction, Attenuator, Mox;
    std::array<bool, 2> TransmitMarker{};
    std::string LetterA, LetterB;
    std::array<std::string, 2> Band;
    bool ShowSmeter = true;  // else the SWR meter panel
    bool SmeterEnabled = true;
    int SmeterLit = 0;

    static DdsIndicators from(const DdsStatus& s);
};

// The colour buttons before the first status: all pale with grey text.
std::array<ButtonLook, 3> paleColourButtons();
const char* modeName(int mode);  // "LSB", "USB", "CWL", "CWH" or "?"

}  // namespace tarvik

/*
 * Translates one decoded status into texts, colours and flags without touching a widget or keeping
 * any state. DdsIndicators::from first settles which VFO is shown, then fills the entries of both
 * VFOs and last the shared buttons and the meter.
 */
#include "trxpanel/dds_indicators.h"

#include "core/meter_scale.h"
#include "trxpanel/band_table.h"

namespace tarvik {

using namespace ddscolour;

const char* modeName(int mode)
{
    static const char* names[] = {"LSB", "USB", "CWL", "CWH"};
    return mode >= 0 && mode < 4 ? names[mode] : "?";
}

std::array<ButtonLook, 3> paleColourButtons()
{
    return {ButtonLook{"Green", PaleGreen, Grey}, ButtonLook{"Yellow", PaleYellow, Grey},
            ButtonLook{"Red", PaleRed, Grey}};
}

namespace {

std::optional<std::array<ButtonLook, 3>> colourButtons(uint8_t set)
{
    // Starting from the pale set means that at most one button is lit. An unknown set returns
    // nullopt instead of the pale buttons, so the caller can tell the two apart.
    auto b = paleColourButtons();
    switch (set) {
    case 1: b[0] = {"Green", Green, White}; break;
    case 2: b[1] = {"Yellow", Yellow, Black}; break;
    case 3: b[2] = {"Red", Red, Black}; break;
    default: return std::nullopt;
    }
    return b;
}

ButtonLook onOff(bool on, const char* onText, const char* offText)
{
    if (on) return {onText, SkyBlue, Navy, true};
    return {offText, std::nullopt, Navy, false};
}

}  // namespace

DdsIndicators DdsIndicators::from(const DdsStatus& s)
{
    DdsIndicators d;
    const bool swapped = (s.Rit || s.Xit) && s.Split;
    // The other VFO is shown only while transmitting. With RIT and split on and A active, A is
    // shown on receive and B on transmit, while the letters read R and T in both cases.
    d.ShownVfo = swapped && s.DdsTransmitting ? otherVfo(s.ActiveVfo) : s.ActiveVfo;
    for (int i = 0; i < 2; ++i) {
        const VfoRecord& r = s.Vfos[size_t(i)];
        const bool shown = static_cast<int>(d.ShownVfo) == i;
        d.DigitColour[size_t(i)] = shown ? Yellow : MoneyGreen;
        // Modes 0 to 3 select a mode button; a larger number gives -1, so none is checked.
        d.ModeChecked[size_t(i)] = r.Mode <= 3 ? r.Mode : -1;
        ButtonLook filter{r.Filter != 0 ? "Narrow" : "Wide"};
        filter.Visible = r.Mode <= 1;  // CW has its own filters
        d.Filter[size_t(i)] = filter;
        d.FrontEnd[size_t(i)] = {r.FrontEnd == 1 ? "Best IP3" : "Best NF"};
        d.Colours[size_t(i)] = colourButtons(r.ColourSet);
        d.TransmitMarker[size_t(i)] = s.DdsTransmitting && shown;
        d.Band[size_t(i)] = bandText(s.Band[size_t(i)]);
    }
    d.Xit = s.Xit ? ButtonLook{"XIT mode", std::nullopt, Blue, true}
                  : ButtonLook{"XIT off", std::nullopt, Navy, false};
    d.Rit = s.Rit ? ButtonLook{"RIT mode", std::nullopt, Blue, true}
                  : ButtonLook{"RIT off", std::nullopt, Navy, false};
    // Bold depends on RIT or XIT and not on Split itself, so "Split off" is bold too while either
    // of them is on.
    d.Split = s.Split ? ButtonLook{"Split ON", Aqua, Black, s.Rit || s.Xit}
                      : ButtonLook{"Split off", std::nullopt, Navy, s.Rit || s.Xit};
    d.Mox = {"MOX", s.DdsTransmitting ? Red : Lime, Black, true};
    d.LetterA = swapped ? "R" : "A";
    d.LetterB = swapped ? "T" : "B";
    d.NoiseReduction = onOff(s.NoiseReduction, "NR TK on", "NR TK off");
    d.Attenuator = onOff(s.Attenuator, "Atten ON", "Atten OFF");
    d.ShowSmeter = !s.DdsTransmitting;
    d.SmeterEnabled = !s.DdsTransmitting;
    // The signal level is ignored while transmitting, so the hidden S-meter holds no lit segments.
    d.SmeterLit = s.DdsTransmitting ? 0 : smeterSegments(s.SignalLevel);
    return d;
}

}  // namespace tarvik

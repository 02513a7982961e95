/*
 * Implements the "dsp" command-line verb, which prints the DSP's status or its meters, or writes
 * one parameter. The verb checks its arguments first, then the connection, and only then builds a
 * DspPanelLogic for the one run. The logic does the exchanges over USB and holds what they
 * brought; the helpers turn that state into text. Results go to the context's out and messages to
 * its err, with exit code 0 for success, 1 when the controller or the parameter files fail, and 2
 * for wrong usage.
 */
#include "dsppanel/dsppanel_cli.h"

#include <memory>
#include <string>

#include "core/cli_verbs.h"
#include "core/link_context.h"
#include "core/params.h"
#include "core/settings.h"
#include "dsppanel/dsp_panel_logic.h"
#include "link/usb_session.h"

namespace tarvik {

namespace {
const char* const ModeNames[4] = {"LSB", "USB", "CW_L", "CW_U"};

std::string onOff(bool on) { return on ? "on" : "off"; }

// Takes one to three decimal digits, so a sign, a space or an empty string is refused. The length
// limit also keeps std::stoi from throwing on a huge number. "255" passes; "256" returns false but
// has already been stored in v, so use v only after true.
bool parseByte(const std::string& s, int& v)
{
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    v = std::stoi(s);
    return v <= 255;
}

int status(CliContext& c, DspPanelLogic& logic)
{
    const auto r = logic.ReadStatus(c.link.usb());
    if (!r.ok) {
        c.err = "No DSP status from the controller.\n";
        return 1;
    }
    const DspStatus& s = logic.Status;
    std::string o;
    // Mode indexes a table of four names, so a value above 3 prints "?" instead of reading past
    // its end.
    o += "mode: " + std::string(logic.Mode <= 3 ? ModeNames[logic.Mode] : "?") + "\n";
    o += "colour set: " + std::to_string(logic.ColourSet) + "\n";
    o += "NR + TK: " + onOff(s.switchOn(1)) + "\n";
    o += "noise blanker: " + onOff(s.switchOn(3)) + "\n";
    o += "auto notch: " + onOff(s.switchOn(4)) + "\n";
    o += "manual notch: " + onOff(s.switchOn(5)) + "\n";
    o += "VOX / QSK: " + onOff(s.switchOn(7)) + "\n";
    // The mode decides what this line and the next one report: QRO/QRP and spot in CW, compressor
    // and filter otherwise.
    o += logic.isCw() ? "QRO/QRP: " + std::string(logic.QroQrp ? "QRO" : "QRP") + "\n"
                      : "speech compressor: " + onOff(s.switchOn(9)) + "\n";
    o += logic.isCw() ? "CW spot: " + onOff(logic.FilterWidth != 0) + "\n"
                      : "filter: " + std::string(logic.FilterWidth ? "Nar." : "Wide") + "\n";
    for (int r = 1; r <= DspRowCount; ++r) {
        const DspGridRow& row = logic.row(r);
        std::string line = std::to_string(row.USERNO) + "  " + row.PARAMNAME;
        // A VALUE of 255 prints as "-" in place of the row's display text.
        line += "  " + (row.VALUE == 255 ? std::string("-") : row.DISPLAYVALUE());
        if (logic.setValueIs254(r)) line += "  (green)";
        if (row.ENCODER) line += "  enc " + encoderText(row.ENCODER);
        o += line + "\n";
    }
    c.out += o;
    return 0;
}

int telemetry(CliContext& c, DspPanelLogic& logic)
{
    // The outcome is not tested here: only a failed telemetry read ends the verb with an error.
    logic.ReadFullScale(c.link.usb());
    if (!logic.ReadTelemetry(c.link.usb())) {
        c.err = "No DSP telemetry from the controller.\n";
        return 1;
    }
    std::string o = logic.Transmitting ? "transmitting\n" : "receiving\n";
    // Meters is read from index 1 to 8; element 0 is not printed.
    for (int i = 1; i <= 8; ++i) {
        const MeterRow& m = logic.Meters[size_t(i)];
        o += m.NAME + "  " + m.HEX + "  " + m.PERCENT + "  " + std::to_string(m.DB) + "dB\n";
    }
    const DspTelemetryBlock& t = logic.Telemetry;
    const GainFigures& g = logic.GainInfo;
    // Transmit has just the VOGAD gain here, while receive has the S-meter and the gain chain. The
    // power line below is printed in both states.
    if (logic.Transmitting) {
        o += "VOGAD gain " + std::to_string(g.vogad) + "dB\n";
    } else {
        o += "S-meter: " + SmeterText(t.smeterDb()) + "  bars " +
             std::to_string(smeterBars(t.barPattern())) + "/12" + (t.hang() ? "  Hang" : "") +
             (t.spike() ? "  Spike" : "") + "\n";
        o += "dac " + std::to_string(g.dac) + "  AD603 gain " + std::to_string(g.ad603) +
             "dB  ADC " + std::to_string(g.adc) + "dB  AGC " + std::to_string(g.agc) + "dB\n";
        o += "Gain " + std::to_string(g.total) + "dB  headroom " + std::to_string(g.headroom) +
             "dB\n";
    }
    o += "forward " + std::to_string(logic.Power.forward) + "/31  reflected " +
         std::to_string(logic.Power.reflected) + "/31  SWR " + std::to_string(logic.Power.swr) +
         "/31\n";
    c.out += o;
    return 0;
}
}  // namespace

int verbDsp(CliContext& c)
{
    const std::string sub = c.args.empty() ? "" : c.args[0];
    if (sub != "status" && sub != "telemetry" && sub != "set") {
        c.err = "usage: tarvik-cli dsp status [--vale DIR] | dsp telemetry | dsp set INDEX VALUE\n";
        return 2;
    }
    int index = 0, value = 0;
    // The count is tested first, so args[1] and args[2] exist when they are parsed. "set 100 255"
    // passes; "set 0 5" and "set 101 5" parse as bytes but fail the index range. This comes before
    // the connection check, so wrong usage gives 2 even with no controller.
    if (sub == "set" && (c.args.size() != 3 || !parseByte(c.args[1], index) ||
                         !parseByte(c.args[2], value) || index < 1 || index > 100)) {
        c.err = "usage: tarvik-cli dsp set INDEX VALUE   (INDEX 1 to 100, VALUE 0 to 255)\n";
        return 2;
    }
    if (!c.link.usb().CheckConnection()) {
        c.err = NoControllerFound;
        return 1;
    }
    // With a Vale folder the rows get their names and multipliers from its parameter files.
    std::unique_ptr<TParams> params;
    const std::string vale = c.option("--vale");
    if (sub == "status" && !vale.empty()) {
        KvxIniData_type kvx;
        ReadKvxIni(vale, kvx);
        params = std::make_unique<TParams>(vale, kvx.ParamsFile);
        if (!params->LoadParams()) {
            c.err = "Cannot read the parameter files of " + vale + "\n";
            return 1;
        }
    }
    // The logic gets a plain pointer, null unless status was given a folder. params is declared
    // earlier and so outlives the logic.
    DspPanelLogic logic(params.get());
    if (sub == "status") return status(c, logic);
    if (sub == "telemetry") return telemetry(c, logic);
    // The range checks above make both casts lossless.
    logic.WriteIndex = uint8_t(index);
    logic.WriteValue = uint8_t(value);
    if (!logic.WriteParam(c.link.usb())) {
        c.err = "The write did not reach the controller.\n";
        return 1;
    }
    c.out = "sent $$$DSP_Q " + std::to_string(index) + " " + std::to_string(value) + "\n";
    return 0;
}

const std::vector<CliVerbEntry>& dsppanelCliVerbs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<CliVerbEntry> verbs = {
        {"dsp", verbDsp, "dsp status [--vale DIR] | telemetry | set INDEX VALUE  the DSP's status, meters, or one write"},
    };
    return verbs;
}

}  // namespace tarvik

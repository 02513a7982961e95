/*
 * Turns the words after "dds" and "mox" into exchanges with the controller and its answers into
 * text. Both verbs check their arguments before they connect, so a mistyped command never touches
 * the hardware. Text for the user goes to c.out, messages to c.err; the exit code is 0 when done,
 * 2 for refused arguments and 1 when the controller could not be reached, failed, or was already
 * in transmit. Status blocks are read raw, decoded to a DdsStatus and put into words by
 * ddsStatusText, which "dds status" and "dds cmd" share.
 */
#include "trxpanel/trxpanel_cli.h"

#include <cstdlib>

#include "core/cli_verbs.h"
#include "core/link_context.h"
#include "link/exchange.h"
#include "link/usb_session.h"
#include "trxpanel/dds_indicators.h"
#include "trxpanel/dds_link.h"
#include "trxpanel/frequency_text.h"
#include "trxpanel/status_check.h"

namespace tarvik {

namespace {

// Sets other than 1 to 3, 0 among them, print as "?", so an unknown value still fills its column.
const char* colourName(uint8_t set)
{
    switch (set) {
    case 1: return "green";
    case 2: return "yellow";
    case 3: return "red";
    default: return "?";
    }
}

// v is written only on success; callers declare it without a value and must test the result before
// using it.
bool parseVfo(const std::string& s, Vfo& v)
{
    if (s == "A" || s == "a" || s == "0") v = Vfo::A;
    else if (s == "B" || s == "b" || s == "1") v = Vfo::B;
    else return false;
    return true;
}

// Takes digits only, so a sign, a space or a point is refused. The limit of 12 digits keeps atoll
// far from overflow. out is also written when the range check fails: "256" with 0..255 leaves 256
// there and returns false.
bool parseNumber(const std::string& s, long long lo, long long hi, long long& out)
{
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 12)
        return false;
    out = std::atoll(s.c_str());
    return out >= lo && out <= hi;
}

// Sets only the message; the exit code is the caller's, and both verbs return 1.
bool connect(CliContext& c)
{
    if (c.link.usb().CheckConnection()) return true;
    c.err = NoControllerFound;
    return false;
}

const char* const DdsUsage =
    "usage: tarvik-cli dds status | dds freq A|B FREQ | dds cmd LETTER VFO [VALUE]\n"
    "  FREQ in Hz (7074000), or in MHz with a point as the panel takes it (7.074, 7.074.000)\n";
const char* const MoxUsage = "usage: tarvik-cli mox on|off|toggle|status\n";

// The panel's command letters: filter, front end, mode, colour set, band step, RIT,
// XIT, split, A <> B, A > B, B > A, NR TK, attenuator, active VFO A and B.
const std::string DdsLetters = "FIMPQRXSW><NTAB";

// A status block as the panel would take it: read, and one that can be right.
bool readGoodStatus(CliContext& c, uint8_t* block)
{
    if (!readDdsStatusBlock(c.link.usb(), block)) {
        c.err = "The controller did not answer the status read.\n";
        return false;
    }
    // An empty text means that nothing is wrong with the decoded values; anything else is the
    // reason, quoted in the message.
    const std::string problem = statusProblem(DdsStatus::decode(block));
    if (!problem.empty()) {
        c.err = "The controller's status cannot be right (" + problem + "); not shown.\n";
        return false;
    }
    return true;
}

}  // namespace

std::string ddsStatusText(const DdsStatus& s)
{
    const DdsIndicators d = DdsIndicators::from(s);
    std::string out;
    for (int i = 0; i < 2; ++i) {
        const VfoRecord& r = s.Vfos[size_t(i)];
        // One line for each VFO. A filter that is not visible prints as "-", which keeps the later
        // columns in place.
        out += "VFO " + std::string(i == 0 ? d.LetterA : d.LetterB) + " " +
               frequencyText(r.Frequency) + "  " + modeName(r.Mode) + "  " +
               (d.Filter[size_t(i)].Visible ? d.Filter[size_t(i)].Text : std::string("-")) +
               "  " + d.FrontEnd[size_t(i)].Text + "  " + colourName(r.ColourSet) + "  " +
               d.Band[size_t(i)];
        // ShownVfo is compared as a number with the row, 0 for the first and 1 for the second, so
        // one line at most is marked active.
        if (static_cast<int>(d.ShownVfo) == i) out += "  active";
        if (d.TransmitMarker[size_t(i)]) out += "  Transmit";
        out += "\n";
    }
    out += d.Rit.Text + "  " + d.Xit.Text + "  " + d.Split.Text + "  " + d.NoiseReduction.Text +
           "  " + d.Attenuator.Text + "  " + (s.DdsTransmitting ? "transmitting" : "receiving");
    // The lit count and the level in dB are two views of the same meter: the first comes from the
    // indicators, the second straight from the status.
    if (d.ShowSmeter) out += "  S-meter " + std::to_string(d.SmeterLit) + "/31 (" +
                             std::to_string(s.SignalLevel) + " dB)";
    return out + "\n";
}

int verbDds(CliContext& c)
{
    // No argument gives an empty word. Like a known word with the wrong number of arguments ("dds
    // freq A"), it matches no branch below and ends at the usage text.
    const std::string sub = c.args.empty() ? "" : c.args[0];
    if (sub == "status" && c.args.size() == 1) {
        if (!connect(c)) return 1;
        uint8_t block[DdsStatus::Size];
        if (!readGoodStatus(c, block)) return 1;
        c.out = ddsStatusText(DdsStatus::decode(block));
        return 0;
    }
    if (sub == "freq" && c.args.size() == 3) {
        Vfo v;
        int64_t hz = 0;
        // The command carries the frequency as int32_t, so anything above 2147483647 must be
        // stopped here, before the casts below could change its value.
        if (!parseVfo(c.args[1], v) || !parseFrequencyText(c.args[2], hz) || hz > INT32_MAX) {
            c.err = DdsUsage;
            return 2;
        }
        // Tested before connecting, so that "nothing was sent" holds.
        if (!inReceiverRange(hz)) {
            c.err = std::to_string(hz) + " Hz is outside the receiver's range, " +
                    receiverRangeText() + "; nothing was sent.\n";
            return 2;
        }
        if (!connect(c)) return 1;
        if (!writeFrequency(c.link.usb(), {static_cast<int32_t>(hz), v})) {
            c.err = "The frequency could not be sent.\n";
            return 1;
        }
        // Repeats the frequency that was asked for; it is not read back from the controller.
        c.out = std::string("VFO ") + (v == Vfo::A ? "A " : "B ") + frequencyText(int32_t(hz)) + "\n";
        return 0;
    }
    if (sub == "cmd" && (c.args.size() == 3 || c.args.size() == 4)) {
        Vfo v;
        long long value = 0;
        // The letter must be exactly one character, because only args[1][0] is sent. VALUE is
        // limited to 0..255 since it travels as one byte: 256 would arrive as 0. Left out, it
        // stays 0.
        if (c.args[1].size() != 1 || !parseVfo(c.args[2], v) ||
            (c.args.size() == 4 && !parseNumber(c.args[3], 0, 255, value))) {
            c.err = DdsUsage;
            return 2;
        }
        // The search is case-sensitive: "F" passes, "f" is refused.
        if (DdsLetters.find(c.args[1][0]) == std::string::npos) {
            c.err = "'" + c.args[1] + "' is not a panel command; the letters are " + DdsLetters +
                    ". Nothing was sent.\n";
            return 2;
        }
        if (!connect(c)) return 1;
        uint8_t block[DdsStatus::Size] = {};
        const DdsCommand cmd{c.args[1][0], static_cast<uint8_t>(v), static_cast<uint8_t>(value)};
        if (!runDdsCommand(c.link.usb(), cmd, block)) {
            c.err = "The command could not be sent.\n";
            return 1;
        }
        c.out = ddsStatusText(DdsStatus::decode(block));
        return 0;
    }
    c.err = DdsUsage;
    return 2;
}

// The transmit bit of the DSP's telemetry, as the MOX exchange reads it.
bool readTransmitting(CliContext& c, bool& transmitting)
{
    uint8_t block[24];
    if (!readExchange(c.link.usb(), "$$$DSP_T", 50, block, sizeof block)) {
        c.err = "The DSP telemetry could not be read; nothing was switched.\n";
        return false;
    }
    // Only the top bit of byte 4 counts: 0x85 means transmitting, 0x05 receiving.
    transmitting = (block[4] & 0x80) != 0;
    return true;
}

int verbMox(CliContext& c)
{
    // Exactly one argument is taken; "mox on now" gives an empty word here and so the usage text.
    const std::string sub = c.args.size() == 1 ? c.args[0] : "";
    if (sub != "on" && sub != "off" && sub != "toggle" && sub != "status") {
        c.err = MoxUsage;
        return 2;
    }
    if (!connect(c)) return 1;
    // on, off and status need to know the present state first. toggle skips this, because
    // runMoxExchange reads the telemetry itself and picks the direction from it.
    if (sub != "toggle") {
        bool transmitting = false;
        if (!readTransmitting(c, transmitting)) return 1;
        if (sub == "status") {
            c.out = transmitting ? "transmitting\n" : "receiving\n";
            return 0;
        }
        if (sub == "on" && transmitting) {
            // Keyed by something else (PTT, key, VOX): switching it is not ours to do.
            c.err = "The transceiver is already transmitting; nothing was sent.\n";
            return 1;
        }
        // Already receiving is what was asked for, so this counts as success without sending
        // anything.
        if (sub == "off" && !transmitting) {
            c.out = "receive\n";
            return 0;
        }
        c.link.usb().device().PurgeRx();
        if (!c.link.usb().SendCommand(sub == "on" ? "$$$CTL_T" : "$$$CTL_R")) {
            c.err = "The switch command could not be sent.\n";
            return 1;
        }
        // Says which command went out; the telemetry is not read again to confirm the switch.
        c.out = sub == "on" ? "transmit\n" : "receive\n";
        return 0;
    }
    switch (runMoxExchange(c.link.usb(), 'U')) {
    case MoxResult::SentTransmit: c.out = "transmit\n"; return 0;
    case MoxResult::SentReceive: c.out = "receive\n"; return 0;
    case MoxResult::ReadFailed:
        c.err = "The DSP telemetry could not be read; nothing was switched.\n";
        return 1;
    case MoxResult::SendFailed:
        c.err = "The switch command could not be sent.\n";
        return 1;
    case MoxResult::NotOnUsb: break;
    }
    return 1;
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<CliVerbEntry>& trxpanelCliVerbs()
{
    static const std::vector<CliVerbEntry> verbs = {
        {"dds", verbDds, "dds status | freq A|B HZ|MHZ.kHz | cmd LETTER VFO [VALUE]   the transceiver's VFOs"},
        {"mox", verbMox, "mox on|off|toggle|status   transmit, receive, switch over, or say which"},
    };
    return verbs;
}

}  // namespace tarvik

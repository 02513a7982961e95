/*
 * Runs the calibration steps from the command line, without the window. verbCal() picks a handler
 * by the first argument; file-based handlers read a record, normalise it and then write, print or
 * send the result. Helpers put their message in c.err and return false, and the handler turns that
 * into exit code 1, while a wrong command line gives the usage text and 2. Normal output goes to
 * c.out, so a script can tell the two apart.
 */
#include "calib/calib_cli.h"

#include "calib/cal_link.h"
#include "calib/cal_normalise.h"
#include "calib/cal_record.h"
#include "calib/cal_summary_parts.h"
#ifdef TARVIK_HAVE_REPORTS
#include "calib/cal_summary.h"
#endif
#include "common/ini_file.h"
#include "core/link_context.h"
#include "link/usb_session.h"

namespace tarvik {

namespace {

const char* const CalUsage =
    "usage: tarvik-cli cal normalise FILE --out FILE2 | cal packet FILE --out FILE2 | cal send FILE |\n"
    "       cal adc | cal summary --fwd F --ref R [--mono] --out FILE.rtf\n";

int usage(CliContext& c)
{
    c.err = CalUsage;
    return 2;
}

// The file after the sub-verb, when it is there and is not an option.
bool fileArg(const CliContext& c, std::string& file)
{
    // args[0] is the sub-verb, so the file is args[1]; rfind with position 0 tests only whether it
    // begins with two dashes.
    if (c.args.size() < 2 || c.args[1].rfind("--", 0) == 0) return false;
    file = c.args[1];
    return true;
}

bool readRecord(CliContext& c, const std::string& file, CalRecord& r)
{
    std::string why;
    if (readCalFile(file, r, &why)) return true;
    c.err = "Cannot read the calibration file " + file + ": " + why + ".\n";
    return false;
}

// The box's text as a console line ("\n\r" and "\r\n" become line ends).
std::string consoleText(std::string t)
{
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        // Either order of the pair counts as one line end, and the extra step skips its second
        // half. "A", CR, LF, "B" becomes two lines; a lone CR or LF is copied as it is.
        if ((t[i] == '\n' && i + 1 < t.size() && t[i + 1] == '\r') ||
            (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) {
            out += '\n';
            ++i;
        } else {
            out += t[i];
        }
    }
    return out + "\n";
}

bool normalise(CliContext& c, CalRecord& entered, CalRecord& normalised)
{
    if (const std::optional<CalBox> box = Normalise(entered, normalised)) {
        c.err = consoleText(box->text);
        return false;
    }
    return true;
}

bool writeOut(CliContext& c, const uint8_t* data, size_t n)
{
    const std::string out = c.option("--out");
    // Built with an explicit length because the data is binary and may contain zero bytes. Callers
    // have already checked that --out was given.
    if (!writeFileAtomically(out, std::string(reinterpret_cast<const char*>(data), n))) {
        c.err = "Cannot write " + out + "\n";
        return false;
    }
    return true;
}

std::string curveText(const CalRecord& normalised)
{
    std::string s;
    // Powers are in hundredths of a watt: 1234 prints as "12.34 W".
    for (const CalPoint& p : normalised.Point)
        s += "ADC " + std::to_string(p.Adc) + "\t" + fixedText(p.Power, 100, 2) + " W\n";
    return s;
}

bool connect(CliContext& c)
{
    if (c.link.usb().CheckConnection()) return true;
    c.err = NoControllerFound;
    return false;
}

int calNormalise(CliContext& c)
{
    std::string file;
    if (!fileArg(c, file) || c.option("--out").empty()) return usage(c);
    CalRecord entered, normalised;
    if (!readRecord(c, file, entered) || !normalise(c, entered, normalised)) return 1;
    // The entered record is the one written, and only after normalise() has worked on it; the
    // separate normalised record serves just the printed curve.
    const CalRecord::Bytes b = entered.encode();
    if (!writeOut(c, b.data(), b.size())) return 1;
    c.out = curveText(normalised);
    return 0;
}

bool packetOf(CliContext& c, const std::string& file, CalPacket& packet)
{
    // The channel comes from the file's name alone, so a wrong suffix is refused before the file
    // is read.
    const std::optional<CalChannel> ch = channelOfFile(file);
    if (!ch) {
        c.err = "The calibration file " + file + " is neither a .fwd nor a .ref file.\n";
        return false;
    }
    CalRecord entered, normalised;
    if (!readRecord(c, file, entered) || !normalise(c, entered, normalised)) return false;
    packet = BuildCalPacket(normalised, *ch);
    return true;
}

int calPacket(CliContext& c)
{
    std::string file;
    if (!fileArg(c, file) || c.option("--out").empty()) return usage(c);
    CalPacket p{};
    if (!packetOf(c, file, p) || !writeOut(c, p.data(), p.size())) return 1;
    c.out = "checksum " + std::to_string(calPacketChecksum(p)) + "\n";
    return 0;
}

int calSend(CliContext& c)
{
    std::string file;
    // Exactly one file is accepted; a further argument is an error, not ignored, since this
    // command changes the controller.
    if (!fileArg(c, file) || c.args.size() != 2) return usage(c);
    CalPacket p{};
    // The packet is complete before the controller is looked for, so a bad file is reported
    // without any USB traffic.
    if (!packetOf(c, file, p) || !connect(c)) return 1;
    const CalSendResult r = SendCalPacket(c.link.usb(), p);
    const std::string text = consoleText(calSendText(r));
    if (r.Stage != CalSendStage::Sent) {
        c.err = text;
        return 1;
    }
    c.out = text;
    // A completed send is not yet success: a script gets 0 only if the checksum was read back and
    // equals the PC's. Otherwise c.out keeps the report and c.err adds the reason.
    if (!r.WordRead || r.ControllerChecksum != r.PcChecksum) {
        c.err = "The controller's checksum does not match what was sent.\n";
        return 1;
    }
    return 0;
}

int calAdc(CliContext& c)
{
    if (c.args.size() != 1) return usage(c);
    if (!connect(c)) return 1;
    SwrAdc adc;
    if (!ReadLiveAdc(c.link.usb(), adc)) {
        c.err = "The controller did not answer the ADC read.\n";
        return 1;
    }
    c.out = "forward ADC " + std::to_string(adc.Forward) + "\nreflected ADC " + std::to_string(adc.Reflected) +
            "\n";
    return 0;
}

#ifdef TARVIK_HAVE_REPORTS
// The summary is a document of the report layer: without it there is no `cal summary`.
int calSummary(CliContext& c)
{
    const std::string fwd = c.option("--fwd"), ref = c.option("--ref"), out = c.option("--out");
    if (fwd.empty() || ref.empty() || out.empty()) return usage(c);
    // Each file missing gets its warning and prints as zeros, as in the window; with
    // neither there is no calibration to summarise, and a script must not take the
    // all-zero document for one.
    CalRecord forward, reflected;
    // One readable file is enough to go on. The message is appended, so text already in c.err is
    // kept.
    if (LoadCalibrationFiles(fwd, ref, forward, reflected) == 0) {
        c.err += "Neither calibration file could be read: no summary was written.\n";
        return 1;
    }
    std::string error;
    if (!WriteCalSummary(forward, reflected, !c.flag("--mono"), out, error)) {
        c.err = error + "\n";
        return 1;
    }
    return 0;
}
#endif

}  // namespace

int verbCal(CliContext& c)
{
    // An unknown or absent sub-verb falls through to the usage text, as does "summary" in a build
    // without the report layer.
    const std::string sub = c.args.empty() ? "" : c.args[0];
    if (sub == "normalise") return calNormalise(c);
    if (sub == "packet") return calPacket(c);
    if (sub == "send") return calSend(c);
    if (sub == "adc") return calAdc(c);
#ifdef TARVIK_HAVE_REPORTS
    if (sub == "summary") return calSummary(c);
#endif
    return usage(c);
}

const std::vector<CliVerbEntry>& calibCliVerbs()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<CliVerbEntry> verbs = {
        {"cal", verbCal,
         "cal normalise|packet FILE --out F2 | send FILE | adc | summary --fwd F --ref R [--mono] --out F.rtf"
         "  the SWR and power calibration"},
    };
    return verbs;
}

}  // namespace tarvik

/*
 * Runs the ddsclock verb: the first argument picks a printout of the stored values or one of three
 * sends. A send checks its arguments first, then the connection, and only then runs its exchange,
 * so a mistyped value is reported without touching the controller. The result is 0 on success, 1
 * when the folder, the connection or an exchange fails, and 2 for bad arguments.
 */
#include "trxpanel/dds_clock_cli.h"

#include <filesystem>

#include "core/eemem_ini.h"
#include "core/link_context.h"
#include "link/usb_session.h"
#include "trxpanel/dds_clock_blocks.h"

namespace tarvik {

namespace {

const char* const Usage =
    "usage: tarvik-cli ddsclock show [--vale DIR] | send-clock HZ | send-offsets LSB USB | "
    "send-cw HZ on|off\n";

// A whole number of Hz as typed on the command line (a minus sign allowed).
bool hz(const std::string& s, int32_t& v)
{
    // The character test narrows what the parser would take: "-1500" passes, while "1,500",
    // "(1500)" and "1500.5" are refused here.
    return !s.empty() && s.find_first_not_of("-0123456789") == std::string::npos &&
           parseOffsetText(s, v);
}

bool connect(CliContext& c)
{
    if (c.link.usb().CheckConnection()) return true;
    c.err = NoControllerFound;
    return false;
}

// Turns an exchange's result into the exit code. The success line is appended to c.out, so the
// lines of two sends add up.
int sent(CliContext& c, bool ok, const std::string& what)
{
    if (!ok) {
        c.err = "The " + what + " could not be sent.\n";
        return 1;
    }
    c.out += what + " sent\n";
    return 0;
}

}  // namespace

int verbDdsClock(CliContext& c)
{
    const std::string sub = c.args.empty() ? "" : c.args[0];
    const size_t n = c.args.size();
    if (sub == "show") {
        // What the window shows when it opens: the values of the image.
        const std::string vale = c.option("--vale");
        if (!vale.empty() && !std::filesystem::is_directory(vale)) {
            c.err = "Cannot find your Vale folder :  " + vale + "\n";
            return 1;
        }
        EememIniData_type d;
        if (vale.empty())
            ReadEememIniText("", d);  // no folder: the defaults
        else
            ReadEememIni(vale, d);
        c.out = "DDS clock frequency (Hz)  " + std::to_string(d.ddsclock) + "\n" +
                "LSB offset (Hz)           " + offsetText(d.lsboffset) + "\n" +
                "USB offset (Hz)           " + offsetText(d.usboffset) + "\n" +
                "CWU/CWL offset (Hz)       " + offsetText(d.cwoffset) +
                (d.cwoffsetenable == 1 ? "  enabled" : "  not enabled") + "\n";
        return 0;
    }
    int32_t a = 0, b = 0;
    if (sub == "send-clock" && n == 2) {
        if (!hz(c.args[1], a) || a < DdsClockMin || a > DdsClockMax) {
            c.err = "The DDS clock must be 5000000 to 500000000 Hz.\n";
            return 2;
        }
        if (!connect(c)) return 1;
        return sent(c, sendDdsClock(c.link.usb(), a), "DDS clock");
    }
    if (sub == "send-offsets" && n == 3) {
        // Both values are parsed before anything is sent, so a bad second one cannot leave one
        // offset changed alone. Here a is the LSB value and b the USB value, in the order typed.
        if (!hz(c.args[1], a) || !hz(c.args[2], b)) {
            c.err = Usage;
            return 2;
        }
        if (!connect(c)) return 1;
        // Two exchanges, USB first, as the window's two slots run them.
        if (sent(c, sendUsbOffset(c.link.usb(), b), "USB offset") != 0) return 1;
        // Reached only once the USB offset went out. If this send fails, the USB offset stays sent
        // and c.out already says so.
        return sent(c, sendLsbOffset(c.link.usb(), a), "LSB offset");
    }
    if (sub == "send-cw" && n == 3 && (c.args[2] == "on" || c.args[2] == "off")) {
        if (!hz(c.args[1], a)) {
            c.err = Usage;
            return 2;
        }
        if (!connect(c)) return 1;
        return sent(c, sendCwOffset(c.link.usb(), a, c.args[2] == "on"), "CW offset");
    }
    c.err = Usage;
    return 2;
}

const std::vector<CliVerbEntry>& ddsClockCliVerbs()
{
    static const std::vector<CliVerbEntry> verbs = {
        {"ddsclock", verbDdsClock,
         "ddsclock show [--vale DIR] | send-clock HZ | send-offsets LSB USB | send-cw HZ on|off"
         "  the DDS clock and IF offsets"},
    };
    return verbs;
}

}  // namespace tarvik

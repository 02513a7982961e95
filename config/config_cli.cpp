/*
 * Runs the two command-line verbs: each checks its arguments, does the transfer or file work, and
 * leaves its text in c.out or c.err. The exit code is 0 for success, 1 for work refused or failed,
 * and 2 for wrong arguments, including a folder that does not exist. Arguments and consent are
 * settled before connect(), so a refused command never reaches the controller. configCliVerbs()
 * offers both verbs as a table.
 */
#include "config/config_cli.h"

#include <filesystem>

#include "common/ini_file.h"
#include "config/eemem_blocks.h"
#include "config/eemem_transfer.h"
#include "config/i2c_link.h"
#include "core/eemem_ini.h"
#include "core/link_context.h"
#include "link/usb_session.h"

namespace tarvik {

namespace {

const char* const EememUsage =
    "usage: tarvik-cli eemem blocks --vale DIR --out FILE [--defaults] | eemem save --vale DIR | "
    "eemem load --vale DIR [--defaults]\n";
const char* const I2cUsage = "usage: tarvik-cli i2c dac mixer|squarer VALUE | i2c dac read\n";

// Sets c.err itself on failure, so the callers only have to return their exit code.
bool valeOption(CliContext& c, std::string& vale)
{
    vale = c.option("--vale");
    if (vale.empty()) {
        c.err = EememUsage;
        return false;
    }
    if (!std::filesystem::is_directory(vale)) {
        c.err = "Cannot find your Vale folder :  " + vale + "\n";
        return false;
    }
    return true;
}

bool connect(CliContext& c)
{
    if (c.link.usb().CheckConnection()) return true;
    c.err = NoControllerFound;
    return false;
}

std::string consoleLines(std::string text)
{
    // Each pass searches from the start again and shortens the text by one character, so the loop
    // ends, and even "\r\r\n" comes down to a single "\n".
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.replace(p, 2, "\n");
    return text;
}

// What QueltaEemem.ini gives a Load or the block file: a file that cannot be read is an
// error; the defaults (of a missing file, or of values that are not numbers) are used
// only with --defaults, and the values that fell back are always listed.
bool eememConsent(CliContext& c, const EememIniRead& read, const std::string& vale,
                  const std::string& nothingDone, EememLoadConsent& consent)
{
    // This comes before --defaults is looked at: the option does not get past a file that exists
    // but cannot be read.
    if (!read.read()) {
        c.err += read.failureText() + ".\n" + nothingDone + ".\n";
        return false;
    }
    const bool defaults = c.flag("--defaults");
    // With --defaults the list is a notice and goes to c.out; without it the list explains the
    // refusal that follows and goes to c.err.
    if (!read.fallbacks.empty()) {
        (defaults ? c.out : c.err) +=
            "These values in QueltaEemem.ini are not numbers; their defaults are used in their "
            "place:\n" + eememFallbackLines(read.fallbacks, "\n");
    }
    if ((read.missing() || !read.fallbacks.empty()) && !defaults) {
        c.err += (read.missing() ? "QueltaEemem.ini is not in " + vale + ". " : std::string()) +
                 nothingDone + "; give --defaults to use the factory defaults.\n";
        return false;
    }
    // consent is filled in only on this path, so a caller must not use it after false.
    consent = eememConsentFor(read);
    return true;
}

// The window's result box as text; the failed block is named for the log.
int report(CliContext& c, const EememOutcome& o, const EememIniData_type& image)
{
    const std::string text = consoleLines(eememResultText(o, image));
    if (eememSucceeded(o)) {
        c.out += text + "\n";
        return 0;
    }
    c.err += text + "\n";
    // Block numbers start at 1 and the table at 0, so block 1 is entry 0. Zero or less means that
    // no block is to be named.
    if (o.failedBlock > 0) {
        const EememBlockInfo& b = eememBlocks()[size_t(o.failedBlock - 1)];
        // A failed read is named by the command that fetches the block; other failures are named
        // by the one that loads it.
        c.err += "(block " + std::to_string(o.failedBlock) + ", " +
                 (o.result == EememResult::ReadFailed ? b.saveCommand : b.loadCommand) + ")\n";
    }
    return 1;
}

}  // namespace

int verbEemem(CliContext& c)
{
    const std::string sub = c.args.empty() ? "" : c.args[0];
    std::string vale;
    if (sub == "blocks") {
        const std::string out = c.option("--out");
        if (out.empty()) {
            c.err = EememUsage;
            return 2;
        }
        if (!valeOption(c, vale)) return 2;
        EememIniData_type d;
        EememLoadConsent consent;
        const EememIniRead read = ReadEememIni(vale, d);
        // Only the yes or no matters here; the consent object itself is needed by LoadEemem()
        // alone.
        if (!eememConsent(c, read, vale, "Nothing was written", consent)) return 1;
        const std::vector<uint8_t> img = eememLoadImage(d);
        // An empty image is taken to mean that the local time offset could not be converted, and
        // the output file is then left untouched.
        if (img.empty()) {
            c.err = "The local time offset \"" + d.LocalTimeOffset +
                    "\" in QueltaEemem.ini is not a number of hours.\n";
            return 1;
        }
        // Building the string from iterators keeps the whole length, so zero bytes in the image do
        // not cut it short.
        if (!writeFileAtomically(out, std::string(img.begin(), img.end()))) {
            c.err = "Unable to write to " + out + "\n";
            return 1;
        }
        c.out += std::to_string(img.size()) + " bytes in 13 blocks written to " + out +
                 (read.missing() ? ", from the factory defaults (QueltaEemem.ini is not in " + vale + ")"
                                 : std::string()) +
                 "\n";
        return 0;
    }
    if (sub == "save" || sub == "load") {
        if (!valeOption(c, vale)) return 2;
        EememLoadConsent consent;
        // A save skips this check, since it sends no settings from the file; its consent object
        // stays unused.
        if (sub == "load" &&
            !eememConsent(c, CheckEememLoad(vale), vale, "Nothing was sent to Quelta", consent))
            return 1;
        if (!connect(c)) return 1;
        EememIniData_type image;
        ReadEememIni(vale, image);
        const EememOutcome o = sub == "save" ? SaveEemem(c.link.usb(), image, vale)
                                             : LoadEemem(c.link.usb(), image, vale, consent);
        return report(c, o, image);
    }
    c.err = EememUsage;
    return 2;
}

int verbI2c(CliContext& c)
{
    // The count is tested first, because args[0] and args[1] are read without a further check.
    if (c.args.size() < 2 || c.args[0] != "dac") {
        c.err = I2cUsage;
        return 2;
    }
    const std::string which = c.args[1];
    if (which == "read" && c.args.size() == 2) {
        if (!connect(c)) return 1;
        DacValues v;
        if (!readDacs(c.link.usb(), v)) {
            c.err = "The controller did not answer the DAC read.\n";
            return 1;
        }
        c.out = "mixer " + std::to_string(v.Mixer) + "\nsquarer " + std::to_string(v.Squarer) + "\n";
        return 0;
    }
    if ((which == "mixer" || which == "squarer") && c.args.size() == 3) {
        const std::string& n = c.args[2];
        // The order matters: only one to four digits reach std::stoi, so it can neither throw nor
        // overflow. "4095" and "0012" pass, while "4096", "-1" and "00012" are refused.
        if (n.empty() || n.size() > 4 || n.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(n) > 4095) {
            c.err = "A DAC value is 0 to 4095.\n";
            return 2;
        }
        if (!connect(c)) return 1;
        // which can only be "mixer" or "squarer" here, so whatever is not the mixer is the
        // squarer.
        if (!sendDac(c.link.usb(), which == "mixer" ? 'M' : 'S', std::stoi(n))) {
            c.err = "The DAC value could not be sent.\n";
            return 1;
        }
        c.out = which + " " + n + " sent\n";
        return 0;
    }
    c.err = I2cUsage;
    return 2;
}

const std::vector<CliVerbEntry>& configCliVerbs()
{
    // Built once on the first call and kept, so the returned reference stays valid until the
    // program ends.
    static const std::vector<CliVerbEntry> verbs = {
        {"eemem", verbEemem,
         "eemem blocks --vale DIR --out FILE [--defaults] | save --vale DIR | load --vale DIR [--defaults]   "
         "the EEMEM image"},
        {"i2c", verbI2c, "i2c dac mixer|squarer VALUE | dac read   the front end's DACs, live"},
    };
    return verbs;
}

}  // namespace tarvik

/*
 * Turns the words of one command line into a single run of a verb and an exit code. runCli reads
 * the global options into a LinkOptions, looks the first other word up in the table from allVerbs,
 * opens a LinkContext and hands the verb a CliContext with the remaining words. Text is gathered
 * in out and err, so the caller decides how it reaches the streams. runCli itself answers 2 for a
 * command line it refuses before the link is opened, and 1 for a link that does not open, an
 * exception from the verb or a failed save after a verb that succeeded.
 */
#include "app/cli.h"
#include "app/sim_serve.h"
#include "app/subsystems.h"

#include <algorithm>
#include <exception>

#include "core/link_context.h"
#include "core/program_version.h"
#include "common/runtime.h"
#include "link/exchange.h"
#include "link/usb_session.h"

namespace tarvik {

namespace {

int verbList(CliContext& c)
{
    // The lines are read after the search. An empty list counts as an error with code 1, not as an
    // empty output.
    c.link.usb().FindControllers();
    const std::vector<std::string> lines = c.link.usb().controllerLines();
    if (lines.empty()) {
        c.err = NoControllerFound;
        return 1;
    }
    for (const std::string& line : lines) c.out += line + "\n";
    return 0;
}

int verbVersion(CliContext& c)
{
    if (!c.link.usb().CheckConnection()) {
        c.err = NoControllerFound;
        return 1;
    }
    // v starts empty, and a v still empty after the call is what counts as a failed read.
    std::string v;
    c.link.usb().ReadVersion(v);
    if (v.empty()) {
        c.err = "The controller gave no valid version reply.\n";
        return 1;
    }
    c.out = v + "\n";
    return 0;
}

// The program's own verbs, then each built subsystem's table.
std::vector<CliVerbEntry> allVerbs()
{
    // The usage text lists the verbs in this order, and runCli looks them up in the same table.
    std::vector<CliVerbEntry> v = {
        {"list", verbList, "list                 the controllers found, one line each"},
        {"version", verbVersion, "version              the controller's firmware version"},
        {"sim-serve", verbSimServe, SimServeHelp},
    };
    // Each built subsystem's verbs, in the order of the build's list.
#define TARVIK_SUBSYSTEM(name) addCliVerbs_##name(v);
#include "tarvik_subsystems.inc"
#undef TARVIK_SUBSYSTEM
    return v;
}

// Digits only, and few enough that they can never overflow an int.
bool smallNumber(const std::string& n)
{
    // A sign or a blank fails too: "-1" and "12345" are refused, "0007" passes as 7. std::stoi in
    // runCli therefore gets no text it would throw on.
    return !n.empty() && n.size() <= 4 && n.find_first_not_of("0123456789") == std::string::npos;
}

std::string usageText()
{
    std::string u =
        "usage: tarvik-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
        "options (before the command):\n"
        "  --simulate           run against the built-in simulated controller and DSP\n"
        "  --sim-state FILE     keep the simulated boards' state in FILE between runs\n"
        "  --sim-boards N       the number of simulated Quelta boards on the bus (1)\n"
        "  --sim-fault F        " + std::string(SimFaultHelp) + "\n"
        "  --device PATH        " + std::string(DeviceHelp) + "\n"
        "  --trace FILE         write a trace of every device operation to FILE\n"
        "  --select N           with several controllers attached, use the Nth as `list` shows them (1)\n"
        "  --version            the program's version\n"
        "  -h, --help           this text\n"
        "commands:\n";
    for (const CliVerbEntry& v : allVerbs()) u += std::string("  ") + v.help + "\n";
    return u;
}

}  // namespace

// args holds the words after the program's name. err should come in empty, because the --sim-fault
// branch tests it to see whether a message was left there.
int runCli(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    LinkOptions lo;
    int select = 1;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word as the option's value and moves i past it, so the loop does not read
        // it again: in "--trace t.txt list", i goes from 0 to 1 here and the loop goes on at
        // "list". The word is taken whatever it looks like, even with a leading dash. At the end
        // of the line the result is false and target is unchanged.
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) return false;
            target = args[++i];
            return true;
        };
        // Global options come before the verb; what follows the verb is the verb's.
        if (!rest.empty()) {
            rest.push_back(a);
        } else if (a == "--simulate") {
            lo.simulate = true;
        } else if (a == "--sim-state") {
            if (!value(lo.simState)) { err = "--sim-state needs a file name\n"; return 2; }
        } else if (a == "--sim-boards") {
            std::string n;
            if (!value(n) || !smallNumber(n)) {
                err = "--sim-boards needs a number\n";
                return 2;
            }
            // A 0 is raised to 1, so there is at least one simulated board.
            lo.simBoards = std::max(1, std::stoi(n));
        } else if (a == "--trace") {
            if (!value(lo.trace)) { err = "--trace needs a file name\n"; return 2; }
        } else if (a == "--sim-fault") {
            std::string f;
            if (!value(f) || !parseSimFault(f, lo.simFaults, err)) {
                // With the value missing, parseSimFault was not called and err is still empty, so
                // the general message is used.
                err = (err.empty() ? std::string("--sim-fault needs a fault") : err) + "\n";
                return 2;
            }
        } else if (a == "--device") {
            std::string path;
            if (!value(path) || path.empty()) { err = "--device needs a device path\n"; return 2; }
            // The option may be repeated; each one adds a path.
            lo.devices.push_back(path);
        } else if (a == "--select") {
            std::string n;
            if (!value(n) || !smallNumber(n)) {
                err = "--select needs a controller number\n";
                return 2;
            }
            select = std::stoi(n);
        } else if (a == "-h" || a == "--help") {
            out = usageText();
            // Help ends the run at once: later words are not checked and no link is opened. The
            // same text goes to err with code 2 when no command is given.
            return 0;
        } else if (a == "-v" || a == "--version") {
            out = std::string("tarvik-cli ") + ProgramVersion + "\n";
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            // An option this program does not have, before any command.
            err = "unknown option: " + a + "\n" + usageText();
            return 2;
        } else {
            // The first word that is not an option becomes the verb. A lone "-" lands here too,
            // since the option test needs a second character.
            rest.push_back(a);
        }
    }
    if (rest.empty()) {
        err = usageText();
        return 2;
    }
    const std::vector<CliVerbEntry> verbs = allVerbs();
    // verb points into verbs, so that vector must stay unchanged until run has returned. The loop
    // has no break: of two entries with the same name, the later one is run.
    const CliVerbEntry* verb = nullptr;
    for (const CliVerbEntry& v : verbs)
        if (rest[0] == v.name) verb = &v;
    if (!verb) {
        err = "unknown command: " + rest[0] + "\n" + usageText();
        return 2;
    }
    // sim-serve is the simulated board itself: its options may follow the verb.
    if (verb->run == verbSimServe && !takeSimServeOptions(rest, lo, err)) {
        err += "\n";
        return 2;
    }
    // Checked after takeSimServeOptions, which is handed lo as well, and before the link is built
    // from lo.
    if (lo.simulate && !lo.devices.empty()) {
        err = "--device names a real device; it does not go with the simulated board\n";
        return 2;
    }

    LinkContext link(lo, appClock());
    if (!link.ok()) {
        err = link.error() + "\n";
        return 1;
    }
    // The chooser ignores the lines it is given and answers with the --select number, so nobody
    // has to be asked.
    link.usb().setChooser([select](const std::vector<std::string>&) { return select; });
    link.device().UsbErrorReport = false;

    // rest holds at least the verb here, so begin() + 1 is valid; it drops the verb's name and
    // leaves its arguments.
    CliContext ctx{link, std::vector<std::string>(rest.begin() + 1, rest.end()), out, err,
                   lo.simulate};
    int rc = 1;
    try {
        rc = verb->run(ctx);
    } catch (const std::exception& e) {
        // The last guard: a verb that meets a path or file it did not expect ends with
        // a message, never with an abort.
        err += std::string("tarvik-cli: ") + e.what() + "\n";
        rc = 1;
    }
    // The state is saved after a failed or throwing verb too. A save error is added to err but
    // replaces only a code of 0: a verb that ended with 2 still ends with 2.
    std::string saveError;
    if (!link.saveSimState(&saveError)) {
        err += saveError + "\n";
        if (rc == 0) rc = 1;
    }
    return rc;
}

}  // namespace tarvik

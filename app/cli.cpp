#include "app/cli.h"

#include "app/link_context.h"
#include "common/runtime.h"
#include "link/exchange.h"
#include "link/usb_session.h"

namespace tarvik {

namespace {
const char* usage =
    "usage: tarvik-cli [--simulate] [--sim-state FILE] [--trace FILE] [--select N] COMMAND\n"
    "commands:\n"
    "  list       the controllers found, one line each\n"
    "  version    the controller's firmware version\n";
}

int runCli(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    LinkOptions lo;
    int select = 1;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) return false;
            target = args[++i];
            return true;
        };
        if (a == "--simulate") {
            lo.simulate = true;
        } else if (a == "--sim-state") {
            if (!value(lo.simState)) { err = "--sim-state needs a file name\n"; return 2; }
        } else if (a == "--trace") {
            if (!value(lo.trace)) { err = "--trace needs a file name\n"; return 2; }
        } else if (a == "--select") {
            std::string n;
            if (!value(n) || n.empty() || n.find_first_not_of("0123456789") != std::string::npos) {
                err = "--select needs a controller number\n";
                return 2;
            }
            select = std::stoi(n);
        } else if (a == "-h" || a == "--help") {
            out = usage;
            return 0;
        } else {
            rest.push_back(a);
        }
    }
    if (rest.empty()) {
        err = usage;
        return 2;
    }

    LinkContext link(lo, appClock());
    if (!link.ok()) {
        err = link.error() + "\n";
        return 1;
    }
    link.usb().setChooser([select](const std::vector<std::string>&) { return select; });
    link.device().UsbErrorReport = false;

    int rc = 0;
    const std::string& verb = rest[0];
    if (verb == "list") {
        link.usb().FindControllers();
        for (const std::string& line : link.usb().controllerLines()) out += line + "\n";
    } else if (verb == "version") {
        if (!link.usb().CheckConnection()) {
            err = "No Quelta controller found.\n";
            rc = 1;
        } else {
            std::string v;
            link.usb().ReadVersion(v);
            if (v.empty()) {
                err = "The controller gave no valid version reply.\n";
                rc = 1;
            } else {
                out = v + "\n";
            }
        }
    } else {
        err = "unknown command: " + verb + "\n" + usage;
        rc = 2;
    }
    if (!link.saveSimState()) {
        err += "Cannot write the simulated board's state file " + lo.simState + "\n";
        if (rc == 0) rc = 1;
    }
    return rc;
}

}  // namespace tarvik

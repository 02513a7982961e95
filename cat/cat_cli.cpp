/*
 * Runs the CAT server from the command line until a signal stops it. The verb first turns its
 * arguments into settings and checks them, so a bad command line ends with 2 before anything is
 * opened. It then stacks host, rig and server, starts listening (1 when that fails) and sits in a
 * Qt event loop. The signal handler and that loop share one flag, which a timer polls; the way out
 * unkeys, stops the server and gives back the old handlers.
 */
#include "cat/cat_cli.h"

#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "cat/cat_rig.h"
#include "cat/cat_server.h"
#include "cat/cat_usb_host.h"
#include <filesystem>

#include "core/eemem_ini.h"
#include "core/link_context.h"
#include "core/settings.h"

namespace tarvik {

namespace {

// A signal handler may do little more than set a flag of this type, so the Qt calls are left to
// the loop.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void requestStop(int) { stopRequested = 1; }

const char* const ServeUsage =
    "usage: tarvik-cli serve --cat [PORT] [--listen ADDRESS] [--allow LIST] [--no-ptt] [--remote-ptt] [--vale DIR]\n"
    "  PORT 4532 by default (0: any free port); ADDRESS 127.0.0.1 by default;\n"
    "  LIST: addresses or subnets beyond loopback that may connect, separated by commas;\n"
    "  DIR: the Vale folder whose QueltaEemem.ini holds the channel memories (the settings' by default)\n";

// The channel memories the server offers: QueltaEemem.ini of the Vale folder, read once.
// None when the folder is missing or its file cannot be read (not the defaults).
bool readMemories(CliContext& c, std::string vale, EememIniData_type& image)
{
    // The settings are read only when --vale gave no folder.
    if (vale.empty()) {
        RegIniData_type reg;
        ReadMainSettings(*cliSettings(c), reg, PlatformPlaces::current());
        vale = reg.ValeFolder;
    }
    if (!std::filesystem::is_directory(vale)) {
        std::fprintf(stderr, "No channel memories: cannot find the Vale folder %s\n", vale.c_str());
        return false;
    }
    const EememIniRead r = ReadEememIni(vale, image);
    if (r.read()) return true;
    std::fprintf(stderr, "No channel memories: %s\n", r.failureText().c_str());
    return false;
}

bool portArg(const std::string& s, int& port)
{
    // At most five digits reach stoi, so it cannot overflow: "99999" converts and then fails the
    // range check, "-1" fails here, and "0" passes.
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(s);
    return port <= 65535;
}

int verbServe(CliContext& c)
{
    CatSettings s;
    s.Enabled = true;
    bool cat = false;
    std::string vale;
    for (size_t i = 0; i < c.args.size(); ++i) {
        const std::string& a = c.args[i];
        const bool hasValue = i + 1 < c.args.size();
        if (a == "--cat") {
            cat = true;
            // The port is optional: in "--cat --no-ptt" the next word is an option and the default
            // port stays, while "--cat abc" is a usage error.
            if (hasValue && c.args[i + 1].rfind("--", 0) != 0) {
                if (!portArg(c.args[++i], s.Port)) {
                    c.err = ServeUsage;
                    return 2;
                }
            }
        } else if (a == "--listen" && hasValue) {
            s.Listen = c.args[++i];
        } else if (a == "--allow" && hasValue) {
            // A second --allow replaces the first list rather than adding to it.
            s.AllowList = allowListFromText(c.args[++i]);
        } else if (a == "--no-ptt") {
            s.AllowPtt = false;
        } else if (a == "--remote-ptt") {
            s.AllowPttRemote = true;
        } else if (a == "--vale" && hasValue) {
            vale = c.args[++i];
        } else {
            c.err = ServeUsage;
            return 2;
        }
    }
    if (!cat) {
        c.err = ServeUsage;
        return 2;
    }
    std::string problem = listenAddressProblem(s.Listen);
    for (const std::string& e : s.AllowList)
        if (problem.empty()) problem = allowEntryProblem(e);
    if (!problem.empty()) {
        c.err = problem + "\n";
        return 2;
    }

    // Declared in this order so that the server is destroyed before the rig it uses, and the rig
    // before its host.
    HeadlessCatHost host(c.link.usb());
    EememIniData_type memories;
    // Without memories the server still starts; readMemories has said why on stderr.
    if (readMemories(c, vale, memories)) host.setMemories(memories);
    CatRig rig(host);
    CatServer server(rig);
    QObject::connect(&server, &CatServer::logLine, [](const QString& line) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    });
    std::string error;
    if (!server.start(s, error)) {
        c.err = error + "\n";
        return 1;
    }
    // Said at once (the verb's own output comes at the end): scripts wait for this line.
    std::printf("CAT server listening on %s (rigctld protocol: Hamlib model 2); stop it with Ctrl-C\n",
                server.address().c_str());
    // Output to a pipe is buffered, so without the flush a waiting script would not see the line
    // until the end.
    std::fflush(stdout);

    // Cleared before the handlers go in, so a signal that comes right after them is not lost.
    stopRequested = 0;
    auto oldInt = std::signal(SIGINT, requestStop);
    auto oldTerm = std::signal(SIGTERM, requestStop);
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&loop] {
        if (stopRequested) loop.quit();
    });
    watch.start(50);
    loop.exec();
    // A transmitter a client keyed is not left on the air by the server's end.
    server.unkeyBeforeStop(int(CatRig::AnswerDeadlineMs) + 500);
    server.stop();
    // Put back last: a second Ctrl-C during the shutdown only sets the flag again and cannot cut
    // the unkeying short.
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    c.out = "CAT server stopped\n";
    return 0;
}

}  // namespace

const std::vector<CliVerbEntry>& catCliVerbs()
{
    static const std::vector<CliVerbEntry> verbs = {
        {"serve", verbServe,
         "serve --cat [PORT]   share the radio with rigctl clients (Hamlib model 2) until Ctrl-C"},
    };
    return verbs;
}

}  // namespace tarvik

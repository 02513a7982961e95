/*
 * Runs the simulated controller on a pseudo-terminal until SIGINT or SIGTERM. Options are first
 * sorted out of the argument list, then the verb opens the terminal, announces its path and polls
 * in a loop for a stop request or a pulled cable. Standard output carries just the device path,
 * while everything meant for people goes to standard error.
 */
#include "app/sim_serve.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "core/link_context.h"
#include "sim/sim_bench.h"
#include "sim/sim_board_pty.h"

namespace tarvik {

const char* const SimServeHelp =
    "sim-serve [--sim-state FILE] [--sim-fault F] [--link PATH]  serve a simulated controller "
    "on a pseudo-terminal until Ctrl-C";

namespace {
// The handler does nothing but set this flag, since little else is allowed inside a signal
// handler; the loop sees it at its next pass, about 20 ms later at most.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void simServeStop(int) { stopRequested = 1; }

// After the unplug-after fault the cable goes back in this much later.
constexpr int ReplugMs = 2000;

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

// The path alone on standard output, each time the board appears: a script reads it.
void announce(const std::string& path)
{
    std::fputs((path + "\n").c_str(), stdout);
    std::fflush(stdout);
}
}  // namespace

bool takeSimServeOptions(std::vector<std::string>& args, LinkOptions& options, std::string& err)
{
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The following argument is taken as the value whatever it looks like, so "--sim-state
        // --sim-fault" stores "--sim-fault" as the file name.
        const bool hasValue = i + 1 < args.size();
        if (a == "--sim-state") {
            if (!hasValue) {
                err = "--sim-state needs a file name";
                return false;
            }
            options.simState = args[++i];
        } else if (a == "--sim-fault") {
            if (!hasValue) {
                err = "--sim-fault needs a fault";
                return false;
            }
            if (!parseSimFault(args[++i], options.simFaults, err)) return false;
        } else {
            rest.push_back(a);
        }
    }
    // Replaced only on success: after an error args is still complete, though options may already
    // hold values read before it.
    args = rest;
    options.simulate = true;
    return true;
}

int verbSimServe(CliContext& c)
{
    SimBench* bench = c.link.bench();
    std::string link;
    for (size_t i = 0; i < c.args.size(); ++i) {
        // A trailing --link without a path fails this test and ends in the usage text, as does any
        // unknown argument.
        if (c.args[i] == "--link" && i + 1 < c.args.size()) {
            link = c.args[++i];
        } else {
            c.err = std::string("usage: tarvik-cli ") + SimServeHelp + "\n";
            return 2;
        }
    }
    if (!bench) {
        c.err = "sim-serve serves the simulated controller only\n";
        return 2;
    }
    SimBoardPty server(bench->board(), link);
    if (!server.ok()) {
        c.err = "sim-serve: " + server.error() + "\n";
        return 1;
    }
    const long unplugAfter = c.link.options().simFaults.unplugAfter;
    // A negative count means no unplugging; 0 is a valid count and is passed on.
    if (unplugAfter >= 0) server.unplugAfterBytes(unplugAfter);

    announce(server.devicePath());
    say("The simulated Quelta controller answers on " + server.slavePath() +
        (link.empty() ? "" : " (linked from " + link + ")") + ": open it with --device " +
        server.devicePath() + ". Stop it with Ctrl-C.");

    // Cleared before the handlers go in, so that a stop left from an earlier run does not end this
    // one and a signal arriving from here on is not lost.
    stopRequested = 0;
    auto oldInt = std::signal(SIGINT, simServeStop);
    auto oldTerm = std::signal(SIGTERM, simServeStop);
    using Clock = std::chrono::steady_clock;
    Clock::time_point unpluggedAt{};
    bool wasPlugged = true;
    while (!stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool plugged = server.plugged();
        if (wasPlugged && !plugged) {
            unpluggedAt = Clock::now();
            say("The cable came out (unplug-after); it goes back in " +
                std::to_string(ReplugMs / 1000) + " s from now.");
        }
        wasPlugged = plugged;
        // The steady clock keeps the wait right when the system time is changed. With 20 ms
        // passes, the cable goes back in at the first pass at or after 2000 ms.
        if (!plugged && Clock::now() - unpluggedAt >= std::chrono::milliseconds(ReplugMs)) {
            if (!server.plug()) {
                c.err = "sim-serve: " + server.error() + "\n";
                break;
            }
            // Without this, a cable pulled again before the next pass would look like the old
            // unplugging: no message, and replugged at once because unpluggedAt is long past.
            wasPlugged = true;
            announce(server.devicePath());
            say("Plugged in again on " + server.slavePath() + ".");
        }
    }
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    say("The simulated controller stopped.");
    // A failed replug leaves its text in c.err, which turns the exit code into 1; a stop by signal
    // gives 0.
    return c.err.empty() ? 0 : 1;
}

}  // namespace tarvik

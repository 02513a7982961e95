/*
 * Builds the controller link from the bottom up: a simulated bench or the FTDI serial backend, an
 * optional wire trace around it, then the device layer and the TUsb session. Each layer is given a
 * reference to the one below, so the order of construction matters. Problems with the state or
 * trace file are kept in error_ while construction goes on, and a simulated board's state is saved
 * only if it was locked and loaded first.
 */
#include "core/link_context.h"

#include <charconv>

#include "common/file_lock.h"
#include "link/ftdi_tty_backend.h"
#include "link/wire_trace.h"
#include "sim/sim_bench.h"

namespace tarvik {

const char* const SimFaultHelp =
    "Fault the simulated boards: late, short, wrong, silent, or unplug-after=N "
    "(the cable comes out after N bytes from the PC); repeatable.";

const char* const DeviceHelp =
    "Look for the controller on the serial device PATH as well (repeatable), e.g. the "
    "pseudo-terminal that tarvik-cli sim-serve prints.";

// Sets one fault per call and leaves the others alone, so repeated options add up. On failure
// faults is unchanged and error holds the message.
bool parseSimFault(const std::string& text, SimFaults& faults, std::string& error)
{
    if (text == "late") {
        faults.late = true;
    } else if (text == "short") {
        faults.shortAnswers = true;
    } else if (text == "wrong") {
        faults.wrong = true;
    } else if (text == "silent") {
        faults.silent = true;
    } else if (text.rfind("unplug-after=", 0) == 0) {
        const std::string n = text.substr(std::string("unplug-after=").size());
        long v = -1;
        // Comparing end with the end of the text rejects trailing characters such as "500x"; ec
        // catches text without digits and numbers too big for a long.
        const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
        // Digits only (no sign), and a count a transfer can reach.
        if (n.empty() || n[0] == '+' || n[0] == '-' || ec != std::errc() ||
            end != n.data() + n.size() || v < 0 || v > 100000000) {
            error = "--sim-fault unplug-after needs a byte count, e.g. unplug-after=500";
            return false;
        }
        faults.unplugAfter = v;
    } else {
        error = "--sim-fault takes late, short, wrong, silent or unplug-after=N, not \"" + text +
                "\"";
        return false;
    }
    return true;
}

LinkContext::LinkContext(const LinkOptions& options, Clock& clock) : options_(options)
{
    DeviceBackend* backend = nullptr;
    if (options.simulate) {
        bench_ = std::make_unique<SimBench>(clock, options.simBoards);
        if (!options.simState.empty()) openSimState();
        applyFaults();
        backend = &bench_->bus();
    } else {
        FtdiTtyOptions fo;
        fo.devices = options.devices;
        ftdi_ = std::make_unique<FtdiTtyBackend>(std::move(fo));
        backend = ftdi_.get();
    }
    if (!options.trace.empty()) {
        trace_ = std::make_unique<WireTrace>(*backend, clock, options.trace);
        // An earlier state file error is kept in preference to this one.
        if (!trace_->ok() && error_.empty()) error_ = "Cannot write the wire trace file " + options.trace;
        backend = trace_.get();
    }
    device_ = std::make_unique<DeviceLayer>(*backend);
    usb_ = std::make_unique<TUsb>(*device_);
}

LinkContext::~LinkContext() = default;

void LinkContext::openSimState()
{
    const std::string& path = options_.simState;
    const std::string notSaved = " This run's board state will not be written to it.";
    // Runs on one state file take turns: each loads what the one before saved.
    stateLock_ = std::make_unique<FileLock>();
    // The lock is held in a member so that it outlasts this call and still covers the later save.
    std::string why;
    switch (stateLock_->lock(path + ".lock", options_.simStateWaitMs, &why)) {
    case FileLock::Result::Locked: break;
    case FileLock::Result::Busy:
        error_ = "The simulated board's state file " + path + " is in use by another run." +
                 notSaved;
        return;
    case FileLock::Result::Failed:
        error_ = "Cannot use the simulated board's state file " + path + ": its lock file " +
                 path + ".lock cannot be made (" + why + ")." + notSaved;
        return;
    }
    // A file that could not be read is kept as it is, never replaced by a fresh board.
    if (!bench_->loadState(path, error_)) {
        error_ += " It is left as it is." + notSaved;
        return;
    }
    // Reached only with the lock held and the state loaded; the early returns above leave saving
    // off.
    stateWritable_ = true;
}

void LinkContext::applyFaults()
{
    const SimFaults& f = options_.simFaults;
    for (SimBoard* b : bench_->boards()) {
        if (f.late) b->latencyMs = SimFaults::LateMs;
        if (f.shortAnswers) b->shortBy = 1;
        if (f.wrong) b->corrupt = true;
        if (f.silent) b->silent = true;
        // Zero is a real count here; a negative one means no unplugging.
        if (f.unplugAfter >= 0) bench_->bus().unplugAfterBytes(b->serial(), f.unplugAfter);
    }
}

bool LinkContext::saveSimState(std::string* error)
{
    // Having nothing to save counts as success. That includes a state file refused at
    // construction, whose reason is already in error_.
    if (!bench_ || options_.simState.empty() || !stateWritable_) return true;
    return bench_->saveState(options_.simState, error);
}

}  // namespace tarvik

#include "core/link_context.h"

#include "link/ftdi_tty_backend.h"
#include "link/wire_trace.h"
#include "sim/sim_bench.h"

namespace tarvik {

LinkContext::LinkContext(const LinkOptions& options, Clock& clock) : options_(options)
{
    DeviceBackend* backend = nullptr;
    if (options.simulate) {
        bench_ = std::make_unique<SimBench>(clock, options.simBoards);
        if (!options.simState.empty()) bench_->loadState(options.simState, error_);
        backend = &bench_->bus();
    } else {
        ftdi_ = std::make_unique<FtdiTtyBackend>();
        backend = ftdi_.get();
    }
    if (!options.trace.empty()) {
        trace_ = std::make_unique<WireTrace>(*backend, clock, options.trace);
        if (!trace_->ok()) error_ = "Cannot write the wire trace file " + options.trace;
        backend = trace_.get();
    }
    device_ = std::make_unique<DeviceLayer>(*backend);
    usb_ = std::make_unique<TUsb>(*device_);
}

LinkContext::~LinkContext() = default;

bool LinkContext::saveSimState()
{
    if (!bench_ || options_.simState.empty()) return true;
    return bench_->saveState(options_.simState);
}

}  // namespace tarvik

// Building the load image from the sample Vale folder, and a whole code-and-parameters
// load against the simulated controller on real time, compared with the time its
// documented pauses add up to (the "pause_ms" counter; "ratio" is real / pauses).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench/counting_clock.h"
#include "common/runtime.h"
#include "core/params.h"
#include "core/settings.h"
#include "dspload/load_image.h"
#include "dspload/loader.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "sim/sim_bus.h"
#include "sim/sim_eeprom.h"

using namespace tarvik;

namespace {
const std::string Vale = TARVIK_DEMO_VALE;

// Answers each message at once with firstButton of the buttons offered, so a load that asks
// something goes on without waiting for a person.
class Quiet final : public Messages {
public:
    MsgButton show(MsgIcon, const std::string&, const std::string& t, int b) override
    {
        last = t;
        return firstButton(b);
    }
    std::string last;
};

using bench::CountingClock;
}  // namespace

static void BM_BuildLoadImage(benchmark::State& state)
{
    Quiet q;
    VirtualClock clock;
    ScopedRuntime rt(clock, q);
    KvxIniData_type kvx;
    ReadKvxIni(Vale, kvx);
    // The code file's path comes from kvx.DspFile, so ReadKvxIni has to run first. Both happen
    // outside the loop and are not timed.
    const LoadImageInput in{codeFilePath(Vale, kvx.DspFile), filterListPath(Vale), kvx.DspFile,
                            LoadPrefix::Usb};
    size_t bytes = 0;
    for (auto _ : state) {
        LoadImage img = buildLoadImage(in, true);
        if (!img.ok()) state.SkipWithError("sample image failed");
        // Overwritten on each pass, not summed, so the counter gives the size of one image.
        bytes = img.bytes.size();
        benchmark::DoNotOptimize(img.bytes.data());
    }
    state.counters["image_bytes"] = double(bytes);
}
BENCHMARK(BM_BuildLoadImage)->Unit(benchmark::kMicrosecond);

static void BM_ParamImageFromFiles(benchmark::State& state)
{
    Quiet q;
    VirtualClock clock;
    ScopedRuntime rt(clock, q);
    // Built once before the loop, so the figure leaves out the work of the constructor.
    TParams p(Vale, "DemoUser.kvx");
    for (auto _ : state) benchmark::DoNotOptimize(p.ParamImageFromFiles().size());
}
BENCHMARK(BM_ParamImageFromFiles)->Unit(benchmark::kMicrosecond);

static void BM_CodeAndParamsLoadRealTime(benchmark::State& state)
{
    Quiet q;
    CountingClock clock;
    ScopedRuntime rt(clock, q);
    SimBus bus(clock);
    SimBoard& board = bus.addBoard("Quelta USB controller", "QLT00001");
    ensureSimEeprom(board);
    DeviceLayer device(bus);
    device.UsbErrorReport = false;
    TUsb usb(device);
    if (!usb.CheckConnection()) state.SkipWithError("no board");
    // A load only reads the Vale folder, so the repository's sample serves as it is.
    TParams params(Vale, "DemoUser.kvx");
    int64_t real = 0, paused = 0;
    bool ok = true;
    for (auto _ : state) {
        // A new loader for each pass starts without the state of the last load, while params and
        // the open USB session are shared by them all.
        DspLoader l(params, &usb, nullptr);
        l.setUp({LoaderUsb, LoaderCode | LoaderParams, Vale, ""});
        // Zeroed after setUp and just before the time is taken, so real and paused cover the same
        // stretch, run() alone. Pauses asked for during CheckConnection or setUp are left out of
        // both.
        clock.paused = 0;
        const int64_t t0 = clock.nowMs();
        l.run();
        real += clock.nowMs() - t0;
        paused += clock.paused;
        // Once a load fails, ok stays false, and the benchmark is marked as failed after the loop.
        ok = ok && l.succeeded();
    }
    if (!ok) state.SkipWithError("load failed");
    const double n = double(state.iterations());
    state.counters["real_ms"] = double(real) / n;
    state.counters["pause_ms"] = double(paused) / n;
    // The ratio of the sums equals the ratio of the averages, as n cancels out: 5150 ms real over
    // 5000 ms paused in 5 loads gives 1030, 1000 and 1.03. With no pauses at all it is 0 instead
    // of a division by zero.
    state.counters["ratio"] = paused ? double(real) / double(paused) : 0.0;
}
BENCHMARK(BM_CodeAndParamsLoadRealTime)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The whole EEMEM Save and Load against the simulated board on real time. The board
// answers within every pause, so a transfer should cost little beyond its documented
// pauses: Save 2 x 50 + 11 x 300 ms, Load 12 x 1000 ms. The "ratio" counter is the
// time taken over those pauses (goal: at most 1.03).
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

#include "common/runtime.h"
#include "config/eemem_transfer.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "sim/sim_bus.h"
#include "sim/sim_eemem.h"

using namespace tarvik;

namespace {

struct Bench {
    RealClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    SimBus bus{clock};
    DeviceLayer device{bus};
    TUsb usb{device};
    QTemporaryDir dir;
    std::string vale = dir.path().toStdString();
    EememIniData_type image;
    Bench()
    {
        bus.addBoard("Quelta USB controller", "QLT00001").addModel(std::make_shared<SimEemem>());
        device.UsbErrorReport = false;
        usb.CheckConnection();
    }
};

void run(benchmark::State& state, bool save, double pausesMs)
{
    Bench b;
    double totalMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // No QueltaEemem.ini in the folder: a Load sends the factory defaults, as agreed.
        const EememOutcome o = save ? SaveEemem(b.usb, b.image, b.vale)
                                    : LoadEemem(b.usb, b.image, b.vale, EememLoadConsent{true, {}});
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!eememSucceeded(o)) state.SkipWithError("the transfer failed");
    }
    state.counters["pauses_ms"] = pausesMs;
    state.counters["ratio"] = totalMs / double(state.iterations()) / pausesMs;
}

}  // namespace

static void BM_EememSaveRealTime(benchmark::State& state) { run(state, true, 2 * 50 + 11 * 300); }
BENCHMARK(BM_EememSaveRealTime)->Iterations(3)->Unit(benchmark::kMillisecond);

static void BM_EememLoadRealTime(benchmark::State& state) { run(state, false, 12 * 1000); }
BENCHMARK(BM_EememLoadRealTime)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The program's own cost per exchange, on virtual time (the pauses cost nothing), so
// the figure is the link code and the simulated board, not the protocol's waits.
#include <benchmark/benchmark.h>

#include "common/runtime.h"
#include "link/exchange.h"
#include "link/usb_queue.h"
#include "link/usb_session.h"
#include "sim/sim_bus.h"

using namespace tarvik;

namespace {
struct Bench {
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    SimBus bus{clock};
    DeviceLayer device{bus};
    TUsb usb{device};
    Bench()
    {
        bus.addBoard("Quelta USB controller", "QLT1");
        usb.CheckConnection();
    }
};
}  // namespace

static void BM_StatusPoll(benchmark::State& state)
{
    Bench b;
    std::string v;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.usb.CheckConnection());
        b.usb.ReadVersion(v);
    }
}
BENCHMARK(BM_StatusPoll);

static void BM_ReadExchange113(benchmark::State& state)
{
    Bench b;
    uint8_t block[113];
    for (auto _ : state) benchmark::DoNotOptimize(readExchange(b.usb, "$$$DSP_A", 50, block, 113));
}
BENCHMARK(BM_ReadExchange113);

static void BM_QueueTickThroughSlot(benchmark::State& state)
{
    Bench b;
    UsbQueue q;
    uint8_t block[28];
    for (auto _ : state) {
        q.request(16);
        q.tick(true, [&](int s) {
            if (s == 16) readExchange(b.usb, "$$$DDS_S", 50, block, 28);
        });
    }
}
BENCHMARK(BM_QueueTickThroughSlot);

BENCHMARK_MAIN();

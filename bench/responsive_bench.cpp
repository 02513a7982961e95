// How the program answers its user while it talks to the controller: the real frame on
// real time against the simulated bench (tests/support/live_frame.h).
//  - the user-interface thread's lateness (max and 99th percentile of a 5 ms timer, ms)
//    while both radio panels poll, and during an EEMEM load (thirteen blocks, a second
//    apart): how long the thread could not serve its events;
//  - start to ready: from the frame's construction to "Quelta v... ready";
//  - idle processor use: the frame with no window open, as a share of one core.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include "app/main_window.h"
#include "tests/support/live_frame.h"

using tarvik::test::LatencyProbe;
using tarvik::test::LiveFrame;

namespace {
void latencyCounters(benchmark::State& state, const LatencyProbe& p)
{
    state.counters["max_ms"] = p.maxMs();
    state.counters["p99_ms"] = p.percentileMs(99);
    state.counters["samples"] = double(p.samples());
}
}  // namespace

static void BM_LatencyWhilePanelsPoll(benchmark::State& state)
{
    LatencyProbe probe;
    for (auto _ : state) {
        LiveFrame live({});
        if (!live.waitReady(5000)) state.SkipWithError("not ready");
        live.click("RzBitBtn_DSP");
        live.click("RzBitBtn_DDS");
        LiveFrame::run(500);
        probe.start();
        LiveFrame::run(int(state.range(0)));
        probe.stop();
        live.close();
    }
    latencyCounters(state, probe);
}
BENCHMARK(BM_LatencyWhilePanelsPoll)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_LatencyDuringEememLoad(benchmark::State& state)
{
    LatencyProbe probe;
    double loadMs = 0;
    for (auto _ : state) {
        LiveFrame live({});
        if (!live.waitReady(5000)) state.SkipWithError("not ready");
        if (state.range(0)) {
            live.click("RzBitBtn_DSP");
            live.click("RzBitBtn_DDS");
        }
        live.click("Menu_LoadSaveEEMEM");
        LiveFrame::run(300);
        const size_t boxes = live.messages().shown().size();
        QElapsedTimer t;
        probe.start();
        t.start();
        if (!live.click("RzBitBtn_LoadEemem")) state.SkipWithError("no Load to EEMEM");
        if (!LiveFrame::waitUntil([&] { return live.messages().shown().size() > boxes; }, 60000))
            state.SkipWithError("the load did not end");
        loadMs = double(t.elapsed());
        probe.stop();
        live.close();
    }
    latencyCounters(state, probe);
    state.counters["load_ms"] = loadMs;
}
// 0: the EEMEM window alone; 1: with both radio panels polling meanwhile.
BENCHMARK(BM_LatencyDuringEememLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_StartToReady(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        LiveFrame live({});
        if (!live.waitReady(5000)) state.SkipWithError("not ready");
        total += double(live.readyAfterMs());
        live.close();
    }
    state.counters["ready_ms"] = total / double(state.iterations());
}
BENCHMARK(BM_StartToReady)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_IdleCpu(benchmark::State& state)
{
    double share = 0;
    for (auto _ : state) {
        LiveFrame live({});
        if (!live.waitReady(5000)) state.SkipWithError("not ready");
        LiveFrame::run(500);
        QElapsedTimer wall;
        const double cpu0 = tarvik::test::processCpuMs();
        wall.start();
        LiveFrame::run(int(state.range(0)));
        share = (tarvik::test::processCpuMs() - cpu0) / double(wall.elapsed()) * 100.0;
        live.close();
    }
    state.counters["cpu_percent"] = share;
}
BENCHMARK(BM_IdleCpu)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// One status-plus-telemetry refresh of the DSP panel: decode and model update, no pauses.
#include <benchmark/benchmark.h>

#include "dsppanel/dsp_panel_logic.h"
#include "sim/sim_dsp_model.h"

using namespace tarvik;

static void BM_DspStatusAndTelemetryRefresh(benchmark::State& state)
{
    SimDspModel dsp(true);
    const Bytes status = dsp.statusBlock();
    Bytes changed = status;
    changed[31] ^= 1;  // one row differs every other refresh
    const Bytes telem = dsp.telemetryBlock(false, 0);
    DspPanelLogic logic(nullptr);
    logic.takeStatus(status.data());
    logic.BuildRows();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        if (logic.takeStatus((flip ? changed : status).data())) logic.BuildRows();
        logic.ShowSwitches();
        benchmark::DoNotOptimize(logic.RefreshValues());
        std::copy(telem.begin(), telem.end(), logic.Telemetry.b.begin());
        logic.ShowTelemetry();
        benchmark::DoNotOptimize(logic.Meters);
    }
}
BENCHMARK(BM_DspStatusAndTelemetryRefresh);

BENCHMARK_MAIN();

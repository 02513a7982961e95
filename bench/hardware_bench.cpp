// Display flash programming of a 200 kB file against the simulated controller on real
// time, compared with what its documented pauses add up to ("pause_ms": 1 + 10 + 40 per
// 128-byte chunk + 600; "ratio" is real / pauses, the goal is at most 1.03).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "common/runtime.h"
#include "config/display_flash.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "sim/sim_bus.h"
#include "sim/sim_display.h"

using namespace tarvik;

namespace {
class Quiet final : public Messages {
public:
    MsgButton show(MsgIcon, const std::string&, const std::string&, int b) override
    {
        return firstButton(b);
    }
};

// Real time; the window lets messages run between chunks, which costs nothing here.
class RealTime final : public Clock {
public:
    int64_t nowMs() const override { return real.nowMs(); }
    void pause(int ms) override { real.pause(ms); }
    void processMessages() override {}
    RealClock real;
};
}  // namespace

static void BM_DisplayFlash200kRealTime(benchmark::State& state)
{
    Quiet q;
    RealTime clock;
    ScopedRuntime rt(clock, q);
    SimBus bus(clock);
    SimBoard& board = bus.addBoard("Quelta USB controller", "QLT00001");
    auto display = std::make_shared<SimDisplay>();
    board.addModel(display);
    DeviceLayer device(bus);
    device.UsbErrorReport = false;
    TUsb usb(device);
    if (!usb.CheckConnection()) state.SkipWithError("no board");
    std::vector<uint8_t> image(200 * 1024);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 31 + (i >> 8));
    int64_t real = 0;
    bool ok = true;
    for (auto _ : state) {
        const int64_t t0 = clock.nowMs();
        const FlashResult r = programFlash(usb, image, {});
        real += clock.nowMs() - t0;
        ok = ok && r.matches();
    }
    if (!ok) state.SkipWithError("checksums differ");
    const double n = double(state.iterations());
    const double pauses = double(flashPausesMs(uint32_t(image.size())));
    state.counters["real_ms"] = double(real) / n;
    state.counters["pause_ms"] = pauses;
    state.counters["ratio"] = double(real) / n / pauses;
}
BENCHMARK(BM_DisplayFlash200kRealTime)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

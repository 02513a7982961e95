// One status decode and indicator refresh of the transceiver panel, as every 100 ms
// poll does it: the decode and what-to-show alone, then with the window's controls.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "core/settings.h"
#include "common/runtime.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "sim/sim_bus.h"
#include "sim/sim_trx_model.h"
#include "trxpanel/dds_indicators.h"
#include "trxpanel/dds_window.h"

using namespace tarvik;

namespace {
// Two blocks that differ as consecutive polls do: the signal level, and every other
// time a switch, so the refresh has something to change.
std::array<Bytes, 2> statusBlocks()
{
    SimTrxModel m(true);
    Bytes a = m.statusBlock(false);
    m.signal().fixed = 61;
    m.nr = true;
    Bytes b = m.statusBlock(false);
    return {a, b};
}
}  // namespace

static void BM_DdsStatusDecode(benchmark::State& state)
{
    const auto blocks = statusBlocks();
    size_t i = 0;
    for (auto _ : state) {
        const DdsStatus s = DdsStatus::decode(blocks[++i & 1].data());
        benchmark::DoNotOptimize(DdsIndicators::from(s));
    }
}
BENCHMARK(BM_DdsStatusDecode);

static void BM_DdsStatusDecodeAndWindowRefresh(benchmark::State& state)
{
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt(clock, messages);
    SimBus bus(clock);
    DeviceLayer device(bus);
    device.UsbErrorReport = false;
    TUsb usb(device);
    QTemporaryDir dir;
    auto store = SettingsStore::file(dir.filePath("settings.ini").toStdString());
    store->writeString("RS232", "Comport", "none");
    PlatformPlaces places;
    places.defaultValeFolder = dir.filePath("vale").toStdString();
    places.programDataFolder = dir.filePath("data").toStdString();
    places.defaultExportFolder = dir.path().toStdString();
    TfrmMain frame(usb, *store, places, nullptr, 1920, 1080);
    frame.Timer_USBqueue->stop();
    TfrmDDS w(frame);
    w.findChild<QTimer*>("Timer_freq")->stop();
    w.show();
    const auto blocks = statusBlocks();
    size_t i = 0;
    DdsStatusRead read;
    read.ok = true;
    for (auto _ : state) {
        const Bytes& b = blocks[++i & 1];
        std::copy(b.begin(), b.begin() + DdsStatus::Size, read.block.begin());
        w.TakeStatus(read, false);
    }
}
BENCHMARK(BM_DdsStatusDecodeAndWindowRefresh);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

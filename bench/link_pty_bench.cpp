// A 1000-byte DSP code load on real time through the two backends: the simulated bus,
// and FtdiTtyBackend on a pseudo-terminal served by the simulated board. Counters:
// "real_ms" per load, "pause_ms" what the loader asked to pause (the 10 ms before the
// checksum), "ratio" real / pauses, and "wait_ms" the pauses plus the 20 ms read
// timeout the checksum read always waits out (it asks for the whole buffer), and
// "ratio_wait" real / that. The two backends should give the same ratios within a few
// per cent.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/counting_clock.h"
#include "common/runtime.h"
#include "core/params.h"
#include "dspload/load_image.h"
#include "dspload/loader.h"
#include "link/device_layer.h"
#include "link/ftdi_tty_backend.h"
#include "link/usb_session.h"
#include "sim/sim_board.h"
#include "sim/sim_board_pty.h"
#include "sim/sim_bus.h"
#include "sim/sim_eeprom.h"

using namespace tarvik;
namespace fs = std::filesystem;

namespace {
class Quiet final : public Messages {
public:
    MsgButton show(MsgIcon, const std::string&, const std::string&, int b) override { return firstButton(b); }
};

using bench::CountingClock;

// The sample Vale folder with a code file whose USB image is exactly 1000 bytes:
// prefix 14, a program block of 7 + 3 x 314, a data block of 7 + 2 x 1, a filter of
// one word 7 + 3, checksum record 11, trailer 7.
std::string thousandByteVale(const QTemporaryDir& dir)
{
    const fs::path vale = fs::path(dir.path().toStdString()) / "vale";
    fs::copy(TARVIK_DEMO_VALE, vale, fs::copy_options::recursive);
    std::string code = "t\r\n@PA\r\n0100\r\n";
    for (int i = 0; i < 314; ++i) code += "0A0B0C\r\n";
    code += "#\r\n@DA\r\n0200\r\n0102\r\n#\r\n\x1b\r\n";
    std::ofstream(codeFilePath(vale.string(), "TARDEMO.kvx"), std::ios::binary) << code;
    std::ofstream(filterListPath(vale.string()), std::ios::binary) << "one.dat, one word, 2000\r\n";
    std::ofstream(filterFilePath(vale.string(), "one.dat"), std::ios::binary) << "0D0E0F\r\n";
    return vale.string();
}

void codeLoad(benchmark::State& state, bool pty)
{
    Quiet q;
    CountingClock clock;
    ScopedRuntime rt(clock, q);
    QTemporaryDir dir;
    const std::string vale = thousandByteVale(dir);

    // The boards keep real time of their own: a wait in the bus's read is not a pause
    // the loader asked for.
    RealClock boardClock;
    SimBus bus(boardClock);
    std::unique_ptr<SimBoard> ptyBoard;
    std::unique_ptr<SimBoardPty> server;
    std::unique_ptr<FtdiTtyBackend> tty;
    DeviceBackend* backend = &bus;
    if (pty) {
        ptyBoard = std::make_unique<SimBoard>(boardClock, "Quelta USB controller", "QLT00001");
        ensureSimEeprom(*ptyBoard);
        server = std::make_unique<SimBoardPty>(*ptyBoard);
        FtdiTtyOptions o;
        o.devices = {server->devicePath()};
        o.listPorts = nullptr;
        tty = std::make_unique<FtdiTtyBackend>(o);
        backend = tty.get();
    } else {
        ensureSimEeprom(bus.addBoard("Quelta USB controller", "QLT00001"));
    }
    DeviceLayer device(*backend);
    device.UsbErrorReport = false;
    TUsb usb(device);
    if (!usb.CheckConnection()) state.SkipWithError("no board");
    TParams params(vale, "DemoUser.kvx");
    int64_t real = 0, paused = 0;
    bool ok = true;
    for (auto _ : state) {
        DspLoader l(params, &usb, nullptr);
        l.setUp({LoaderUsb, LoaderCode, vale, ""});
        clock.paused = 0;
        const int64_t t0 = clock.nowMs();
        l.run();
        real += clock.nowMs() - t0;
        paused += clock.paused;
        ok = ok && l.succeeded() && l.label(LoaderLabel::Bytes1).text == "DSP code: 1000 bytes sent";
    }
    if (!ok) state.SkipWithError("load failed");
    const double n = double(state.iterations());
    state.counters["real_ms"] = double(real) / n;
    state.counters["pause_ms"] = double(paused) / n;
    state.counters["wait_ms"] = double(paused) / n + 20;
    state.counters["ratio"] = paused ? double(real) / double(paused) : 0.0;
    state.counters["ratio_wait"] = double(real) / n / (double(paused) / n + 20);
}
}  // namespace

static void BM_CodeLoad1000SimBus(benchmark::State& state) { codeLoad(state, false); }
BENCHMARK(BM_CodeLoad1000SimBus)->Unit(benchmark::kMillisecond)->Iterations(20);
static void BM_CodeLoad1000Pty(benchmark::State& state) { codeLoad(state, true); }
BENCHMARK(BM_CodeLoad1000Pty)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

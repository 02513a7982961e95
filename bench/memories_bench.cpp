// The memories window's two waits a user sees: opening it with all 62 slots (reading
// QueltaEemem.ini, building the grids, showing and painting them; goal under 100 ms),
// and importing a CHIRP CSV of 200 rows (reading and checking every row; goal under
// 50 ms). Such a file names 138 locations the controller has no slot for, so it is
// refused with each of those rows named; the 62 rows of our own export go into the
// window as one step.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "common/runtime.h"
#include "core/eemem_ini.h"
#include "core/settings.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "memories/memories_window.h"
#include "memories/memory_csv.h"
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
    QTemporaryDir dir;
    std::string vale = dir.filePath("vale").toStdString();
    std::unique_ptr<SettingsStore> store = SettingsStore::file(dir.filePath("settings.ini").toStdString());
    PlatformPlaces places;
    std::unique_ptr<TfrmMain> frame;

    Bench()
    {
        device.UsbErrorReport = false;
        std::filesystem::create_directories(vale);
        store->writeString("RS232", "Comport", "none");
        store->writeString("Vale", "ValeFolder", vale);
        places.defaultValeFolder = vale;
        places.programDataFolder = dir.filePath("data").toStdString();
        places.defaultExportFolder = dir.path().toStdString();
        EememIniData_type d;
        ReadEememIniText("", d);
        WriteEememIni(vale, d);  // a full file, as a user's is
        frame = std::make_unique<TfrmMain>(usb, *store, places, nullptr, 1920, 1080);
        frame->Timer_USBqueue->stop();
    }
    std::string file(const char* name, const std::string& text)
    {
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// A CHIRP file as CHIRP writes one, with rows for locations 1 to n.
std::string chirpFile(int rows)
{
    std::string t = csvLine(ChirpColumns) + "\r\n";
    for (int loc = 1; loc <= rows; ++loc)
        t += csvLine({std::to_string(loc), "CH" + std::to_string(loc), mhzText(3500000 + loc * 1000), "", "0.000000",
                      "", "88.5", "88.5", "023", "NN", loc % 2 ? "USB" : "LSB", "5.00", "", "", "", "", "", ""}) +
             "\r\n";
    return t;
}

}  // namespace

static void BM_MemoriesWindowOpens(benchmark::State& state)
{
    Bench b;
    for (auto _ : state) {
        MemoriesWindow w(*b.frame, nullptr);
        w.show();
        QImage img(w.size(), QImage::Format_RGB32);
        QPainter p(&img);
        w.render(&p);
        if (w.table().slot(FmSlotCount - 1).Freq == 0) state.SkipWithError("the slots were not read");
    }
}
BENCHMARK(BM_MemoriesWindowOpens)->Unit(benchmark::kMillisecond);

static void BM_ImportChirp200Rows(benchmark::State& state)
{
    Bench b;
    const std::string path = b.file("chirp200.csv", chirpFile(200));
    EememIniData_type d;
    ReadEememIniText("", d);
    for (auto _ : state) {
        const MemoryImport imp = importMemoriesFile(path, [&d](int i) { return fmSlot(d, i); });
        if (imp.errors.size() != 200 - FmSlotCount) state.SkipWithError("not every row was checked");
    }
    state.counters["rows"] = 200;
}
BENCHMARK(BM_ImportChirp200Rows)->Unit(benchmark::kMillisecond);

static void BM_ImportChirpAllSlotsIntoWindow(benchmark::State& state)
{
    Bench b;
    EememIniData_type d;
    ReadEememIniText("", d);
    for (int i = 0; i < FmSlotCount; ++i) fmSlot(d, i).Freq += 1000;
    const std::string path = b.file("all.csv", exportMemoriesCsv(d, MemoryCsvFormat::Chirp));
    MemoriesWindow w(*b.frame, nullptr);
    w.show();
    w.fileChooser = [&path](const MemoriesWindow::FileRequest&) { return MemoriesWindow::FileChoice{path, 0}; };
    for (auto _ : state) {
        w.importClicked();
        state.PauseTiming();
        if (!w.table().modified()) state.SkipWithError("the import was not taken");
        w.undoClicked();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportChirpAllSlotsIntoWindow)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

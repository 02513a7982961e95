// The calibration arithmetic a "Send to Vale" or a save runs (normalisation, both
// threshold tables, the packet), and building the whole summary document.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "calib/cal_normalise.h"
#include "calib/cal_record.h"
#include "calib/cal_summary.h"
#include "common/runtime.h"

using namespace tarvik;

namespace {
CalRecord sampleRecord(const char* name)
{
    CalRecord r;
    // The folder is a compile-time definition, and the file is read once per call, so a caller
    // that does this before its loop keeps the disk read out of the timing.
    readCalFile(std::string(TARVIK_DEMO_CALDATA) + "/" + name, r);
    return r;
}
}  // namespace

static void BM_CalNormaliseAndPacket(benchmark::State& state)
{
    const CalRecord file = sampleRecord("Demo_100W.fwd");
    for (auto _ : state) {
        // Each pass copies the record afresh, so whatever Normalise does to its input cannot carry
        // over into the next pass. The copy is part of the measured time.
        CalRecord entered = file, normalised;
        benchmark::DoNotOptimize(Normalise(entered, normalised));
        benchmark::DoNotOptimize(BuildCalPacket(normalised, CalChannel::Forward));
    }
}
BENCHMARK(BM_CalNormaliseAndPacket);

static void BM_CalSummaryDocument(benchmark::State& state)
{
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    // The folder is deleted with this object at the end of the benchmark, and each pass writes the
    // same path inside it.
    QTemporaryDir dir;
    const std::string out = dir.filePath("summary.rtf").toStdString();
    const std::string fwd = std::string(TARVIK_DEMO_CALDATA) + "/Demo_100W.fwd";
    const std::string ref = std::string(TARVIK_DEMO_CALDATA) + "/Demo_100W.ref";
    CalSummaryLayout layout;
    layout.date = "15/12/2025";
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(BuildCalSummary(fwd, ref, true, out, error, layout));
}
BENCHMARK(BM_CalSummaryDocument);

BENCHMARK_MAIN();

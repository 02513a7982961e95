// The debug monitor's work per reply, as every auto refresh (down to 0.2 s) does it:
// parsing a listing that fills the 5,004-byte buffer, then that and the grid's
// refresh and repaint.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <string>

#include "debug/debug_grid.h"
#include "debug/debug_reply.h"
#include "debug/debug_value.h"

using namespace tarvik;

namespace {
// Rows of every drawing form until the buffer is nearly full, then the END line.
std::string fullListing()
{
    static const char* const forms[] = {"B,B", "W,B", "W,D", "L,H", "S,S", "B,H", "W,T"};
    std::string t;
    int n = 0;
    while (t.size() < DebugBufferSize - 40) {
        t += "Var" + std::to_string(n) + "," + std::to_string(n * 37) + "," + forms[n % 7] + "\r\n";
        ++n;
    }
    return t + "END," + std::to_string(n) + "\r\n";
}
}  // namespace

static void BM_DebugParseFullBuffer(benchmark::State& state)
{
    const std::string r = fullListing();
    for (auto _ : state) {
        const DebugReply d = parseDebugReply(reinterpret_cast<const uint8_t*>(r.data()), r.size());
        if (d.Outcome != DebugOutcome::Complete) state.SkipWithError("listing did not parse");
        benchmark::DoNotOptimize(d.Rows.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.size()));
}
BENCHMARK(BM_DebugParseFullBuffer);

static void BM_DebugReplyIntoGrid(benchmark::State& state)
{
    const std::string r = fullListing();
    DebugTableModel table({"Id", "Name  ", "   Value", "T", "S"});
    DebugGrid grid(&table, {22, 75, 220, 0, 0}, {DebugTableModel::ColVARTYPE, DebugTableModel::ColSHOWAS});
    grid.resize(360, 700);
    grid.show();
    QImage img(grid.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        const DebugReply d = parseDebugReply(reinterpret_cast<const uint8_t*>(r.data()), r.size());
        table.setRows(debugTableRows(d.Rows));
        QPainter p(&img);
        grid.render(&p);
    }
}
BENCHMARK(BM_DebugReplyIntoGrid);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The RTF reader on hostile documents: shapes that make a naive reader slow down with
// the square of the input (a long font table met by every text byte, a long list
// override table met by every list paragraph) or grow its memory far past the input
// (64 tab stops copied into each of a million paragraphs). Each is read whole; the
// figure to watch is MB/s, which should stay of one order for every shape and size,
// and the memory the document holds ("doc_MB").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "tests/reports/rtf_shapes.h"
#include "reports/rtf_document.h"

using namespace tarvik;

namespace {

// Bytes held by the heap now (what a read result keeps alive is the difference).
double heapMB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

void readShape(benchmark::State& state, const std::string& rtf)
{
    double docMB = 0;
    for (auto _ : state) {
        const double before = heapMB();
        rtf::ReadResult r = rtf::read(rtf);
        docMB = heapMB() - before;
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
    state.counters["input_MB"] = double(rtf.size()) / (1024.0 * 1024.0);
    state.counters["doc_MB"] = docMB;
}

}  // namespace

static void BM_FontTableThenControlBytes(benchmark::State& state)
{
    readShape(state, test::fontsThenBytes(5000, size_t(state.range(0)), '\x01'));
}
BENCHMARK(BM_FontTableThenControlBytes)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

static void BM_FontTableThenText(benchmark::State& state)
{
    readShape(state, test::fontsThenBytes(5000, size_t(state.range(0)), 'a'));
}
BENCHMARK(BM_FontTableThenText)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

static void BM_ListOverridesThenListParagraphs(benchmark::State& state)
{
    readShape(state, test::overridesThenListParagraphs(size_t(state.range(0))));
}
BENCHMARK(BM_ListOverridesThenListParagraphs)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

static void BM_TabStopsOnEveryParagraph(benchmark::State& state)
{
    readShape(state, test::tabStopsOnEveryParagraph(size_t(state.range(0))));
}
BENCHMARK(BM_TabStopsOnEveryParagraph)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

static void BM_DeepGroupsWithTabStops(benchmark::State& state)
{
    readShape(state, test::deepGroupsWithTabStops(size_t(state.range(0))));
}
BENCHMARK(BM_DeepGroupsWithTabStops)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The report window's RTF work: reading the calibration summary into a QTextDocument
// (every time the summary is shown), saving it again, and reading a document at the
// editor's 1,000,000-character limit.
#include <QGuiApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include "reports/rtf_document.h"
#include "reports/rtf_qt.h"
#include "tests/reports/summary_fixture.h"

using namespace tarvik;

static void BM_SummaryIntoDocument(benchmark::State& state)
{
    const std::string rtf = test::summaryRtf(test::SummaryValues());
    for (auto _ : state) {
        QTextDocument doc;
        benchmark::DoNotOptimize(rtf::loadRtf(rtf, doc));
    }
}
BENCHMARK(BM_SummaryIntoDocument)->Unit(benchmark::kMillisecond);

static void BM_SummarySaved(benchmark::State& state)
{
    QTextDocument doc;
    rtf::loadRtf(test::summaryRtf(test::SummaryValues()), doc);
    for (auto _ : state) benchmark::DoNotOptimize(rtf::saveRtf(doc));
}
BENCHMARK(BM_SummarySaved)->Unit(benchmark::kMillisecond);

// A million characters in short formatted paragraphs, read by the RTF layer alone.
static void BM_ReadMillionCharacters(benchmark::State& state)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red200\\green0\\blue0;}";
    while (rtf.size() < 1300000) rtf += "\\pard\\li720 plain text and {\\b\\cf1 bold red} words \\'e9\\u937?\\par\r\n";
    rtf += "}";
    for (auto _ : state) benchmark::DoNotOptimize(rtf::read(rtf));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
}
BENCHMARK(BM_ReadMillionCharacters)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

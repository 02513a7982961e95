// Opening the project browser on 10,000 projects: the comments and the joined project
// list fetched from a MariaDB server on loopback, every row's shown texts and preview
// made, the grid filled and drawn once. The server is a throwaway one of the
// benchmark's own, started before and stopped after.
#include <QApplication>
#include <QFile>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "projects/project_db.h"
#include "projects/project_grid.h"
#include "projects/project_grid_data.h"
#include "tests/projects/mariadb_server.h"

using namespace tarvik;

namespace {

tarvik::test::ThrowawayMariaDb* server = nullptr;

// CPU time the server process has used so far, in ms (user + system, from /proc).
double serverCpuMs()
{
    QFile f(QString("/proc/%1/stat").arg(server->serverPid()));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QString stat = QString::fromLatin1(f.readAll());
    // The fields after the command name's closing bracket; utime and stime are 14 and 15.
    const QStringList fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The server's CPU time per iteration, as a counter beside the benchmark's own.
struct ServerCpu {
    benchmark::State& state;
    double start = serverCpuMs();
    ~ServerCpu()
    {
        state.counters["server_cpu_ms"] =
            benchmark::Counter((serverCpuMs() - start) / double(std::max<int64_t>(1, state.iterations())));
    }
};

// 500 builders with 20 projects each; descriptions of a few lines with both break
// styles, every hundredth one 8 kB long; every code value in use.
const char* const Fill = R"SQL(
INSERT INTO users (username, name, callsign)
  SELECT CONCAT('user', seq), CONCAT('Builder number ', seq), CONCAT('G', seq, 'ABC') FROM seq_1_to_500;
INSERT INTO projects (username, valeno, title, startdate, qsodate, description, valepcbs, controller,
                      display, encoder, encoders8, touchpanel, bpf, mixer, roofer, url, comments)
  SELECT CONCAT('user', 1 + seq % 500), seq, CONCAT('Brenvale build number ', seq),
         DATE_ADD('2008-01-01', INTERVAL seq % 5000 DAY), DATE_ADD('2009-01-01', INTERVAL seq % 4000 DAY),
         IF(seq % 100 = 0, REPEAT('A long description of the build, line after line.\r\n', 160),
            CONCAT('Project ', seq, IF(seq % 2, '\r\n', '\r'), 'Boards from the group buy, the Quelta board ',
                   'with its display, a band-pass filter board and the DSP.', IF(seq % 2, '\r\n', '\r'),
                   'Still tuning the IF and the roofing filter.')),
         seq % 5, seq % 5, seq % 8, seq % 5, seq % 10, IF(seq % 2, 'yes', 'no'), seq % 5,
         'ADE-1', 'XF-9B', CONCAT('https://example.org/projects/', seq),
         IF(seq % 3 = 0, '', CONCAT('Comment on project ', seq, '.\r\nSecond line of the comment.'))
  FROM seq_1_to_10000;
)SQL";

}  // namespace

static void BM_OpenBrowser10000Projects(benchmark::State& state)
{
    ProjectGrid grid;
    grid.resize(1060, 620);
    grid.show();
    ProjectDb db(server->readerSettings());
    if (!db.open()) {
        state.SkipWithError(db.lastError().toStdString().c_str());
        return;
    }
    ServerCpu cpu{state};
    for (auto _ : state) {
        CommentList comments;
        ProjectResult projects;
        ProjectGridData data;
        if (!db.loadComments(comments) || !db.loadProjects(projects)) {
            state.SkipWithError(db.lastError().toStdString().c_str());
            return;
        }
        data.load(projects, comments);
        grid.setData(&data);
        benchmark::DoNotOptimize(grid.grab());
        state.counters["projects"] = data.rowCount();
        grid.setData(nullptr);
    }
}
BENCHMARK(BM_OpenBrowser10000Projects)->Unit(benchmark::kMillisecond)->Iterations(10);

// The two queries alone (what the server and the client library take).
static void BM_Fetch10000Projects(benchmark::State& state)
{
    ProjectDb db(server->readerSettings());
    ServerCpu cpu{state};
    for (auto _ : state) {
        CommentList comments;
        ProjectResult projects;
        if (!db.loadComments(comments) || !db.loadProjects(projects)) {
            state.SkipWithError(db.lastError().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(projects.rows.size());
    }
}
BENCHMARK(BM_Fetch10000Projects)->Unit(benchmark::kMillisecond)->Iterations(10);

// Grouping the loaded projects by a code column and drawing the first screen (the
// groups closed, as they open).
static void BM_Group10000Projects(benchmark::State& state)
{
    ProjectDb db(server->readerSettings());
    CommentList comments;
    ProjectResult projects;
    if (!db.loadComments(comments) || !db.loadProjects(projects)) {
        state.SkipWithError(db.lastError().toStdString().c_str());
        return;
    }
    ProjectGridData data;
    data.load(projects, comments);
    ProjectGrid grid;
    grid.resize(1060, 620);
    grid.setData(&data);
    grid.show();
    const int display = ProjectGridData::columnOf("display");
    for (auto _ : state) {
        grid.groupByColumn(display);
        benchmark::DoNotOptimize(grid.grab());
        grid.ungroupColumn(display);
    }
}
BENCHMARK(BM_Group10000Projects)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    tarvik::test::ThrowawayMariaDb db;
    if (!db.start(false) || !db.sql(Fill)) {
        std::fprintf(stderr, "The benchmark's database server: %s\n", db.error().toLocal8Bit().constData());
        return 1;
    }
    server = &db;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server = nullptr;
    return 0;
}

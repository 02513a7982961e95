// CAT clients asking `f` as fast as they can, from one and from ten connections, against
// the simulated board on the real clock, with the request slots in the path (the
// headless host's 10 ms queue timer and 500 ms status poll, as `tarvik-cli serve`
// runs them): round trips a second, and the controller exchanges they cause.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "cat/cat_rig.h"
#include "cat/cat_server.h"
#include "cat/cat_usb_host.h"
#include "common/runtime.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "sim/sim_bench.h"

using namespace tarvik;

namespace {

// One client: `f` and its answer, again and again, until told to stop.
void client(int port, const std::atomic<bool>& stop, std::atomic<uint64_t>& trips, std::atomic<int>& done)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        char buf[64];
        while (!stop) {
            if (::send(fd, "f\n", 2, MSG_NOSIGNAL) != 2) break;
            bool line = false;
            while (!line) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                line = std::find(buf, buf + n, '\n') != buf + n;
            }
            if (!line) break;
            ++trips;
        }
    }
    ::close(fd);
    ++done;
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

static void BM_CatGetFreqRoundTrips(benchmark::State& state)
{
    const int clients = int(state.range(0));
    constexpr int RunMs = 3000;
    for (auto _ : state) {
        RealClock clock;
        RecordingMessages messages;
        ScopedRuntime rt(clock, messages);
        SimBench bench(clock);
        DeviceLayer device(bench.bus());
        device.UsbErrorReport = false;
        TUsb usb(device);
        // The link inline, on this thread: the board's command list is read here.
        HeadlessCatHost host(usb, UsbLink::Mode::Inline);
        CatRig rig(host);
        CatServer server(rig);
        CatSettings s;
        s.Port = 0;
        std::string error;
        if (!server.start(s, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        while (!host.controllerPresent()) runEventLoop(20);  // the first status poll

        const auto& commands = bench.board().commands;
        const size_t before = commands.size();
        const size_t statusBefore = size_t(std::count(commands.begin(), commands.end(), "$$$DDS_S"));
        std::atomic<bool> stop{false};
        std::atomic<uint64_t> trips{0};
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i)
            threads.emplace_back(client, int(server.port()), std::cref(stop), std::ref(trips), std::ref(done));
        runEventLoop(RunMs);
        stop = true;
        while (done < clients) runEventLoop(10);  // the server answers their last `f`
        for (std::thread& t : threads) t.join();
        server.stop();

        const double seconds = RunMs / 1000.0;
        const size_t all = commands.size() - before;
        const size_t status = size_t(std::count(commands.begin(), commands.end(), "$$$DDS_S")) - statusBefore;
        state.counters["round_trips_per_s"] = double(trips) / seconds;
        state.counters["status_reads_per_s"] = double(status) / seconds;
        state.counters["controller_commands_per_s"] = double(all) / seconds;
        state.counters["round_trips_per_status_read"] = status ? double(trips) / double(status) : 0.0;
    }
}
BENCHMARK(BM_CatGetFreqRoundTrips)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

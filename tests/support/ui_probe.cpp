#include "tests/support/ui_probe.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <sys/resource.h>

namespace tarvik::test {

LatencyProbe::LatencyProbe(int periodMs) : periodMs_(periodMs)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(periodMs_);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void LatencyProbe::start()
{
    late_.clear();
    clock_.start();
    lastNs_ = 0;  // the start counts as a tick: a thread blocked from now on shows
    timer_.start();
}

void LatencyProbe::stop()
{
    // The stretch since the last tick counts too: a thread that was blocked until now
    // has not served the timer since.
    if (timer_.isActive()) tick();
    timer_.stop();
}

void LatencyProbe::tick()
{
    const int64_t now = clock_.nsecsElapsed();
    if (lastNs_ >= 0) late_.push_back(std::max(0.0, double(now - lastNs_) / 1e6 - periodMs_));
    lastNs_ = now;
}

double LatencyProbe::maxMs() const
{
    return late_.empty() ? 0.0 : *std::max_element(late_.begin(), late_.end());
}

double LatencyProbe::percentileMs(double p) const
{
    if (late_.empty()) return 0.0;
    std::vector<double> s = late_;
    std::sort(s.begin(), s.end());
    const size_t rank = std::max<size_t>(1, size_t(std::ceil(p / 100.0 * double(s.size()))));
    const size_t i = std::min(s.size(), rank) - 1;
    return s[i];
}

double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

}  // namespace tarvik::test

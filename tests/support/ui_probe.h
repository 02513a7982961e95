#pragma once
// How the user-interface thread is doing, measured from inside it.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <vector>

namespace tarvik::test {

// Measures how late the user-interface thread serves a periodic timer: each tick's
// lateness is its distance from the one before minus the period. A thread blocked for
// n ms shows as a lateness of about n.
class LatencyProbe : public QObject {
public:
    explicit LatencyProbe(int periodMs = 5);
    void start();
    void stop();
    size_t samples() const { return late_.size(); }
    double maxMs() const;
    double percentileMs(double p) const;

private:
    void tick();
    QTimer timer_;
    QElapsedTimer clock_;
    int periodMs_;
    int64_t lastNs_ = -1;
    std::vector<double> late_;
};

// The process's processor time (user and system) in milliseconds.
double processCpuMs();

}  // namespace tarvik::test

#pragma once
// A Python server of the tests' own (FTP or HTTP), started on loopback with Debian's
// interpreter and stopped when the object goes.
#include <QProcess>
#include <QStringList>

namespace tarvik::test {

class PyServer {
public:
    ~PyServer() { stop(); }
    // Starts tests/update/<script> and waits for the port it prints; false on failure.
    bool start(const QString& script, const QStringList& args);
    void stop();
    int port() const { return port_; }

private:
    QProcess proc_;
    int port_ = 0;
};

// Runs the event loop until pred() holds or ms have passed; returns pred().
template <typename Pred>
bool waitUntil(Pred pred, int ms = 10000);

}  // namespace tarvik::test

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

template <typename Pred>
bool tarvik::test::waitUntil(Pred pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

#pragma once
// A FIFO for tests of readers that must never open one and wait. Should a reader
// block on it anyway, the guard opens the writing end after a while, so the reader
// gets an empty file and the test fails on hung() instead of hanging the whole run.
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tarvik::test {

class FifoGuard {
public:
    explicit FifoGuard(std::string path, int releaseAfterMs = 5000) : path_(std::move(path))
    {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        watcher_ = std::thread([this, releaseAfterMs] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(releaseAfterMs);
            while (!done_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done_) return;
            // Nonblocking: succeeds only while a reader waits in open().
            for (int i = 0; i < 100 && !done_; ++i) {
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    hung_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~FifoGuard()
    {
        done_ = true;
        watcher_.join();
        ::unlink(path_.c_str());
    }
    bool made() const { return made_; }
    // A reader opened the FIFO and waited for a writer.
    bool hung() const { return hung_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::atomic<bool> hung_{false};
    std::thread watcher_;
};

}  // namespace tarvik::test

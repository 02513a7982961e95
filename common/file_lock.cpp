#include "common/file_lock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

namespace tarvik {

FileLock::~FileLock() { unlock(); }

#ifndef _WIN32

FileLock::Result FileLock::lock(const std::string& path, int waitMs, std::string* reason)
{
    unlock();
    auto failed = [&](const std::string& why) {
        if (reason) *reason = why;
        return Result::Failed;
    };
    // O_NONBLOCK: a FIFO at the path must not hold the open up.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                          0600);
    if (fd < 0) return failed(errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed("it is not a file");
    }
    // flock, not fcntl: two opens in one process exclude each other too, and the lock
    // belongs to this open file only.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return Result::Locked;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int err = errno;
            ::close(fd);
            return failed(std::strerror(err));
        }
        if (std::chrono::steady_clock::now() >= until) {
            ::close(fd);
            if (reason) reason->clear();
            return Result::Busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void FileLock::unlock()
{
    if (fd_ >= 0) ::close(fd_);  // closing the file lets the lock go
    fd_ = -1;
}

#else

FileLock::Result FileLock::lock(const std::string& path, int waitMs, std::string* reason)
{
    unlock();
    // A file opened without sharing is the lock; the system closes it when the
    // process ends.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = h;
            fd_ = 0;
            return Result::Locked;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION) {
            if (reason) *reason = "it cannot be opened";
            return Result::Failed;
        }
        if (std::chrono::steady_clock::now() >= until) return Result::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void FileLock::unlock()
{
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    fd_ = -1;
}

#endif

}  // namespace tarvik

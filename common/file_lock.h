#pragma once
// An advisory lock on a file, held while the object lives. The system drops it when
// the holder ends, however it ends, so a lock left behind by a crash never counts:
// only a live process holds one. What the file contains does not matter.
#include <string>

namespace tarvik {

class FileLock {
public:
    enum class Result { Locked, Busy, Failed };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens path (creating it, mode 0600, when missing; a symlink is not followed)
    // and takes the lock, waiting up to waitMs for another holder to let go.
    // Failed: the path cannot be a lock file (a folder, a FIFO, a symlink, no
    // permission; reason says why).
    Result lock(const std::string& path, int waitMs, std::string* reason = nullptr);
    void unlock();
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
#ifdef _WIN32
    void* handle_ = nullptr;
#endif
};

}  // namespace tarvik

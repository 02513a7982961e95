#pragma once
// One Tarvik per user: a lock file held for the life of the process.
#include <memory>
#include <string>

class QLockFile;

namespace tarvik {

class SingleInstance {
public:
    explicit SingleInstance(const std::string& lockPath = defaultLockPath());
    ~SingleInstance();
    // False when another copy holds the lock.
    bool acquired() const { return acquired_; }
    static std::string defaultLockPath();

private:
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};

}  // namespace tarvik

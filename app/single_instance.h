#pragma once
// One Tarvik per user: an advisory lock on a file in a folder of the user's own, held
// for the life of the process. Only a live Tarvik holds it; whatever else is found at
// the lock path (an empty or garbage file, a folder, a FIFO, a symlink) is taken over.
#include <string>
#include <vector>

#include "common/file_lock.h"

namespace tarvik {

class Messages;

class SingleInstance {
public:
    explicit SingleInstance(const std::string& lockPath = defaultLockPath());
    // The lock is this copy's.
    bool acquired() const { return result_ == FileLock::Result::Locked; }
    // A live copy holds the lock: this one must end.
    bool anotherRunning() const { return result_ == FileLock::Result::Busy; }
    // Neither: the lock path cannot be used (why); the copy runs without the lock.
    const std::string& failure() const { return failure_; }
    // "tarvik.lock" in the user's runtime folder, or, when that is missing or not the
    // user's alone, in the user's data folder; never in a folder shared with others.
    static std::string defaultLockPath();
    // The first candidate that is a folder owned by this user and writable by no one
    // else; empty when none is.
    static std::string privateFolder(const std::vector<std::string>& candidates);

private:
    FileLock lock_;
    FileLock::Result result_ = FileLock::Result::Failed;
    std::string failure_;
};

// The second copy's end: the warning always goes to stderr; the box only where there
// is a screen to show it on (offscreen, nobody could press Abort and the copy would
// wait for ever).
void reportAnotherInstance(Messages& messages, bool canShowWindows);
// False on Qt's platforms without a screen ("offscreen", "minimal").
bool platformCanShowWindows();

}  // namespace tarvik

#pragma once
// Reading and writing the files a user points the program at. A path may name
// anything: a FIFO that would block the reader forever, /dev/zero, a ten-megabyte
// file where a few lines are expected, a symlink loop, a folder. Every read goes
// through readFileCapped (a regular file, at most `limit` bytes); every write goes
// through writeFilesTogether / writeFileAtomically (a temporary beside the file with a
// name of its own, flushed to disk, then renamed over the old file; a symlink is
// written through, not replaced).
#include <cstddef>
#include <string>
#include <vector>

namespace tarvik {

enum class ReadStatus {
    Ok,
    Missing,     // nothing at the path (or a folder on the way is missing)
    NotAFile,    // a folder, FIFO, device or socket
    TooLarge,    // more than the limit
    Unreadable,  // anything else: permissions, a symlink loop, an I/O error
};

struct FileReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string reason;  // the system's words for Unreadable, empty otherwise
    bool ok() const { return status == ReadStatus::Ok; }
};

// Reads the whole regular file at path into out (cleared first). Never blocks on a
// FIFO, never reads past limit bytes, never throws.
FileReadResult readFileCapped(const std::string& path, size_t limit, std::string& out);

// The first n bytes of the regular file at path (all of it when it is shorter),
// whatever its size: for formats read by their first record. Refuses what
// readFileCapped refuses but a size over n.
FileReadResult readFileHead(const std::string& path, size_t n, std::string& out);

// "it is not a file", "it is larger than N bytes", the system's reason, ...
std::string readFailureReason(const FileReadResult& r, size_t limit);
// "Cannot find X" / "Cannot read X: <reason>", for messages.
std::string describeReadFailure(const std::string& path, const FileReadResult& r, size_t limit);

struct FileWrite {
    std::string path;
    std::string data;
};

// Writes every file to a temporary beside it and flushes each to disk; only when all
// of them are complete are they renamed over the old files, one after another. When
// any temporary cannot be written, no file is changed. failedPath / reason (when
// given) say which file failed and why.
bool writeFilesTogether(const std::vector<FileWrite>& files, std::string* failedPath = nullptr,
                        std::string* reason = nullptr);

// One file the same way.
bool writeFileAtomically(const std::string& path, const std::string& data);

// The folder and file checks of user-given paths without exceptions.
bool isFolder(const std::string& path, std::string* reason = nullptr);

}  // namespace tarvik

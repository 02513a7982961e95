#include "common/file_io.h"

#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvik {

namespace {

#ifndef _WIN32
FileReadResult failure(ReadStatus s, int err = 0)
{
    FileReadResult r;
    r.status = s;
    if (err != 0) r.reason = std::strerror(err);
    return r;
}

ReadStatus statusOfErrno(int err)
{
    return err == ENOENT || err == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
}

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
};
#endif

// A regular file up to limit bytes. A larger one is refused, or with headOnly read by
// its first limit bytes.
FileReadResult readRegularFile(const std::string& path, size_t limit, bool headOnly, std::string& out)
{
    out.clear();
    if (path.empty()) return {ReadStatus::Missing, {}};
#ifndef _WIN32
    // Look before opening: opening a device can have effects of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failure(statusOfErrno(errno), errno);
    if (!S_ISREG(st.st_mode)) return failure(ReadStatus::NotAFile);
    if (!headOnly && static_cast<unsigned long long>(st.st_size) > limit)
        return failure(ReadStatus::TooLarge);
    // O_NONBLOCK: should the path have become a FIFO since, the open does not wait for
    // a writer; the check on the open file then refuses it.
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (f.fd < 0) return failure(statusOfErrno(errno), errno);
    if (::fstat(f.fd, &st) != 0) return failure(ReadStatus::Unreadable, errno);
    if (!S_ISREG(st.st_mode)) return failure(ReadStatus::NotAFile);
    out.reserve(std::min(static_cast<size_t>(st.st_size), limit));
    char buf[16384];
    for (;;) {
        const size_t want = headOnly ? std::min(sizeof buf, limit - out.size()) : sizeof buf;
        if (want == 0) break;
        const ssize_t got = ::read(f.fd, buf, want);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            out.clear();
            return failure(ReadStatus::Unreadable, err);
        }
        // The file may grow while it is read.
        if (out.size() + static_cast<size_t>(got) > limit) {
            out.clear();
            return failure(ReadStatus::TooLarge);
        }
        out.append(buf, static_cast<size_t>(got));
    }
    return {ReadStatus::Ok, {}};
#else
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return {ReadStatus::Unreadable, ec.message()};
    if (!fs::exists(st)) return {ReadStatus::Missing, {}};
    if (!fs::is_regular_file(st)) return {ReadStatus::NotAFile, {}};
    const auto size = fs::file_size(path, ec);
    if (ec) return {ReadStatus::Unreadable, ec.message()};
    if (!headOnly && size > limit) return {ReadStatus::TooLarge, {}};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {ReadStatus::Unreadable, {}};
    char buf[16384];
    while (in) {
        const size_t want = headOnly ? std::min(sizeof buf, limit - out.size()) : sizeof buf;
        if (want == 0) break;
        in.read(buf, std::streamsize(want));
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        if (out.size() + static_cast<size_t>(got) > limit) {
            out.clear();
            return {ReadStatus::TooLarge, {}};
        }
        out.append(buf, static_cast<size_t>(got));
    }
    if (in.bad()) {
        out.clear();
        return {ReadStatus::Unreadable, {}};
    }
    return {ReadStatus::Ok, {}};
#endif
}

}  // namespace

FileReadResult readFileCapped(const std::string& path, size_t limit, std::string& out)
{
    return readRegularFile(path, limit, false, out);
}

FileReadResult readFileHead(const std::string& path, size_t n, std::string& out)
{
    return readRegularFile(path, n, true, out);
}

std::string readFailureReason(const FileReadResult& r, size_t limit)
{
    switch (r.status) {
    case ReadStatus::Ok: return {};
    case ReadStatus::Missing: return "it does not exist";
    case ReadStatus::NotAFile: return "it is not a file";
    case ReadStatus::TooLarge: return "it is larger than " + std::to_string(limit) + " bytes";
    case ReadStatus::Unreadable: return r.reason.empty() ? "it cannot be read" : r.reason;
    }
    return {};
}

std::string describeReadFailure(const std::string& path, const FileReadResult& r, size_t limit)
{
    if (r.ok()) return {};
    if (r.status == ReadStatus::Missing) return "Cannot find " + path;
    return "Cannot read " + path + ": " + readFailureReason(r, limit);
}

bool writeFilesTogether(const std::vector<FileWrite>& files, std::string* failedPath,
                        std::string* reason)
{
    auto fail = [&](const std::string& path, const QString& why) {
        if (failedPath) *failedPath = path;
        if (reason) *reason = why.toStdString();
        return false;
    };
    // QSaveFile: a temporary of its own beside the file (two writers never share one),
    // the old file's permissions, symlinks resolved so the link's target is written.
    std::vector<std::unique_ptr<QSaveFile>> temps;
    for (const FileWrite& f : files) {
        auto s = std::make_unique<QSaveFile>(QString::fromStdString(f.path));
        if (!s->open(QIODevice::WriteOnly)) return fail(f.path, s->errorString());
        const qint64 n = static_cast<qint64>(f.data.size());
        if (s->write(f.data.data(), n) != n || !s->flush()) return fail(f.path, s->errorString());
#ifndef _WIN32
        // On the disk before any rename, so a crash leaves old files or complete new ones.
        if (::fsync(s->handle()) != 0 && errno != EINVAL)
            return fail(f.path, QString::fromLocal8Bit(std::strerror(errno)));
#endif
        temps.push_back(std::move(s));
    }
    // Every temporary is complete: now the renames, as close together as they go.
    // (Temporaries not committed are removed when their QSaveFile goes.)
    for (size_t i = 0; i < temps.size(); ++i)
        if (!temps[i]->commit()) return fail(files[i].path, temps[i]->errorString());
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& data)
{
    return writeFilesTogether({{path, data}});
}

bool isFolder(const std::string& path, std::string* reason)
{
    std::error_code ec;
    const bool yes = !path.empty() && std::filesystem::is_directory(path, ec);
    if (reason) {
        reason->clear();
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            *reason = ec.message();
    }
    return yes;
}

}  // namespace tarvik

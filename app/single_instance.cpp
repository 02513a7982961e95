/*
 * Decides whether this is the only running instance by taking a lock on a file in a folder that
 * belongs to the user. The default path comes from picking that folder, the constructor tries the
 * lock and keeps the result, and a separate function tells the user when another instance holds
 * it.
 */
#include "app/single_instance.h"

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdio>

#include "common/messages.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvik {

namespace {
constexpr const char* AnotherInstance = "Another instance of TARVIK is already running";

// Whatever sits at the lock path and cannot be a lock file goes; the path is in a
// folder of the user's own, so nothing of anyone else's is touched.
void clearLockPath(const std::string& path)
{
    const QString p = QString::fromStdString(path);
    const QFileInfo info(p);
    // A symbolic link to a folder is removed as a link; removing it recursively would empty the
    // folder it points to.
    if (info.isDir() && !info.isSymLink())
        QDir(p).removeRecursively();
    else
        QFile::remove(p);
}
}  // namespace

std::string SingleInstance::privateFolder(const std::vector<std::string>& candidates)
{
    for (const std::string& c : candidates) {
        if (c.empty()) continue;
#ifndef _WIN32
        struct stat st {};
        if (::stat(c.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        // The folder must be the user's and not writable by group or others: mode 0700 passes,
        // 0775 has the group's write bit and is skipped. The first candidate that passes wins, so
        // their order is the preference.
        if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) continue;
#else
        if (!QFileInfo(QString::fromStdString(c)).isDir()) continue;
#endif
        return c;
    }
    return {};
}

std::string SingleInstance::defaultLockPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (data.isEmpty()) data = QDir::home().filePath(".tarvik");
    // Created before the choice, because a folder that does not exist is passed over.
    QDir().mkpath(data);
    std::string dir = privateFolder({runtime.toStdString(), data.toStdString()});
    // The data folder is under the user's home either way: still theirs alone.
    if (dir.empty()) dir = data.toStdString();
    return QDir(QString::fromStdString(dir)).filePath("tarvik.lock").toStdString();
}

SingleInstance::SingleInstance(const std::string& lockPath)
{
    result_ = lock_.lock(lockPath, 0);
    // Only Failed clears the path and tries once more; any other result stands and leaves the file
    // alone.
    if (result_ == FileLock::Result::Failed) {
        clearLockPath(lockPath);
        result_ = lock_.lock(lockPath, 0, &failure_);
        if (result_ == FileLock::Result::Failed)
            failure_ = "Cannot use the lock file " + lockPath + ": " + failure_;
    }
}

void reportAnotherInstance(Messages& messages, bool canShowWindows)
{
    std::fprintf(stderr, "tarvik: %s\n", AnotherInstance);
    std::fflush(stderr);
    if (canShowWindows) messages.show(MsgIcon::Warning, "", AnotherInstance, BtnAbort);
}

bool platformCanShowWindows()
{
    const QString p = QGuiApplication::platformName();
    // These Qt platforms draw nothing on a screen, so a modal box would wait for a click that
    // nobody can make.
    return p != "offscreen" && p != "minimal";
}

}  // namespace tarvik

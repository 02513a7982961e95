/*
 * Tracks unfinished downloads so that they vanish with their object or with the process. The
 * constructor names the part, installs the signal handlers and enters the path in a fixed table;
 * the caller writes the file at path() itself. commit() renames it and discard() deletes it, and
 * both give the table entry back. removeLeftovers() reads the process id out of each part's name
 * to find those whose process has ended.
 */
#include "update/partial_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <mutex>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace tarvik {

namespace {

// The parts the signal handler deletes: fixed storage, written before a slot is marked
// used, so the handler reads only finished paths and calls nothing but unlink().
constexpr int Slots = 16;
constexpr size_t PathMax = 4096;
struct Slot {
    std::atomic<bool> used{false};
    char path[PathMax];
};
Slot parts[Slots];

#ifndef Q_OS_WIN
constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};
// One entry for each of Signals, at the same index; the two sizes must change together.
struct sigaction previous[3];

void onSignal(int sig)
{
    for (Slot& s : parts)
        if (s.used.load()) ::unlink(s.path);
    // Then what would have happened without us: the program's own handler, or the end.
    for (size_t i = 0; i < std::size(Signals); ++i) {
        if (Signals[i] != sig) continue;
        const struct sigaction& p = previous[i];
        // A handler of the program's own is called directly. For the default action the old
        // setting is put back and the signal raised again: it stays blocked until this handler
        // returns, then ends the process as that signal would have.
        if (!(p.sa_flags & SA_SIGINFO) && p.sa_handler != SIG_DFL && p.sa_handler != SIG_IGN) {
            p.sa_handler(sig);
            return;
        }
        ::sigaction(sig, &p, nullptr);
        ::raise(sig);
        return;
    }
}

void installHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < std::size(Signals); ++i) {
            struct sigaction now {};
            ::sigaction(Signals[i], nullptr, &now);
            // Saved before our handler goes in, since a signal may arrive right after that.
            previous[i] = now;
            // An ignored signal stays ignored; a handler taking siginfo is left alone.
            if (now.sa_handler == SIG_IGN || (now.sa_flags & SA_SIGINFO)) continue;
            struct sigaction ours {};
            ours.sa_handler = onSignal;
            sigemptyset(&ours.sa_mask);
            ::sigaction(Signals[i], &ours, nullptr);
        }
    });
}

bool processRuns(qint64 pid)
{
    // Signal 0 sends nothing and only tests. Just ESRCH means that there is no such process; a
    // refusal for lack of rights means it runs under another user.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}
#else
void installHandlers() {}
bool processRuns(qint64 pid) { return pid == QCoreApplication::applicationPid(); }
#endif

// Returns -1 when the path is too long or all 16 slots are taken. The download still works then,
// but a signal leaves its part behind.
int takeSlot(const std::string& path)
{
    if (path.size() >= PathMax) return -1;
    static std::mutex m;
    const std::lock_guard<std::mutex> lock(m);
    for (int i = 0; i < Slots; ++i) {
        if (parts[i].used.load()) continue;
        std::memcpy(parts[i].path, path.c_str(), path.size() + 1);
        parts[i].used.store(true);
        return i;
    }
    return -1;
}

void freeSlot(int& slot)
{
    if (slot >= 0) parts[slot].used.store(false);
    // Forgetting the number keeps a second call from freeing a slot that another download has
    // taken since.
    slot = -1;
}

}  // namespace

std::string PartialFile::partNameOf(const std::string& finalPath)
{
    // For "setup.exe" in process 4711 this gives "setup.exe.4711.part". Two objects for the same
    // target in one process would share the name.
    return finalPath + "." + std::to_string(QCoreApplication::applicationPid()) + ".part";
}

PartialFile::PartialFile(std::string finalPath) : final_(std::move(finalPath)), part_(partNameOf(final_))
{
    installHandlers();
    slot_ = takeSlot(part_);
}

PartialFile::~PartialFile() { discard(); }

void PartialFile::discard()
{
    if (part_.empty()) return;
    // Deleted before the slot is freed, so a signal in between still finds the path. A part that
    // was never created is no error.
    QFile::remove(QString::fromStdString(part_));
    freeSlot(slot_);
}

bool PartialFile::commit()
{
    if (part_.empty()) return false;
    const QString from = QString::fromStdString(part_), to = QString::fromStdString(final_);
    // QFile::rename does not replace an existing file, so the old one goes first; it is gone even
    // if the rename then fails.
    QFile::remove(to);
    const bool ok = QFile::rename(from, to);
    if (!ok) QFile::remove(from);
    freeSlot(slot_);
    // An empty name marks the object as finished: the destructor and a second commit() do nothing.
    part_.clear();
    return ok;
}

void PartialFile::removeLeftovers(const std::string& finalPath)
{
    const QFileInfo target(QString::fromStdString(finalPath));
    // The name is escaped so that its dots match only dots: for "setup.exe", "setup.exe.4711.part"
    // matches and "setupXexe.4711.part" does not.
    const QRegularExpression part("^" + QRegularExpression::escape(target.fileName()) + "\\.(\\d{1,10})\\.part$");
    QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const auto m = part.match(name);
        if (m.hasMatch() && !processRuns(m.captured(1).toLongLong())) folder.remove(name);
    }
}

}  // namespace tarvik

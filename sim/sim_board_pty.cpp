#include "sim/sim_board_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/clock.h"
#include "sim/sim_board.h"

namespace tarvik {

SimBoardPty::SimBoardPty(SimBoard& board, std::string linkPath)
    : board_(board), linkPath_(std::move(linkPath))
{
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        error_ = std::string("no pipe: ") + std::strerror(errno);
        return;
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!openPty()) return;
    }
    thread_ = std::thread([this] { serve(); });
}

SimBoardPty::~SimBoardPty()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    {
        // Bytes that arrived after the server's last round reach the board before it
        // goes (and with it, into a saved state).
        std::lock_guard<std::mutex> lock(mutex_);
        catchUp();
    }
    closePty();
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

bool SimBoardPty::ok() const
{
    return error_.empty();
}

std::string SimBoardPty::slavePath() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return slave_;
}

std::string SimBoardPty::devicePath() const
{
    if (!linkPath_.empty()) return linkPath_;
    return slavePath();
}

bool SimBoardPty::plugged() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return master_ >= 0;
}

bool SimBoardPty::openPty()
{
    const int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128] = {};
    if (m < 0 || ::grantpt(m) != 0 || ::unlockpt(m) != 0 || ::ptsname_r(m, name, sizeof name) != 0) {
        error_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
        if (m >= 0) ::close(m);
        return false;
    }
    // Packet mode: the master learns of the program's flushes (purge, reset).
    int on = 1;
    ::ioctl(m, TIOCPKT, &on);
    // Raw from the start, so nothing the board sends is echoed back to it even before
    // the program has set its own line settings.
    const int s = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (s >= 0) {
        termios t{};
        ::tcgetattr(s, &t);
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B115200);
        ::cfsetospeed(&t, B115200);
        ::tcsetattr(s, TCSANOW, &t);
        ::close(s);
    }
    master_ = m;
    slave_ = name;
    slaveClosed_ = true;
    outbox_.clear();
    error_.clear();
    updateLink();
    return true;
}

void SimBoardPty::closePty()
{
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    slave_.clear();
    outbox_.clear();
    updateLink();
}

void SimBoardPty::updateLink()
{
    if (linkPath_.empty()) return;
    // Unplugged: no link at all, as /dev/ttyUSB0 goes away; a link left dangling could
    // later lead to somebody else's terminal under the same number.
    ::unlink(linkPath_.c_str());
    if (slave_.empty()) return;
    const std::string tmp = linkPath_ + ".new";
    ::unlink(tmp.c_str());
    if (::symlink(slave_.c_str(), tmp.c_str()) != 0 || ::rename(tmp.c_str(), linkPath_.c_str()) != 0)
        error_ = "cannot make the link " + linkPath_ + ": " + std::strerror(errno);
}

void SimBoardPty::wake()
{
    if (wakeWrite_ >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t w = ::write(wakeWrite_, &c, 1);
    }
}

void SimBoardPty::unplug()
{
    std::unique_lock<std::mutex> lock(mutex_);
    closePty();
    board_.reset();
    // Back when the slave has hung up: after the server's current poll of the master.
    const uint64_t round = rounds_;
    wake();
    if (thread_.joinable()) roundDone_.wait(lock, [&] { return rounds_ != round || stop_; });
}

bool SimBoardPty::plug()
{
    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (master_ < 0) ok = openPty();
    }
    wake();
    return ok;
}

void SimBoardPty::unplugAfterBytes(long n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    unplugAfter_ = n;
}

void SimBoardPty::withBoard(const std::function<void(SimBoard&)>& fn)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // What the program did before (opened the device, reset it) reaches the board
        // first, as it would have on the simulated bus.
        catchUp();
        fn(board_);
    }
    wake();  // an answer fn queued may be due sooner than the server's wait
}

int SimBoardPty::msUntilNextAnswer() const
{
    const int64_t next = board_.nextReadyTime();
    if (next < 0) return -1;
    return int(std::max<int64_t>(0, next - board_.clock().nowMs()));
}

void SimBoardPty::readFromProgram()
{
    uint8_t buf[4097];
    while (master_ >= 0) {
        const ssize_t r = ::read(master_, buf, sizeof buf);
        if (r <= 0) return;  // nothing more (EAGAIN), or the slave closed (EIO)
        if (buf[0] != TIOCPKT_DATA) {
            // The program flushed: both directions is the device's reset, which the
            // simulated bus passes to the board; its input alone is a purge, which
            // also drops what is due but not yet in the tty.
            if ((buf[0] & TIOCPKT_FLUSHREAD) && (buf[0] & TIOCPKT_FLUSHWRITE)) board_.reset();
            if (buf[0] & TIOCPKT_FLUSHREAD) outbox_.clear();
            continue;
        }
        const uint8_t* data = buf + 1;
        long n = long(r - 1);
        if (unplugAfter_ >= 0) {
            const long take = std::min(n, unplugAfter_);
            board_.receive(data, uint32_t(take));
            unplugAfter_ -= take;
            if (unplugAfter_ == 0) {
                // The cable comes out: the rest of what the program wrote is lost.
                unplugAfter_ = -1;
                closePty();
                board_.reset();
                return;
            }
            continue;
        }
        board_.receive(data, uint32_t(n));
    }
}

void SimBoardPty::writeToProgram()
{
    const uint32_t due = board_.available();
    if (due > 0) {
        const size_t at = outbox_.size();
        outbox_.resize(at + due);
        outbox_.resize(at + board_.take(outbox_.data() + at, due));
    }
    while (!outbox_.empty() && master_ >= 0) {
        const ssize_t w = ::write(master_, outbox_.data(), outbox_.size());
        if (w <= 0) return;  // the tty's buffer is full: the rest when it drains
        outbox_.erase(outbox_.begin(), outbox_.begin() + w);
    }
}

bool SimBoardPty::catchUp()
{
    if (master_ < 0) return false;
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, 0);
    const bool closedNow = (p.revents & POLLHUP) != 0;
    // A program opened the slave afresh: the board starts clean, as the simulated
    // bus resets it when the device is opened.
    if (slaveClosed_ && !closedNow) {
        board_.reset();
        outbox_.clear();
    }
    // What the program wrote before it closed the slave can still be read: a program
    // that sends its last command and exits at once (a frequency change from
    // tarvik-cli) has it taken all the same.
    if (p.revents & POLLIN) readFromProgram();
    slaveClosed_ = closedNow;
    return !slaveClosed_ && master_ >= 0;
}

void SimBoardPty::serve()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        int timeout = 100;
        pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {-1, 0, 0}};
        nfds_t count = 1;
        if (catchUp()) {
            writeToProgram();
            const int next = msUntilNextAnswer();
            if (next >= 0) timeout = std::min(timeout, next);
            fds[1] = {master_, short(POLLIN | (outbox_.empty() ? 0 : POLLOUT)), 0};
            count = 2;
        } else if (master_ >= 0) {
            // The master shows a hang-up for as long as nobody has the slave open;
            // look again shortly rather than spin on it.
            timeout = 5;
        }
        lock.unlock();
        ::poll(fds, count, timeout);
        char drain[64];
        while (::read(wakeRead_, drain, sizeof drain) > 0) {
        }
        lock.lock();
        ++rounds_;
        roundDone_.notify_all();
    }
}

}  // namespace tarvik

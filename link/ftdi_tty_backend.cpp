#include "link/ftdi_tty_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

namespace tarvik {

namespace {
namespace fs = std::filesystem;

int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string canonicalOf(const std::string& path)
{
    std::error_code ec;
    const fs::path p = fs::canonical(path, ec);
    return ec ? path : p.string();
}

// The tty as the driver has the chip: raw 8N1 at the line rate, no flow control, no
// modem-line surprises. Reads and writes are non-blocking; the timeouts are polls.
bool makeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;  // not a terminal
    cfmakeraw(&t);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // VTIME counts in tenths of a second, too coarse for a 20 ms read timeout: the
    // reads poll with their own deadline instead. With O_NONBLOCK, VMIN 1 makes an
    // empty read say EAGAIN, so a read of 0 bytes only ever means a hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    static_assert(FtdiTtyBackend::LineRate == 115200);
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}
}  // namespace

FtdiTtyBackend::FtdiTtyBackend(FtdiTtyOptions options) : options_(std::move(options)) {}

namespace {
// Lets the tty go. The exclusive-use mark is taken off first: a pseudo-terminal keeps
// it after the last close, and would refuse the next program that is not root.
void release(int fd)
{
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}
}  // namespace

FtdiTtyBackend::~FtdiTtyBackend()
{
    if (fd_ >= 0) release(fd_);
}

void FtdiTtyBackend::scan()
{
    list_.clear();
    std::vector<TtyPort> named;
    for (const std::string& path : options_.devices) {
        // A device that is not there now is not on the bus (a ttyUSB unplugged, a
        // pseudo-terminal whose server has ended).
        if (::access(path.c_str(), F_OK) != 0) continue;
        named.push_back(explicitTtyPort(path, options_.sysRoot));
    }
    if (options_.listPorts) {
        for (TtyPort& p : ftdiPorts(options_.listPorts())) {
            // Named on the command line as well: listed once, as named.
            bool twice = false;
            for (const TtyPort& n : named) twice = twice || canonicalOf(n.path) == canonicalOf(p.path);
            if (!twice) list_.push_back(std::move(p));
        }
    }
    for (TtyPort& n : named) list_.push_back(std::move(n));
}

int FtdiTtyBackend::listCount(uint32_t& count)
{
    scan();
    count = static_cast<uint32_t>(list_.size());
    return FT_OK;
}

int FtdiTtyBackend::listDescription(uint32_t index, std::string& text)
{
    if (index >= list_.size()) return FT_DEVICE_NOT_FOUND;
    text = list_[index].description;
    return FT_OK;
}

int FtdiTtyBackend::listSerial(uint32_t index, std::string& text)
{
    if (index >= list_.size()) return FT_DEVICE_NOT_FOUND;
    text = list_[index].serial;
    return FT_OK;
}

int FtdiTtyBackend::openBySerial(const std::string& serial)
{
    // A handle the session left behind when its device vanished is let go first: the
    // device that came back is a new one.
    if (fd_ >= 0) {
        release(fd_);
        fd_ = -1;
    }
    lost_ = false;
    scan();
    for (const TtyPort& p : list_) {
        if (p.serial != serial) continue;
        const int fd = ::open(p.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return errno == ENOENT ? FT_DEVICE_NOT_FOUND : FT_DEVICE_NOT_OPENED;
        // Held by another program (another Tarvik, a terminal program that locks):
        // not opened, as the driver refuses a second open.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !makeRaw(fd)) {
            ::close(fd);
            return FT_DEVICE_NOT_OPENED;
        }
        ::ioctl(fd, TIOCEXCL);
        fd_ = fd;
        return FT_OK;
    }
    return FT_DEVICE_NOT_FOUND;
}

int FtdiTtyBackend::close()
{
    if (fd_ < 0) return FT_INVALID_HANDLE;
    release(fd_);
    fd_ = -1;
    lost_ = false;
    return FT_OK;
}

bool FtdiTtyBackend::hungUp()
{
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int FtdiTtyBackend::lost()
{
    lost_ = true;
    return FT_IO_ERROR;
}

int FtdiTtyBackend::reset()
{
    if (fd_ < 0) return FT_INVALID_HANDLE;
    if (lost_) return FT_IO_ERROR;
    // Both directions, as the chip's reset empties both of its buffers.
    return ::tcflush(fd_, TCIOFLUSH) == 0 ? FT_OK : lost();
}

int FtdiTtyBackend::purgeRx()
{
    if (fd_ < 0) return FT_INVALID_HANDLE;
    if (lost_) return FT_IO_ERROR;
    // What has arrived is dropped; an answer still on its way arrives afterwards.
    return ::tcflush(fd_, TCIFLUSH) == 0 ? FT_OK : lost();
}

int FtdiTtyBackend::setTimeouts(uint32_t readMs, uint32_t writeMs)
{
    if (fd_ < 0) return FT_INVALID_HANDLE;
    if (lost_) return FT_IO_ERROR;
    readTimeout_ = readMs;
    writeTimeout_ = writeMs;
    return FT_OK;
}

int FtdiTtyBackend::queueStatus(uint32_t& rxBytes)
{
    rxBytes = 0;
    if (fd_ < 0) return FT_INVALID_HANDLE;
    if (lost_ || hungUp()) return lost();
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) != 0) return lost();
    rxBytes = static_cast<uint32_t>(n);
    return FT_OK;
}

int FtdiTtyBackend::write(const uint8_t* data, uint32_t n, uint32_t& written)
{
    written = 0;
    if (fd_ < 0) return FT_INVALID_HANDLE;
    if (lost_) return FT_IO_ERROR;
    // The kernel takes the bytes into its buffer, as the driver does; only a full
    // buffer makes the write wait, up to the write timeout.
    const int64_t deadline = steadyMs() + writeTimeout_;
    while (written < n) {
        const ssize_t w = ::write(fd_, data + written, n - written);
        if (w > 0) {
            written += static_cast<uint32_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN) return lost();
        const int64_t left = deadline - steadyMs();
        if (left <= 0) break;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR) return lost();
    }
    return FT_OK;
}

int FtdiTtyBackend::drain()
{
    if (fd_ < 0) return FT_INVALID_HANDLE;
    if (lost_) return FT_IO_ERROR;
    // What the kernel still holds leaves at the line rate. A line that takes nothing
    // (it cannot, without flow control, but a driver may be stuck) ends the wait
    // rather than the program.
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) return lost();
    const int64_t deadline =
        steadyMs() + int64_t(queued) * 10 * 1000 / LineRate + writeTimeout_ + HangUpSettleMs;
    while (queued > 0) {
        pollfd p{fd_, 0, 0};  // no events asked for: only a hang-up or an error wakes it
        if (::poll(&p, 1, 2) > 0) return lost();
        if (steadyMs() > deadline) return FT_IO_ERROR;
        if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) return lost();
    }
    // The chip's own buffer: tcdrain returns once the last byte is on the line, or
    // fails when the tty hung up with bytes on their way.
    while (::tcdrain(fd_) != 0) {
        if (errno != EINTR) return lost();
    }
    const int64_t settled = steadyMs() + HangUpSettleMs;
    for (;;) {
        const int64_t left = settled - steadyMs();
        if (left <= 0) return FT_OK;
        pollfd p{fd_, 0, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r > 0) return lost();
        if (r == 0) return FT_OK;
        if (errno != EINTR) return lost();
    }
}

int FtdiTtyBackend::read(uint8_t* data, uint32_t n, uint32_t& got)
{
    got = 0;
    if (fd_ < 0) return FT_INVALID_HANDLE;
    if (lost_) return FT_IO_ERROR;
    // What arrives within the read timeout, up to n bytes.
    const int64_t deadline = steadyMs() + readTimeout_;
    while (got < n) {
        const ssize_t r = ::read(fd_, data + got, n - got);
        if (r > 0) {
            got += static_cast<uint32_t>(r);
            continue;
        }
        if (r == 0 && hungUp()) return lost();  // the other side of the line is gone
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno != EAGAIN) return lost();
        const int64_t left = deadline - steadyMs();
        if (left <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR) return lost();
    }
    return FT_OK;
}

}  // namespace tarvik

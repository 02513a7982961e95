/*
 * Creates a pseudo-terminal pair and moves bytes over its master side; the program opens the slave
 * by the path kept here. poll() drains what the program wrote into received_ and passes it on to
 * onBytes, and send() writes the other way. Nothing here runs by itself, so bytes arrive only when
 * poll() is called.
 */
#include "sim/sim_dsp_pty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace tarvik {

SimDspPty::SimDspPty()
{
    // O_NONBLOCK lets the read loop in poll() end when the line is empty instead of hanging there.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0) return;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    const char* name = ptsname(master_);
    if (!name) {
        ::close(master_);
        master_ = -1;
        return;
    }
    // Copied at once, because ptsname returns a static buffer that a later call may overwrite.
    path_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave_ >= 0) {
        // Raw, or bytes written by the program would be echoed back to it.
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(slave_, TCSANOW, &t);
    }
}

SimDspPty::~SimDspPty()
{
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

size_t SimDspPty::poll()
{
    if (master_ < 0) return 0;
    size_t total = 0;
    uint8_t buf[4096];
    for (;;) {
        ssize_t r = ::read(master_, buf, sizeof buf);
        if (r <= 0) break;
        received_.insert(received_.end(), buf, buf + r);
        if (onBytes) onBytes(buf, static_cast<size_t>(r));
        total += static_cast<size_t>(r);
    }
    return total;
}

bool SimDspPty::send(const std::vector<uint8_t>& bytes)
{
    if (master_ < 0) return false;
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t w = ::write(master_, bytes.data() + off, bytes.size() - off);
        // A false result can follow a partial send: the bytes counted in off have already gone
        // out.
        if (w <= 0) return false;
        off += static_cast<size_t>(w);
    }
    return true;
}

}  // namespace tarvik

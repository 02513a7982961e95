/*
 * Builds one USB session over either of two backends and hides the difference from the tests. The
 * constructor makes clock, backend, device layer and session in that order; addStandardBoard then
 * supplies the board, which the calls that act on a board need first. On the pty server_ is set at
 * that point, and onBoard and the plug, unplug and busy helpers choose their path by it. On the
 * simulated bus they find the board by its serial number.
 */
#include "tests/support/link_backends.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "link/ftdi_tty_backend.h"
#include "sim/sim_board.h"
#include "sim/sim_board_pty.h"
#include "sim/sim_bus.h"

namespace tarvik::test {

namespace {
const char* const BoardDescription = "Quelta USB controller";
const char* const BoardSerial = "QLT00001";
}  // namespace

std::string backendName(const ::testing::TestParamInfo<LinkBackend>& info)
{
    return info.param == LinkBackend::Pty ? "Pty" : "SimBus";
}

OnBothBackends::OnBothBackends()
{
    if (GetParam() == LinkBackend::Pty) {
        clock = std::make_unique<RealClock>();
        boardClock_ = std::make_unique<RealClock>();
        devicePath = temp.filePath("ttyQUELTA").toStdString();
        FtdiTtyOptions o;
        o.devices = {devicePath};
        o.listPorts = nullptr;  // this machine's own serial ports play no part
        tty_ = std::make_unique<FtdiTtyBackend>(std::move(o));
    } else {
        clock = std::make_unique<VirtualClock>();
        bus_ = std::make_unique<SimBus>(*clock);
    }
    // Set up before the device layer and the session, so that both are built with this clock and
    // message recorder in place.
    runtime_ = std::make_unique<ScopedRuntime>(*clock, messages);
    device_ = std::make_unique<DeviceLayer>(backend());
    device_->UsbErrorReport = false;
    usb_ = std::make_unique<TUsb>(*device_);
}

OnBothBackends::~OnBothBackends()
{
    // Users go before what they use: session, device layer, backend, then the server. ptyBoard_ is
    // a member and outlives this body, so the server goes before the board it serves.
    usb_.reset();
    device_.reset();
    tty_.reset();
    server_.reset();
    if (busyFd_ >= 0) ::close(busyFd_);
}

DeviceBackend& OnBothBackends::backend()
{
    if (tty_) return *tty_;
    return *bus_;
}

void OnBothBackends::addStandardBoard()
{
    if (onPty()) {
        ptyBoard_ = std::make_unique<SimBoard>(*boardClock_, BoardDescription, BoardSerial, "2.07");
        server_ = std::make_unique<SimBoardPty>(*ptyBoard_, devicePath);
        ASSERT_TRUE(server_->ok()) << server_->error();
    } else {
        bus_->addOtherDevice("FT232R USB UART", "A1000001");
        bus_->addBoard(BoardDescription, BoardSerial, "2.07");
        bus_->addOtherDevice("USB <-> Serial Cable", "FT0002");
    }
}

void OnBothBackends::onBoard(const std::function<void(SimBoard&)>& fn)
{
    if (server_)
        server_->withBoard(fn);
    else
        fn(*bus_->board(BoardSerial));
}

void OnBothBackends::unplug()
{
    if (server_)
        server_->unplug();
    else
        bus_->unplug(BoardSerial);
}

void OnBothBackends::plug()
{
    if (server_)
        ASSERT_TRUE(server_->plug()) << server_->error();
    else
        bus_->plug(BoardSerial);
}

void OnBothBackends::unplugAfterBytes(long n)
{
    if (server_)
        server_->unplugAfterBytes(n);
    else
        bus_->unplugAfterBytes(BoardSerial, n);
}

void OnBothBackends::setBusy(bool busy)
{
    if (!server_) {
        bus_->setBusy(BoardSerial, busy);
        return;
    }
    // Closing the descriptor also drops its lock, so a repeated call starts afresh instead of
    // locking against itself.
    if (busyFd_ >= 0) ::close(busyFd_);
    busyFd_ = -1;
    if (!busy) return;
    // Another program that has the tty open and locked.
    busyFd_ = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(busyFd_, 0);
    ASSERT_EQ(::flock(busyFd_, LOCK_EX | LOCK_NB), 0);
}

void OnBothBackends::wait(int ms)
{
    if (auto* v = dynamic_cast<VirtualClock*>(clock.get()))
        v->advance(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool OnBothBackends::waitQueued(uint32_t n, int limitMs)
{
    // The count is read before the limit is checked, so a limit of 0 still gives one look; 2000
    // gives up to 401, at 0, 5 and so on to 2000 ms.
    for (int waited = 0;; waited += 5) {
        uint32_t queued = 0;
        if (backend().queueStatus(queued) == FT_OK && queued >= n) return true;
        if (waited >= limitMs) return false;
        wait(5);
    }
}

std::string OnBothBackends::expectedDescription() const
{
    return onPty() ? "Quelta on " + devicePath : BoardDescription;
}

std::string OnBothBackends::expectedSerial() const
{
    // The last 20 characters of the path: a path of 26 starts at index 6, one of 20 or fewer is
    // taken whole.
    return onPty() ? devicePath.substr(devicePath.size() > 20 ? devicePath.size() - 20 : 0)
                   : BoardSerial;
}

uint32_t OnBothBackends::readTimeoutMs() const
{
    return tty_ ? tty_->readTimeoutMs() : bus_->readTimeoutMs();
}

}  // namespace tarvik::test

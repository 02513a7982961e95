#pragma once
// The session on either backend a user can have: the simulated bus on virtual time,
// or FtdiTtyBackend opening a pseudo-terminal that the simulated board serves on real
// time. Tests parameterised over both (INSTANTIATE_TEST_SUITE_P with BothBackends)
// show that the two behave alike; the pty runs take real time, so keep them short.
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "common/runtime.h"
#include "link/device_layer.h"
#include "link/usb_session.h"

namespace tarvik {
class FtdiTtyBackend;
class SimBoardPty;
class SimBus;
class SimBoard;
}  // namespace tarvik

namespace tarvik::test {

enum class LinkBackend { SimBus, Pty };

class OnBothBackends : public ::testing::TestWithParam<LinkBackend> {
protected:
    OnBothBackends();
    ~OnBothBackends() override;

    bool onPty() const { return GetParam() == LinkBackend::Pty; }
    // One Quelta board on the bus (on the simulated bus between two other FTDI
    // devices; on the pty the only device named).
    void addStandardBoard();
    // Runs fn with the board: at once on the simulated bus, under the server's lock on
    // the pty (its thread serves the board).
    void onBoard(const std::function<void(SimBoard&)>& fn);
    void unplug();
    void plug();
    // The cable comes out once the board has taken n more bytes (-1: never).
    void unplugAfterBytes(long n);
    // Another program holds the device.
    void setBusy(bool busy);
    // Lets ms pass with nothing on the wire.
    void wait(int ms);
    // Lets time pass until at least n bytes wait to be read (false after limitMs): on the
    // pty the board answers from its own thread, which a loaded machine may hold back.
    bool waitQueued(uint32_t n, int limitMs = 2000);
    // What the session should find.
    std::string expectedDescription() const;
    std::string expectedSerial() const;
    uint32_t expectedIndex() const { return onPty() ? 0u : 1u; }
    uint32_t readTimeoutMs() const;

    DeviceBackend& backend();
    DeviceLayer& device() { return *device_; }
    TUsb& usb() { return *usb_; }

    std::unique_ptr<Clock> clock;  // virtual on the simulated bus, real on the pty
    RecordingMessages messages;
    QTemporaryDir temp;
    std::string devicePath;  // on the pty: the link the backend is given

private:
    std::unique_ptr<ScopedRuntime> runtime_;
    std::unique_ptr<Clock> boardClock_;
    std::unique_ptr<SimBus> bus_;
    std::unique_ptr<SimBoard> ptyBoard_;
    std::unique_ptr<SimBoardPty> server_;
    std::unique_ptr<FtdiTtyBackend> tty_;
    std::unique_ptr<DeviceLayer> device_;
    std::unique_ptr<TUsb> usb_;
    int busyFd_ = -1;
};

// "SimBus" and "Pty" as the test names' suffixes.
std::string backendName(const ::testing::TestParamInfo<LinkBackend>& info);

}  // namespace tarvik::test

// Instantiates a suite derived from OnBothBackends for both backends.
#define TARVIK_ON_BOTH_BACKENDS(Suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(, Suite,                                                           \
                             ::testing::Values(::tarvik::test::LinkBackend::SimBus,             \
                                               ::tarvik::test::LinkBackend::Pty),               \
                             ::tarvik::test::backendName)

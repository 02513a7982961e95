/*
 * Keeps a list of simulated devices and at most one open serial number, and answers the driver
 * calls from that state. Calls on the open device first test openSerial_ and then ask
 * openDevice(), so FT_INVALID_HANDLE means nothing was opened and FT_IO_ERROR means the opened
 * device has gone. Written bytes go straight to the board's receive(), and reads take the board's
 * answer back, pausing the shared clock while it is due. The test side changes the same state
 * through plug(), unplug(), setBusy() and unplugAfterBytes().
 */
#include "sim/sim_bus.h"

#include <algorithm>

#include "common/clock.h"

namespace tarvik {

SimBoard& SimBus::addBoard(const std::string& description, const std::string& serial,
                           const std::string& firmware)
{
    auto d = std::make_unique<Device>();
    d->description = description;
    d->serial = serial;
    d->board = std::make_unique<SimBoard>(clock_, description, serial, firmware);
    // Taken before the move, which leaves d empty. The board lives on the heap, so the reference
    // stays valid when devices_ grows.
    SimBoard& b = *d->board;
    devices_.push_back(std::move(d));
    return b;
}

void SimBus::addOtherDevice(const std::string& description, const std::string& serial)
{
    auto d = std::make_unique<Device>();
    d->description = description;
    d->serial = serial;
    devices_.push_back(std::move(d));
}

// Returns the first match, plugged in or not, so callers that need a present device must test
// plugged themselves.
SimBus::Device* SimBus::find(const std::string& serial)
{
    for (auto& d : devices_)
        if (d->serial == serial) return d.get();
    return nullptr;
}

void SimBus::unplug(const std::string& serial)
{
    if (Device* d = find(serial)) {
        d->plugged = false;
        if (d->board) d->board->reset();
        // openSerial_ stays set on purpose: later calls then report FT_IO_ERROR for a lost device
        // until close() or a new open.
        if (serial == openSerial_) handleLost_ = true;
    }
}

void SimBus::plug(const std::string& serial)
{
    if (Device* d = find(serial)) d->plugged = true;
}

void SimBus::setBusy(const std::string& serial, bool busy)
{
    if (Device* d = find(serial)) d->busy = busy;
}

void SimBus::unplugAfterBytes(const std::string& serial, long n)
{
    // With n = 0 the next write delivers nothing and pulls the cable.
    if (Device* d = find(serial)) d->unplugAfter = n;
}

SimBoard* SimBus::board(const std::string& serial)
{
    Device* d = find(serial);
    return d ? d->board.get() : nullptr;
}

std::vector<SimBus::Device*> SimBus::pluggedDevices()
{
    std::vector<Device*> v;
    for (auto& d : devices_)
        if (d->plugged) v.push_back(d.get());
    return v;
}

SimBus::Device* SimBus::openDevice()
{
    if (openSerial_.empty() || handleLost_) return nullptr;
    Device* d = find(openSerial_);
    return (d && d->plugged) ? d : nullptr;
}

SimBoard* SimBus::openBoard()
{
    Device* d = openDevice();
    return d ? d->board.get() : nullptr;
}

int SimBus::listCount(uint32_t& count)
{
    count = static_cast<uint32_t>(pluggedDevices().size());
    return FT_OK;
}

int SimBus::listDescription(uint32_t index, std::string& text)
{
    // The index counts plugged devices only, so it shifts when a device before it is unplugged.
    auto v = pluggedDevices();
    if (index >= v.size()) return FT_DEVICE_NOT_FOUND;
    text = v[index]->description;
    return FT_OK;
}

int SimBus::listSerial(uint32_t index, std::string& text)
{
    auto v = pluggedDevices();
    if (index >= v.size()) return FT_DEVICE_NOT_FOUND;
    text = v[index]->serial;
    return FT_OK;
}

int SimBus::openBySerial(const std::string& serial)
{
    Device* d = find(serial);
    if (!d || !d->plugged) return FT_DEVICE_NOT_FOUND;
    if (d->busy) return FT_DEVICE_NOT_OPENED;
    // Reached only after the checks above, so a failed open leaves the earlier handle as it was.
    openSerial_ = serial;
    handleLost_ = false;
    if (d->board) d->board->reset();
    return FT_OK;
}

int SimBus::close()
{
    if (openSerial_.empty()) return FT_INVALID_HANDLE;
    openSerial_.clear();
    handleLost_ = false;
    return FT_OK;
}

int SimBus::reset()
{
    if (openSerial_.empty()) return FT_INVALID_HANDLE;
    Device* d = openDevice();
    if (!d) return FT_IO_ERROR;
    if (d->board) d->board->reset();
    return FT_OK;
}

int SimBus::purgeRx()
{
    if (openSerial_.empty()) return FT_INVALID_HANDLE;
    Device* d = openDevice();
    if (!d) return FT_IO_ERROR;
    if (d->board) d->board->purge();
    return FT_OK;
}

int SimBus::setTimeouts(uint32_t readMs, uint32_t)
{
    if (openSerial_.empty()) return FT_INVALID_HANDLE;
    if (!openDevice()) return FT_IO_ERROR;
    readTimeout_ = readMs;
    return FT_OK;
}

int SimBus::queueStatus(uint32_t& rxBytes)
{
    rxBytes = 0;
    if (openSerial_.empty()) return FT_INVALID_HANDLE;  // nothing was opened
    Device* d = openDevice();
    if (!d) return FT_IO_ERROR;  // the device went away
    if (d->board) rxBytes = d->board->available();
    return FT_OK;
}

int SimBus::write(const uint8_t* data, uint32_t n, uint32_t& written)
{
    written = 0;
    if (openSerial_.empty()) return FT_INVALID_HANDLE;
    Device* d = openDevice();
    if (!d) return FT_IO_ERROR;
    if (d->unplugAfter >= 0) {
        // With 10 bytes left, a write of 16 delivers 10, unplugs the device and returns
        // FT_IO_ERROR with written = 10. A write of exactly 10 still returns FT_OK, and the next
        // call finds the device gone.
        const uint32_t take = static_cast<uint32_t>(std::min<long>(n, d->unplugAfter));
        if (d->board) d->board->receive(data, take);
        written = take;
        d->unplugAfter -= take;
        if (d->unplugAfter == 0) {
            // Disarmed before unplugging, so the device takes writes without a limit once it is
            // plugged in and opened again.
            d->unplugAfter = -1;
            unplug(d->serial);
        }
        return take == n ? FT_OK : FT_IO_ERROR;
    }
    if (d->board) d->board->receive(data, n);
    written = n;
    return FT_OK;
}

int SimBus::drain()
{
    if (openSerial_.empty()) return FT_INVALID_HANDLE;
    return openDevice() ? FT_OK : FT_IO_ERROR;
}

int SimBus::read(uint8_t* data, uint32_t n, uint32_t& got)
{
    got = 0;
    if (openSerial_.empty()) return FT_INVALID_HANDLE;
    Device* d = openDevice();
    if (!d) return FT_IO_ERROR;
    if (!d->board) {
        // Nothing will ever arrive, so the full timeout passes and the read succeeds with got = 0.
        clock_.pause(static_cast<int>(readTimeout_));
        return FT_OK;
    }
    SimBoard& b = *d->board;
    const int64_t deadline = clock_.nowMs() + readTimeout_;
    // Wait for the bytes asked for, but never past the read timeout.
    while (b.available() < n) {
        const int64_t now = clock_.nowMs();
        const int64_t next = b.nextReadyTime();
        // A negative time means no byte is on its way. With a timeout of 20 at time 1000, a byte
        // due at 1005 costs a pause of 5 and another look; one due at 1030 costs the full 20 and
        // ends the wait.
        if (next < 0 || next > deadline) {
            if (deadline > now) clock_.pause(static_cast<int>(deadline - now));
            break;
        }
        clock_.pause(static_cast<int>(next - now));
    }
    // A timeout is not an error: the caller must compare got with n.
    got = b.take(data, n);
    return FT_OK;
}

}  // namespace tarvik

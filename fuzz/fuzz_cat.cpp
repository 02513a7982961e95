// Arbitrary bytes from CAT clients through their sessions and the command table, against
// an in-memory transceiver that may fail, vanish or lag. Control bytes pick the client,
// the chunk length, and what happens meanwhile (time passing, the queue ticking, the
// controller going and coming). A session must answer in whole lines, never after it
// was closed, and never leave a client waiting once the queue has run dry.
#include <cstdlib>
#include <memory>

#include "cat/cat_rig.h"
#include "cat/cat_session.h"
#include "fuzz/fuzz_support.h"
#include "link/device_layer.h"
#include "link/usb_session.h"

using namespace tarvik;

namespace {

// The transceiver as the status block shows it; commands act as the front panel's.
class MemoryRadio final : public RadioIo {
public:
    bool fail = false;
    bool readStatus(DdsStatus& out) override
    {
        if (fail) return false;
        out = s;
        return true;
    }
    bool writeFrequency(Vfo v, int32_t hz) override
    {
        if (fail) return false;
        s.vfo(v).Frequency = hz;
        return true;
    }
    bool command(const DdsCommand& c, DdsStatus& after, bool& statusRead) override
    {
        if (fail) return false;
        VfoRecord& r = s.vfo(c.CommandVfo ? Vfo::B : Vfo::A);
        switch (c.CommandLetter) {
        case 'A': s.ActiveVfo = Vfo::A; break;
        case 'B': s.ActiveVfo = Vfo::B; break;
        case 'M': r.Mode = c.CommandValue; break;
        case 'F': r.Filter = c.CommandValue; break;
        case 'S': s.Split = !s.Split; break;
        case 'R': s.Rit = !s.Rit; break;
        case 'X': s.Xit = !s.Xit; break;
        case 'N': s.NoiseReduction = !s.NoiseReduction; break;
        default: break;
        }
        after = s;
        statusRead = true;
        return true;
    }
    MoxSetResult ptt(char, bool transmit) override
    {
        if (fail) return MoxSetResult::ReadFailed;
        if (s.DdsTransmitting == transmit) return MoxSetResult::AlreadyThere;
        s.DdsTransmitting = transmit;
        return MoxSetResult::Switched;
    }
    bool readPower(PowerReading& out) override
    {
        out = {uint16_t(s.DdsTransmitting ? 1000 : 0), 17, uint16_t(s.DdsTransmitting ? 130 : 0)};
        return !fail;
    }
    bool readFullScale(uint16_t& forward) override
    {
        forward = 1500;
        return !fail;
    }
    DdsStatus s;
};

// No device at all: the rig's exchanges go through MemoryRadio, never the session.
class NoDevice final : public DeviceBackend {
public:
    int listCount(uint32_t& count) override { count = 0; return FT_OK; }
    int listDescription(uint32_t, std::string&) override { return FT_DEVICE_NOT_FOUND; }
    int listSerial(uint32_t, std::string&) override { return FT_DEVICE_NOT_FOUND; }
    int openBySerial(const std::string&) override { return FT_DEVICE_NOT_FOUND; }
    int close() override { return FT_OK; }
    int reset() override { return FT_OK; }
    int purgeRx() override { return FT_OK; }
    int setTimeouts(uint32_t, uint32_t) override { return FT_OK; }
    int queueStatus(uint32_t& rx) override { rx = 0; return FT_DEVICE_NOT_OPENED; }
    int write(const uint8_t*, uint32_t, uint32_t& w) override { w = 0; return FT_IO_ERROR; }
    int read(uint8_t*, uint32_t, uint32_t& g) override { g = 0; return FT_IO_ERROR; }
};

class MemoryHost final : public CatHost {
public:
    UsbLink& link() override { return l; }
    bool controllerPresent() const override { return present; }
    char telemetrySource() const override { return 'U'; }
    RadioIo& radio() override { return r; }
    DdsShared& shared() override { return sh; }
    const EememIniData_type* memories() const override { return &image; }
    NoDevice nd;
    DeviceLayer dl{nd};
    TUsb usb{dl};
    UsbQueue q;
    UsbLink l{usb, q, UsbLink::Mode::Inline};
    MemoryRadio r;
    DdsShared sh;
    bool present = true;
    // Channel memories of every kind: tunable ones, one beyond the receiver, one with a
    // mode and a filter the program has no name for.
    EememIniData_type image = [] {
        EememIniData_type d;
        d.mem67[0] = {7074000, 1, 0, 1, 1};
        d.mem67[1] = {10136000, 3, 1, 0, 2};
        d.mem68[0] = {60000000, 0, 0, 0, 1};
        d.mem60[5] = {5403500, 9, 7, 2, 0};
        return d;
    }();
};

struct Client {
    std::string out;
    bool closed = false;
    std::unique_ptr<CatSession> session;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietRuntime();
    auto& clock = static_cast<VirtualClock&>(appClock());
    MemoryHost host;
    host.r.s.Vfos[0].Frequency = 14200000;
    host.r.s.Vfos[1].Frequency = 7100000;
    CatRig rig(host);
    rig.start();
    Client clients[2];
    for (int i = 0; i < 2; ++i) {
        Client& c = clients[i];
        c.session = std::make_unique<CatSession>(
            rig, CatRights{i == 0},
            CatSession::Io{[&c](const std::string& s) {
                               if (c.closed || s.empty() || s.back() != '\n') std::abort();
                               c.out += s;
                           },
                           [&c](const std::string&) { c.closed = true; }});
    }
    size_t i = 0;
    while (i + 1 < size) {
        const uint8_t ctl = data[i++];
        const size_t n = std::min<size_t>(ctl >> 3, size - i);
        clients[ctl & 1].session->received(std::string_view(reinterpret_cast<const char*>(data + i), n));
        i += n;
        switch ((ctl >> 1) & 3) {
        case 0: host.l.tick(); break;
        case 1: clock.advance(ctl); rig.poll(); break;
        case 2: host.present = !host.present; rig.poll(); break;
        case 3: host.r.fail = !host.r.fail; break;
        }
    }
    // With the controller there and answering, the queue runs everything that waits.
    host.present = true;
    host.r.fail = false;
    for (int t = 0; t < 200 && rig.waiting() > 0; ++t) host.l.tick();
    if (rig.waiting() != 0) std::abort();
    rig.stop();
    return 0;
}

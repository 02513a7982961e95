#pragma once
// A simulated board with the hardware models, and a frame of the tests' own: a window
// is opened alone, its slots are served with frame->serve(), on virtual time.
#include <algorithm>
#include <memory>

#include "sim/sim_display.h"
#include "sim/sim_hardware.h"
#include "sim/sim_ports.h"
#include "sim/sim_rtc.h"
#include "tests/support/fake_frame.h"
#include "tests/support/fixtures.h"

namespace tarvik::test {

class HardwareFixture : public FrameFixture {
protected:
    void SetUp() override
    {
        board = &addStandardBoard();
        hw = add<SimHardware>();
        rtc = add<SimRtc>();
        display = add<SimDisplay>();
        ports = add<SimPorts>();
        ASSERT_TRUE(usb.CheckConnection());
        frame = std::make_unique<FakeFrame>(usb, *store, places);
    }

    template <class T>
    T* add()
    {
        auto m = std::make_shared<T>();
        T* p = m.get();
        board->addModel(m);
        return p;
    }
    long count(const std::string& cmd) const
    {
        return long(std::count(board->commands.begin(), board->commands.end(), cmd));
    }
    const RecordingMessages::Shown* lastBox() const
    {
        return messages.shown().empty() ? nullptr : &messages.shown().back();
    }

    SimBoard* board = nullptr;
    SimHardware* hw = nullptr;
    SimRtc* rtc = nullptr;
    SimDisplay* display = nullptr;
    SimPorts* ports = nullptr;
    std::unique_ptr<FakeFrame> frame;
};

}  // namespace tarvik::test

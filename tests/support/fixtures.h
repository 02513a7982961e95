#pragma once
// Shared test fixture: a simulated bus on virtual time with recorded message boxes.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "app/main_window.h"
#include "core/settings.h"
#include "common/runtime.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "sim/sim_bus.h"

namespace tarvik::test {

class SimFixture : public ::testing::Test {
protected:
    SimFixture();
    ~SimFixture() override;

    // The usual bench: one Quelta board among other FTDI devices.
    SimBoard& addStandardBoard();
    std::string tempPath(const std::string& name) const;

    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime runtime{clock, messages};
    SimBus bus{clock};
    DeviceLayer device{bus};
    TUsb usb{device};
    QTemporaryDir temp;
};

// The real frame on the simulated bus, offscreen, with its own settings file. The
// frame's timers are stopped: tests turn the wheels by calling their handlers.
class FrameFixture : public SimFixture {
protected:
    FrameFixture();
    ~FrameFixture() override;
    // A frame after its start-up timer, with the DSP's COM port set to comPort.
    std::unique_ptr<TfrmMain> makeFrame(const std::string& comPort = "none");

    std::unique_ptr<SettingsStore> store;
    PlatformPlaces places;
};

}  // namespace tarvik::test

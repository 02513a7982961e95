#pragma once
// Shared test fixture: a simulated bus on virtual time with recorded message boxes.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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

}  // namespace tarvik::test

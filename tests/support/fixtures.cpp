#include "tests/support/fixtures.h"

namespace tarvik::test {

SimFixture::SimFixture() { device.UsbErrorReport = false; }
SimFixture::~SimFixture() = default;

SimBoard& SimFixture::addStandardBoard()
{
    bus.addOtherDevice("FT232R USB UART", "A1000001");
    SimBoard& b = bus.addBoard("Quelta USB controller", "QLT00001", "2.07");
    bus.addOtherDevice("USB <-> Serial Cable", "FT0002");
    return b;
}

std::string SimFixture::tempPath(const std::string& name) const
{
    return temp.filePath(QString::fromStdString(name)).toStdString();
}

}  // namespace tarvik::test

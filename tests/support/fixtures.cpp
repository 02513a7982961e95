/*
 * Puts a simulated board between two other devices on a virtual-time bus, and builds a main window
 * on it whose settings and data lie in the temporary folder.
 */
#include "tests/support/fixtures.h"

#include <QTimer>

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

FrameFixture::FrameFixture() : store(SettingsStore::file(tempPath("settings.ini")))
{
    places.defaultValeFolder = tempPath("vale");
    places.programDataFolder = tempPath("data");
    places.defaultExportFolder = tempPath("");
}

FrameFixture::~FrameFixture() = default;

std::unique_ptr<TfrmMain> FrameFixture::makeFrame(const std::string& comPort)
{
    // Written before the frame is built, since the frame gets this store in its constructor.
    store->writeString("RS232", "Comport", comPort);
    auto f = std::make_unique<TfrmMain>(usb, *store, places, nullptr, 1920, 1080);
    f->Timer_USBqueue->stop();
    f->Timer_StartupTimer();
    // Stopped last, so that it stays off even if the start-up handler has started it.
    f->Timer_USBstatus->stop();
    return f;
}

}  // namespace tarvik::test

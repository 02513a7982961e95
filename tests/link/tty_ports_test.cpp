// The FTDI backend's port listing on recorded sysfs data, and the identity of devices
// named on the command line.
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "common/runtime.h"
#include "link/device_layer.h"
#include "link/ftdi_tty_backend.h"
#include "link/tty_ports.h"
#include "link/usb_session.h"

using namespace tarvik;
namespace fs = std::filesystem;

namespace {
class TtyPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorded listing becomes a small sysfs tree.
        std::ifstream in(std::string(TARVIK_LINK_TEST_DATA) + "/sysfs-ports.txt");
        ASSERT_TRUE(in);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            const size_t link = line.find(" -> "), file = line.find(" = ");
            const std::string path = line.substr(0, std::min(link, file));
            const fs::path at = fs::path(sys()) / path;
            fs::create_directories(at.parent_path());
            if (link != std::string::npos)
                fs::create_directory_symlink(line.substr(link + 4), at);
            else
                std::ofstream(at) << line.substr(file + 3) << "\n";
        }
    }
    std::string sys() const { return dir.filePath("sys").toStdString(); }
    std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    // The listing Qt gives on a machine without a udev database: names only.
    std::vector<TtyPort> bareListing() const
    {
        std::vector<TtyPort> v;
        for (const char* n : {"ttyS0", "ttyUSB0", "ttyUSB1", "ttyACM0", "ttyUSB2", "ttyUSB3"})
            v.push_back({std::string("/dev/") + n, false, 0, 0, "", ""});
        return v;
    }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(TtyPorts, SysfsGivesTheUsbDeviceBehindEachTty)
{
    struct Case {
        const char* name;
        bool usb;
        uint16_t vendor, product;
        const char* description;
        const char* serial;
    } cases[] = {
        {"ttyUSB0", true, 0x0403, 0x6001, "Quelta USB controller", "QLT00417"},
        {"ttyUSB1", true, 0x0403, 0x6015, "FT231X USB UART", "DN01ABCD"},
        {"ttyUSB2", true, 0x0403, 0x6001, "quelta rev B", "A50285BI"},  // behind a hub
        {"ttyUSB3", true, 0x067b, 0x2303, "USB-Serial Controller", ""},  // no serial number
        {"ttyACM0", true, 0x2341, 0x0042, "Arduino Mega 2560", "75833353035351F0E1A1"},
        {"ttyS0", false, 0, 0, "", ""},   // no USB device above the built-in UART
        {"ttyUSB9", false, 0, 0, "", ""}, // not there
        {"../ttyUSB0", false, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TtyPort p;
        EXPECT_EQ(readSysfsTty(sys(), c.name, p), c.usb);
        EXPECT_EQ(p.vendor, c.vendor);
        EXPECT_EQ(p.product, c.product);
        EXPECT_EQ(p.description, c.description);
        EXPECT_EQ(p.serial, c.serial);
    }
}

TEST_F(TtyPorts, DiscoveryListsTheFtdiDevicesAndTheSessionTakesTheQueltas)
{
    std::vector<TtyPort> ports = bareListing();
    // What Qt already knows is kept; only ports without a vendor are completed.
    ports[2] = {"/dev/ttyUSB1", true, 0x0403, 0x6015, "FT231X USB UART (udev)", "DN01ABCD"};
    completeFromSysfs(ports, sys());
    const std::vector<TtyPort> ftdi = ftdiPorts(ports);
    ASSERT_EQ(ftdi.size(), 3u);
    EXPECT_EQ(ftdi[0].path, "/dev/ttyUSB0");
    EXPECT_EQ(ftdi[1].description, "FT231X USB UART (udev)");
    EXPECT_EQ(ftdi[2].path, "/dev/ttyUSB2");

    // Through the backend and the session: the two Queltas, in listing order.
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt(clock, messages);
    FtdiTtyOptions o;
    o.listPorts = [&ports] { return ports; };
    FtdiTtyBackend tty(o);
    DeviceLayer device(tty);
    TUsb usb(device);
    std::vector<std::string> shown;
    usb.setChooser([&](const std::vector<std::string>& lines) {
        shown = lines;
        return 2;
    });
    ASSERT_TRUE(usb.FindControllers());
    EXPECT_EQ(shown, (std::vector<std::string>{"Quelta USB controller  s/n: QLT00417",
                                               "quelta rev B  s/n: A50285BI"}));
    EXPECT_EQ(usb.SerialNumber, "A50285BI");
    EXPECT_EQ(usb.DeviceIndex, 2u);
}

TEST_F(TtyPorts, NamedDevicesAreKnownByTheirUsbIdentityElseByTheirPath)
{
    // Device files named like the ttys, reached through links as /dev/serial/by-id has.
    for (const char* n : {"ttyUSB0", "ttyUSB1", "ttyS0"}) std::ofstream(path(n)) << "";
    fs::create_symlink(path("ttyUSB0"), path("usb-Quelta-if00"));
    fs::create_symlink(path("ttyUSB1"), path("usb-FT231X-if00"));
    const std::string pts = "/dev/pts/7";
    const std::string longPath = path("a/long/way/to/the/ttyQUELTA");
    struct Case {
        std::string path, description, serial;
    } cases[] = {
        {path("usb-Quelta-if00"), "Quelta USB controller", "QLT00417"},
        {path("usb-FT231X-if00"), "Quelta on " + path("usb-FT231X-if00") + " (FT231X USB UART)", "DN01ABCD"},
        {path("ttyS0"), "Quelta on " + path("ttyS0"), path("ttyS0").substr(path("ttyS0").size() - 20)},
        {pts, "Quelta on /dev/pts/7", "/dev/pts/7"},
        {longPath, "Quelta on " + longPath, longPath.substr(longPath.size() - 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TtyPort p = explicitTtyPort(c.path, sys());
        EXPECT_EQ(p.path, c.path);
        EXPECT_EQ(p.description, c.description);
        EXPECT_EQ(p.serial, c.serial);
        EXPECT_LE(p.serial.size(), 20u);
        EXPECT_TRUE(isQueltaDescription(p.description));
    }

    // Named and discovered at once: listed once, as named; a named path that is not
    // there is not listed.
    FtdiTtyOptions o;
    o.sysRoot = sys();
    o.devices = {path("usb-FT231X-if00"), path("gone")};
    o.listPorts = [this] {
        return std::vector<TtyPort>{{path("ttyUSB0"), true, 0x0403, 0x6001, "Quelta USB controller", "QLT00417"},
                                    {path("ttyUSB1"), true, 0x0403, 0x6015, "FT231X USB UART", "DN01ABCD"}};
    };
    FtdiTtyBackend tty(o);
    uint32_t count = 0;
    ASSERT_EQ(tty.listCount(count), FT_OK);
    ASSERT_EQ(count, 2u);
    std::string d;
    tty.listDescription(1, d);
    EXPECT_EQ(d, "Quelta on " + path("usb-FT231X-if00") + " (FT231X USB UART)");
    // A file that is no terminal is not opened.
    EXPECT_EQ(tty.openBySerial("DN01ABCD"), FT_DEVICE_NOT_OPENED);
}

#pragma once
// What the system says about its serial ports: the listing the FTDI backend searches
// (vendor, USB product string, serial number) and the identity of a device named on
// the command line. The USB fields of a tty come from sysfs: the tty's device link
// leads to its USB interface, whose parent is the USB device with idVendor,
// idProduct, product and serial.
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

struct TtyPort {
    std::string path;         // /dev/ttyUSB0
    bool hasVendor = false;   // a USB device stands behind it
    uint16_t vendor = 0, product = 0;
    std::string description;  // the USB product string
    std::string serial;       // the USB serial number
};

constexpr uint16_t FtdiVendor = 0x0403;

// The USB device behind the tty NAME (e.g. "ttyUSB0") as sysfs under sysRoot ("/sys")
// describes it; false when NAME is no tty there or no USB device stands behind it.
bool readSysfsTty(const std::string& sysRoot, const std::string& name, TtyPort& port);

// The system's serial ports as Qt lists them; a port Qt gives no vendor for (no udev
// database, as in a container) is completed from sysfs.
std::vector<TtyPort> systemTtyPorts(const std::string& sysRoot = "/sys");
// Completes, from sysfs, every port of a listing that has no vendor.
void completeFromSysfs(std::vector<TtyPort>& ports, const std::string& sysRoot);

// The discovery's choice: the FTDI devices of a listing, in listing order.
std::vector<TtyPort> ftdiPorts(const std::vector<TtyPort>& ports);

// A device given by path (--device): its USB product string and serial number when it
// has them. A description without "QUELTA" is given the words "Quelta on PATH" in
// front, so the search's rule takes a device the user named; a device without a USB
// serial number is known by its path, or by the path's last 20 characters when it is
// longer (the session keeps 20 characters of a serial number).
TtyPort explicitTtyPort(const std::string& path, const std::string& sysRoot = "/sys");

}  // namespace tarvik

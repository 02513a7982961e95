/*
 * Builds the list of serial ports with their USB identity. systemTtyPorts() takes Qt's enumeration
 * and lets completeFromSysfs() fill the gaps, ftdiPorts() narrows a list to one vendor, and
 * explicitTtyPort() makes an entry for a path the user named. The last two sources share
 * readSysfsTty(). Missing data leaves fields empty or zero instead of raising an error.
 */
#include "link/tty_ports.h"

#include <QSerialPortInfo>
#include <filesystem>
#include <fstream>

#include "link/usb_session.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {
// One line of a sysfs attribute, without its newline; empty when it is not there.
std::string attribute(const fs::path& dir, const char* name)
{
    std::ifstream in(dir / name);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Accepts one to four digits, so the result fits 16 bits, and leaves value alone on failure.
// "0403" runs through 0, 4, 64 and 1027, which is 0x0403.
bool hexWord(const std::string& text, uint16_t& value)
{
    if (text.empty() || text.size() > 4) return false;
    unsigned long v = 0;
    for (char c : text) {
        int d = (c >= '0' && c <= '9') ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
        if (d < 0) return false;
        v = v * 16 + unsigned(d);
    }
    value = static_cast<uint16_t>(v);
    return true;
}
}  // namespace

bool readSysfsTty(const std::string& sysRoot, const std::string& name, TtyPort& port)
{
    // The name becomes one path component below; a slash would lead to another directory.
    if (name.empty() || name.find('/') != std::string::npos) return false;
    std::error_code ec;
    // Resolved like dir below, so that the loop's comparison still matches when sysRoot contains
    // links.
    const fs::path devices = fs::weakly_canonical(fs::path(sysRoot) / "devices", ec);
    // class/tty/NAME/device leads to the port's parent device: for a USB serial
    // converter its port or interface, under the USB device itself.
    fs::path dir = fs::canonical(fs::path(sysRoot) / "class" / "tty" / name / "device", ec);
    if (ec) return false;
    // Climbs from the port towards the USB device, at most eight levels, and stops at the devices
    // directory or the file system root.
    for (int depth = 0; depth < 8 && !dir.empty() && dir != devices && dir != dir.root_path();
         ++depth, dir = dir.parent_path()) {
        uint16_t vendor = 0, product = 0;
        // Levels without a readable vendor number are passed over; the nearest one that has it
        // supplies all the fields.
        if (!hexWord(attribute(dir, "idVendor"), vendor)) continue;
        // An unreadable product number stays 0 and does not reject the device.
        hexWord(attribute(dir, "idProduct"), product);
        port.hasVendor = true;
        port.vendor = vendor;
        port.product = product;
        port.description = attribute(dir, "product");
        port.serial = attribute(dir, "serial");
        return true;
    }
    return false;
}

void completeFromSysfs(std::vector<TtyPort>& ports, const std::string& sysRoot)
{
    for (TtyPort& p : ports) {
        if (p.hasVendor) continue;
        const std::string name = fs::path(p.path).filename().string();
        // Read into a separate entry so that texts Qt already supplied are kept and only empty
        // ones are filled.
        TtyPort found;
        if (!readSysfsTty(sysRoot, name, found)) continue;
        p.hasVendor = true;
        p.vendor = found.vendor;
        p.product = found.product;
        if (p.description.empty()) p.description = found.description;
        if (p.serial.empty()) p.serial = found.serial;
    }
}

std::vector<TtyPort> systemTtyPorts(const std::string& sysRoot)
{
    std::vector<TtyPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        TtyPort p;
        p.path = info.systemLocation().toStdString();
        p.hasVendor = info.hasVendorIdentifier();
        p.vendor = p.hasVendor ? info.vendorIdentifier() : 0;
        p.product = info.hasProductIdentifier() ? info.productIdentifier() : 0;
        p.description = info.description().toStdString();
        p.serial = info.serialNumber().toStdString();
        ports.push_back(std::move(p));
    }
    completeFromSysfs(ports, sysRoot);
    return ports;
}

std::vector<TtyPort> ftdiPorts(const std::vector<TtyPort>& ports)
{
    std::vector<TtyPort> out;
    for (const TtyPort& p : ports)
        if (p.hasVendor && p.vendor == FtdiVendor) out.push_back(p);
    return out;
}

TtyPort explicitTtyPort(const std::string& path, const std::string& sysRoot)
{
    TtyPort p;
    p.path = path;
    // A link such as /dev/serial/by-id/... names the tty it leads to.
    std::error_code ec;
    const fs::path target = fs::canonical(path, ec);
    // When the path does not resolve or has no USB parent, p keeps no vendor and gets its texts
    // from the path below.
    if (!ec) readSysfsTty(sysRoot, target.filename().string(), p);
    // The path goes into the text unless the device's own description is already recognised: "USB
    // UART" on /dev/ttyUSB0 becomes "Quelta on /dev/ttyUSB0 (USB UART)".
    if (p.description.empty())
        p.description = "Quelta on " + path;
    else if (!isQueltaDescription(p.description))
        p.description = "Quelta on " + path + " (" + p.description + ")";
    // Devices are opened by serial, so one without a serial needs a substitute. A path of 26
    // characters loses its first 6, keeping the end, where the port's name stands.
    if (p.serial.empty()) p.serial = path.size() <= 20 ? path : path.substr(path.size() - 20);
    return p;
}

}  // namespace tarvik

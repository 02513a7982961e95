/*
 * Lists port names, turns a stored name into a device name and runs a byte-wise serial line.
 * open() replaces whatever port was open; reads and writes then use QSerialPort's blocking waits,
 * so they need no event loop. A device error closes the port and raises closedOnError(), after
 * which transfers fail until the next open().
 */
#include "link/vale_com_port.h"

#include <QElapsedTimer>
#include <QSerialPortInfo>
#include <algorithm>

namespace tarvik {

std::vector<std::string> comPortChoices(const std::string& configured)
{
    std::vector<std::string> list{"none"};
#ifdef Q_OS_WIN
    for (int i = 1; i <= 15; ++i) list.push_back("COM" + std::to_string(i));
#else
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        list.push_back(info.systemLocation().toStdString());
    // Starts after "none", which stays first; a missing configured name is added after the sort
    // and so comes last.
    std::sort(list.begin() + 1, list.end());
#endif
    if (!configured.empty() && std::find(list.begin(), list.end(), configured) == list.end())
        list.push_back(configured);
    return list;
}

std::string comPortDevice(const std::string& name)
{
#ifdef Q_OS_WIN
    return name;
#else
    if (name.size() > 3 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "com") == 0)) {
        const std::string digits = name.substr(3);
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
            int n = std::stoi(digits);
            // COM3 becomes /dev/ttyS2; COM0 and COM257 are out of range and pass through
            // unchanged.
            if (n >= 1 && n <= 256) return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    return name;
#endif
}

ValeComPort::ValeComPort(QObject* parent) : QObject(parent)
{
    connect(&port_, &QSerialPort::errorOccurred, this, &ValeComPort::onError);
}

bool ValeComPort::open(const std::string& name)
{
    if (port_.isOpen()) port_.close();
    port_.setPortName(QString::fromStdString(comPortDevice(name)));
    if (!port_.open(QIODevice::ReadWrite)) return false;
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
    return true;
}

void ValeComPort::close()
{
    if (port_.isOpen()) port_.close();
}

void ValeComPort::onError(QSerialPort::SerialPortError e)
{
    // When the device goes away QSerialPort reports read errors in a tight loop
    // until the port is closed.
    if ((e == QSerialPort::ReadError || e == QSerialPort::ResourceError ||
         e == QSerialPort::WriteError) &&
        port_.isOpen()) {
        // Closed before the signal, so receivers find the port shut and may open it again, and
        // further errors fail the isOpen() test. Timeouts are not among the errors tested and
        // leave the port open.
        port_.close();
        emit closedOnError();
    }
}

bool ValeComPort::writeBytes(const uint8_t* data, size_t n)
{
    if (!port_.isOpen()) return false;
    qint64 w = port_.write(reinterpret_cast<const char*>(data), qint64(n));
    if (w != qint64(n)) return false;
    // Pushes the bytes out now; the return value only says that the port accepted them all.
    port_.waitForBytesWritten(100);
    return true;
}

int ValeComPort::readByte()
{
    if (!port_.isOpen()) return -1;
    QElapsedTimer t;
    t.start();
    while (port_.bytesAvailable() == 0 && t.elapsed() < readTimeoutMs_) {
        // Each wait gets just the time left: after 1500 of 4000 ms, 2500 remain.
        if (!port_.waitForReadyRead(int(readTimeoutMs_ - t.elapsed()))) break;
    }
    char c;
    if (port_.read(&c, 1) != 1) return -1;
    // Through unsigned, so 0xFF returns 255 and not the -1 of a failure.
    return static_cast<uint8_t>(c);
}

std::vector<uint8_t> ValeComPort::readAvailable()
{
    std::vector<uint8_t> out;
    if (!port_.isOpen()) return out;
    // A zero wait fetches what the system has already received into the port's buffer.
    port_.waitForReadyRead(0);
    QByteArray b = port_.readAll();
    out.assign(b.begin(), b.end());
    return out;
}

}  // namespace tarvik

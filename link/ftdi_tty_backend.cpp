#include "link/ftdi_tty_backend.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace tarvik {

namespace {
constexpr quint16 FtdiVendor = 0x0403;
}

FtdiTtyBackend::FtdiTtyBackend() = default;
FtdiTtyBackend::~FtdiTtyBackend() = default;

void FtdiTtyBackend::scan()
{
    list_.clear();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!info.hasVendorIdentifier() || info.vendorIdentifier() != FtdiVendor) continue;
        list_.push_back({info.description().toStdString(), info.serialNumber().toStdString(),
                         info.systemLocation().toStdString()});
    }
}

int FtdiTtyBackend::listCount(uint32_t& count)
{
    scan();
    count = static_cast<uint32_t>(list_.size());
    return FT_OK;
}

int FtdiTtyBackend::listDescription(uint32_t index, std::string& text)
{
    if (index >= list_.size()) return FT_DEVICE_NOT_FOUND;
    text = list_[index].description;
    return FT_OK;
}

int FtdiTtyBackend::listSerial(uint32_t index, std::string& text)
{
    if (index >= list_.size()) return FT_DEVICE_NOT_FOUND;
    text = list_[index].serial;
    return FT_OK;
}

int FtdiTtyBackend::openBySerial(const std::string& serial)
{
    scan();
    for (const Entry& e : list_) {
        if (e.serial != serial) continue;
        auto port = std::make_unique<QSerialPort>();
        port->setPortName(QString::fromStdString(e.systemLocation));
        if (!port->open(QIODevice::ReadWrite)) return FT_DEVICE_NOT_OPENED;
        port->setBaudRate(115200);
        port->setDataBits(QSerialPort::Data8);
        port->setParity(QSerialPort::NoParity);
        port->setStopBits(QSerialPort::OneStop);
        port->setFlowControl(QSerialPort::NoFlowControl);
        port_ = std::move(port);
        systemLocation_ = e.systemLocation;
        return FT_OK;
    }
    return FT_DEVICE_NOT_FOUND;
}

int FtdiTtyBackend::close()
{
    if (!port_) return FT_INVALID_HANDLE;
    port_->close();
    port_.reset();
    return FT_OK;
}

int FtdiTtyBackend::reset()
{
    if (!port_) return FT_INVALID_HANDLE;
    port_->clear(QSerialPort::AllDirections);
    return FT_OK;
}

int FtdiTtyBackend::purgeRx()
{
    if (!port_) return FT_INVALID_HANDLE;
    port_->readAll();
    return port_->clear(QSerialPort::Input) ? FT_OK : FT_IO_ERROR;
}

int FtdiTtyBackend::setTimeouts(uint32_t readMs, uint32_t writeMs)
{
    readTimeout_ = readMs;
    writeTimeout_ = writeMs;
    return port_ ? FT_OK : FT_INVALID_HANDLE;
}

int FtdiTtyBackend::queueStatus(uint32_t& rxBytes)
{
    rxBytes = 0;
    if (!port_) return FT_INVALID_HANDLE;
    // A vanished device leaves its tty gone or in error.
    if (!QFileInfo::exists(QString::fromStdString(systemLocation_)) ||
        port_->error() == QSerialPort::ResourceError || !port_->isOpen())
        return FT_IO_ERROR;
    port_->waitForReadyRead(0);
    rxBytes = static_cast<uint32_t>(port_->bytesAvailable());
    return FT_OK;
}

int FtdiTtyBackend::write(const uint8_t* data, uint32_t n, uint32_t& written)
{
    written = 0;
    if (!port_) return FT_INVALID_HANDLE;
    qint64 w = port_->write(reinterpret_cast<const char*>(data), n);
    if (w < 0) return FT_IO_ERROR;
    QElapsedTimer t;
    t.start();
    while (port_->bytesToWrite() > 0 && t.elapsed() < qint64(writeTimeout_))
        port_->waitForBytesWritten(int(writeTimeout_ - t.elapsed()));
    written = static_cast<uint32_t>(w - port_->bytesToWrite());
    return FT_OK;
}

int FtdiTtyBackend::read(uint8_t* data, uint32_t n, uint32_t& got)
{
    got = 0;
    if (!port_) return FT_INVALID_HANDLE;
    QElapsedTimer t;
    t.start();
    while (port_->bytesAvailable() < qint64(n) && t.elapsed() < qint64(readTimeout_)) {
        if (!port_->waitForReadyRead(int(readTimeout_ - t.elapsed()))) break;
    }
    qint64 r = port_->read(reinterpret_cast<char*>(data), n);
    if (r < 0) return FT_IO_ERROR;
    got = static_cast<uint32_t>(r);
    return FT_OK;
}

}  // namespace tarvik

#pragma once
// ValeComPort: the serial line to the DSP board, 9600 8N1 without flow control, over
// QSerialPort. Users write and read single bytes; a read waits up to the read
// timeout. A port whose device goes away is closed at the first error.
#include <QObject>
#include <QSerialPort>
#include <string>
#include <vector>

namespace tarvik {

// The port names offered by the selection dialog: "none" and the system's ports
// (on Windows "COM1" to "COM15"), with the configured name kept when it is absent.
std::vector<std::string> comPortChoices(const std::string& configured);
// Where a stored name lives: on Linux "COMn" is /dev/ttyS(n-1); other names are
// taken as device paths or port names as they stand.
std::string comPortDevice(const std::string& name);

class ValeComPort : public QObject {
    Q_OBJECT
public:
    explicit ValeComPort(QObject* parent = nullptr);

    bool open(const std::string& name);
    void close();
    bool isOpen() const { return port_.isOpen(); }
    std::string lastError() const { return port_.errorString().toStdString(); }

    void setReadTimeout(int ms) { readTimeoutMs_ = ms; }
    int readTimeout() const { return readTimeoutMs_; }
    bool writeBytes(const uint8_t* data, size_t n);
    bool writeByte(uint8_t b) { return writeBytes(&b, 1); }
    // One byte, or -1 after the read timeout.
    int readByte();
    // What has arrived, without waiting.
    std::vector<uint8_t> readAvailable();

signals:
    void closedOnError();

private:
    void onError(QSerialPort::SerialPortError e);
    QSerialPort port_;
    int readTimeoutMs_ = 4000;  // 200 once the program has opened the port
};

}  // namespace tarvik

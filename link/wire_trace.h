#pragma once
// A backend wrapper that writes one line per device operation: the time in ms, the
// operation, and the command text or the bytes in hex. Used with --trace FILE.
#include <cstdio>
#include <string>

#include "link/device_backend.h"

namespace tarvik {

class Clock;

class WireTrace final : public DeviceBackend {
public:
    WireTrace(DeviceBackend& inner, Clock& clock, const std::string& path);
    ~WireTrace() override;
    bool ok() const { return file_ != nullptr; }

    int listCount(uint32_t& count) override;
    int listDescription(uint32_t index, std::string& text) override;
    int listSerial(uint32_t index, std::string& text) override;
    int openBySerial(const std::string& serial) override;
    int close() override;
    int reset() override;
    int purgeRx() override;
    int setTimeouts(uint32_t readMs, uint32_t writeMs) override;
    int queueStatus(uint32_t& rxBytes) override;
    int write(const uint8_t* data, uint32_t n, uint32_t& written) override;
    int read(uint8_t* data, uint32_t n, uint32_t& got) override;
    int drain() override;
    void note(const std::string& text) override;

    // "$$$CFG_Z" for a command with its NUL, else the bytes in hex.
    static std::string describe(const uint8_t* data, uint32_t n);

private:
    void line(const std::string& op, int status, const std::string& detail);
    DeviceBackend& inner_;
    Clock& clock_;
    FILE* file_;
};

}  // namespace tarvik

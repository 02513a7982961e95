#pragma once
// A device backend that passes every call to another one: test wrappers derive from it
// and override only the calls they watch or spoil.
#include "link/device_backend.h"

namespace tarvik::test {

class ForwardingBackend : public DeviceBackend {
public:
    explicit ForwardingBackend(DeviceBackend& inner) : inner_(inner) {}
    int listCount(uint32_t& c) override { return inner_.listCount(c); }
    int listDescription(uint32_t i, std::string& t) override { return inner_.listDescription(i, t); }
    int listSerial(uint32_t i, std::string& t) override { return inner_.listSerial(i, t); }
    int openBySerial(const std::string& s) override { return inner_.openBySerial(s); }
    int close() override { return inner_.close(); }
    int reset() override { return inner_.reset(); }
    int purgeRx() override { return inner_.purgeRx(); }
    int setTimeouts(uint32_t r, uint32_t w) override { return inner_.setTimeouts(r, w); }
    int queueStatus(uint32_t& n) override { return inner_.queueStatus(n); }
    int write(const uint8_t* d, uint32_t n, uint32_t& w) override { return inner_.write(d, n, w); }
    int read(uint8_t* d, uint32_t n, uint32_t& g) override { return inner_.read(d, n, g); }
    int drain() override { return inner_.drain(); }
    void note(const std::string& text) override { inner_.note(text); }

protected:
    DeviceBackend& inner_;
};

}  // namespace tarvik::test

#pragma once
// Helpers of the loader tests: a copy of the sample Vale folder, file reading, and a
// backend that records the size of every USB write.
#include <cstdint>
#include <string>
#include <vector>

#include "link/device_backend.h"

namespace tarvik::test {

// Copies the repository's sample Vale folder to dir (dir/vale) and returns it.
std::string copyDemoVale(const std::string& dir);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

class RecordingBackend final : public DeviceBackend {
public:
    explicit RecordingBackend(DeviceBackend& inner) : inner_(inner) {}
    std::vector<uint32_t> writes;
    std::vector<std::vector<uint8_t>> blocks;
    int listCount(uint32_t& c) override { return inner_.listCount(c); }
    int listDescription(uint32_t i, std::string& t) override { return inner_.listDescription(i, t); }
    int listSerial(uint32_t i, std::string& t) override { return inner_.listSerial(i, t); }
    int openBySerial(const std::string& s) override { return inner_.openBySerial(s); }
    int close() override { return inner_.close(); }
    int reset() override { return inner_.reset(); }
    int purgeRx() override { return inner_.purgeRx(); }
    int setTimeouts(uint32_t r, uint32_t w) override { return inner_.setTimeouts(r, w); }
    int queueStatus(uint32_t& n) override { return inner_.queueStatus(n); }
    int write(const uint8_t* d, uint32_t n, uint32_t& w) override
    {
        writes.push_back(n);
        blocks.emplace_back(d, d + n);
        return inner_.write(d, n, w);
    }
    int read(uint8_t* d, uint32_t n, uint32_t& g) override { return inner_.read(d, n, g); }

private:
    DeviceBackend& inner_;
};

}  // namespace tarvik::test

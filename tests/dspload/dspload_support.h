#pragma once
// Helpers of the loader tests: a copy of the sample Vale folder, file reading, and a
// backend that records the size of every USB write.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/forwarding_backend.h"

namespace tarvik::test {

// Copies the repository's sample Vale folder to dir (dir/vale) and returns it.
std::string copyDemoVale(const std::string& dir);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

class RecordingBackend final : public ForwardingBackend {
public:
    explicit RecordingBackend(DeviceBackend& inner) : ForwardingBackend(inner) {}
    std::vector<uint32_t> writes;
    std::vector<std::vector<uint8_t>> blocks;
    int write(const uint8_t* d, uint32_t n, uint32_t& w) override
    {
        writes.push_back(n);
        blocks.emplace_back(d, d + n);
        return inner_.write(d, n, w);
    }

};

}  // namespace tarvik::test

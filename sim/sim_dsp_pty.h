#pragma once
// The simulated DSP on its serial line: a pseudo-terminal whose slave the program
// opens as its COM port. For now it records every byte it receives; the DSP models of
// the loader and the DSP panel add what it does with them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvik {

class SimDspPty {
public:
    SimDspPty();
    ~SimDspPty();
    SimDspPty(const SimDspPty&) = delete;
    SimDspPty& operator=(const SimDspPty&) = delete;

    bool ok() const { return master_ >= 0; }
    // The device path the program opens, /dev/pts/N.
    const std::string& portPath() const { return path_; }

    // Reads whatever the program has sent so far (non-blocking) and returns the count.
    size_t poll();
    const std::vector<uint8_t>& received() const { return received_; }
    void clearReceived() { received_.clear(); }
    // Bytes the DSP sends to the program.
    bool send(const std::vector<uint8_t>& bytes);

    // Called with each chunk received (the DSP models hook in here).
    std::function<void(const uint8_t*, size_t)> onBytes;

private:
    int master_ = -1;
    int slave_ = -1;  // kept open so the master never sees EIO between program opens
    std::string path_;
    std::vector<uint8_t> received_;
};

}  // namespace tarvik

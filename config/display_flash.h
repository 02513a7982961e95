#pragma once
// Programming the TFT display's flash from a "*.DF" file: the PC sends the byte count
// and the file in 128-byte chunks after "$$$CFG_F"; the controller passes them on over
// I2C and answers the checksum it computed over what it received. No widgets.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvik {

class TUsb;

constexpr uint32_t FlashBufferBytes = 2000000;
constexpr uint32_t FlashChunkBytes = 128;
// Pauses of the transfer, in ms: after the command, after the count, after each chunk,
// before the checksum is read.
constexpr int FlashPauseCommand = 1, FlashPauseCount = 10, FlashPauseChunk = 40,
              FlashPauseChecksum = 600;

// Reads the file whole. Empty on success, else the warning to show; nothing is sent
// then. Files over FlashBufferBytes and empty files are refused before they are read.
std::string loadFlashFile(const std::string& path, std::vector<uint8_t>& image);

// (sum of the bytes + the byte count) modulo 65536.
uint16_t flashChecksum(const std::vector<uint8_t>& image);
// The chunks the image goes out in: 128 bytes each, the last one 1 to 128.
std::vector<uint32_t> flashChunkSizes(uint32_t size);
// What the documented pauses of a transfer of size bytes add up to, in ms.
int64_t flashPausesMs(uint32_t size);

// Abandoned: stopped between two chunks (the program closing); the display holds a
// partial image, as after a failed chunk, and is programmed again.
enum class FlashStatus { Sent, HeaderFailed, CountFailed, ChunkFailed, Abandoned };
struct FlashResult {
    FlashStatus status = FlashStatus::HeaderFailed;
    uint32_t bytesSent = 0;      // in chunks written in full
    uint16_t checksumSent = 0;   // ours
    uint16_t checksumBack = 0;   // the controller's (0 when nothing arrived)
    bool checksumArrived = false;
    bool matches() const { return status == FlashStatus::Sent && checksumArrived && checksumSent == checksumBack; }
};
// Called after each chunk with the bytes sent in full 128-byte chunks so far.
using FlashProgress = std::function<void(uint32_t fullChunkBytes)>;

// Asked before each chunk whether to stop there.
using FlashStop = std::function<bool()>;

// The slot 49 transfer (on the link's thread for the window).
FlashResult programFlash(TUsb& usb, const std::vector<uint8_t>& image, const FlashProgress& progress,
                         const FlashStop& stop = {});

// The window's texts.
std::string flashProgressText(uint32_t fullChunkBytes);  // "bytes:  n"
std::string flashReportText(const FlashResult& r);       // "Flash code: n bytes sent" or the failure
std::string flashChecksumSentText(const FlashResult& r);
std::string flashChecksumBackText(const FlashResult& r);
// The warning box of a transfer that stopped before the data ("" otherwise).
std::string flashWarningText(const FlashResult& r);

}  // namespace tarvik

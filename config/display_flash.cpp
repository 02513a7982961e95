#include "config/display_flash.h"

#include <filesystem>

#include "common/file_io.h"
#include "common/runtime.h"
#include "link/usb_session.h"

namespace tarvik {

std::string loadFlashFile(const std::string& path, std::vector<uint8_t>& image)
{
    image.clear();
    // The controller's side takes at most the 2,000,000 bytes of the buffer; a larger
    // file is refused before anything reaches it.
    std::string bytes;
    const FileReadResult r = readFileCapped(path, FlashBufferBytes, bytes);
    if (r.status == ReadStatus::TooLarge) {
        // The read stops at the cap; the message gives the file's whole size.
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(path, ec);
        if (!ec)
            return "Flash file size = " + std::to_string(size) + " bytes, more than the " +
                   std::to_string(FlashBufferBytes) + " bytes a flash file may have. Nothing was sent.";
    }
    if (!r.ok()) return "Cannot read the flash file " + path;
    // A count of 0 would start the display's programming with no data to follow.
    if (bytes.empty()) return "Flash file " + path + " is empty. Nothing was sent.";
    image.assign(bytes.begin(), bytes.end());
    return {};
}

uint16_t flashChecksum(const std::vector<uint8_t>& image)
{
    uint32_t sum = 0;
    for (uint8_t b : image) sum += b;
    return uint16_t((sum + uint32_t(image.size())) & 0xFFFF);
}

std::vector<uint32_t> flashChunkSizes(uint32_t size)
{
    std::vector<uint32_t> chunks;
    for (uint32_t sent = 0; sent < size; sent += FlashChunkBytes)
        chunks.push_back(std::min(FlashChunkBytes, size - sent));
    return chunks;
}

int64_t flashPausesMs(uint32_t size)
{
    return FlashPauseCommand + FlashPauseCount +
           int64_t(flashChunkSizes(size).size()) * FlashPauseChunk + FlashPauseChecksum;
}

FlashResult programFlash(TUsb& usb, const std::vector<uint8_t>& image, const FlashProgress& progress,
                         const FlashStop& stop)
{
    FlashResult r;
    r.checksumSent = flashChecksum(image);
    usb.device().PurgeRx();
    if (!usb.SendCommand("$$$CFG_F")) {
        r.status = FlashStatus::HeaderFailed;
        return r;
    }
    appClock().pause(FlashPauseCommand);
    // The byte count, four bytes, low byte first.
    const uint32_t n = uint32_t(image.size());
    const uint8_t count[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    if (!usb.WriteBlock(count, 4)) {
        r.status = FlashStatus::CountFailed;
        return r;
    }
    appClock().pause(FlashPauseCount);
    usb.device().PurgeRx();
    uint32_t offset = 0;
    for (uint32_t size : flashChunkSizes(n)) {
        if (stop && stop()) {
            r.status = FlashStatus::Abandoned;
            return r;
        }
        if (!usb.WriteBlock(image.data() + offset, size)) {
            // The display holds a partial image now; the user programs again.
            r.status = FlashStatus::ChunkFailed;
            return r;
        }
        offset += size;
        if (size == FlashChunkBytes) r.bytesSent = offset;
        if (progress) progress(r.bytesSent);
        // The controller passes each chunk on over I2C before it can take the next.
        appClock().pause(FlashPauseChunk);
    }
    r.bytesSent = offset;
    r.status = FlashStatus::Sent;
    appClock().pause(FlashPauseChecksum);
    uint16_t word = 0;
    r.checksumArrived = usb.ReadWord(word);
    r.checksumBack = word;
    return r;
}

std::string flashProgressText(uint32_t fullChunkBytes)
{
    return "bytes:  " + std::to_string(fullChunkBytes);
}

std::string flashReportText(const FlashResult& r)
{
    switch (r.status) {
    case FlashStatus::Sent: return "Flash code: " + std::to_string(r.bytesSent) + " bytes sent";
    case FlashStatus::ChunkFailed: return "Flash code transmission by USB failed";
    default: return {};
    }
}

std::string flashChecksumSentText(const FlashResult& r)
{
    return "Checksum on send =  " + std::to_string(r.checksumSent);
}

std::string flashChecksumBackText(const FlashResult& r)
{
    return "Checksum back from Quelta  =  " + std::to_string(r.checksumBack);
}

std::string flashWarningText(const FlashResult& r)
{
    switch (r.status) {
    case FlashStatus::HeaderFailed: return "Failed to send USB header";
    case FlashStatus::CountFailed: return "Failed to send byte count";
    default: return {};
    }
}

}  // namespace tarvik

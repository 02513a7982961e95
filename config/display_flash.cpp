#include "config/display_flash.h"

#include <filesystem>
#include <fstream>

#include "common/runtime.h"
#include "link/usb_session.h"

namespace tarvik {

std::string loadFlashFile(const std::string& path, std::vector<uint8_t>& image)
{
    namespace fs = std::filesystem;
    image.clear();
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || !fs::is_regular_file(path, ec)) return "Cannot read the flash file " + path;
    // The controller's side takes at most the 2,000,000 bytes of the buffer; a larger
    // file is refused before anything reaches it.
    if (size > FlashBufferBytes)
        return "Flash file size = " + std::to_string(size) + " bytes, more than the " +
               std::to_string(FlashBufferBytes) + " bytes a flash file may have. Nothing was sent.";
    // A count of 0 would start the display's programming with no data to follow.
    if (size == 0) return "Flash file " + path + " is empty. Nothing was sent.";
    std::ifstream in(path, std::ios::binary);
    image.resize(size_t(size));
    in.read(reinterpret_cast<char*>(image.data()), std::streamsize(size));
    const std::streamsize got = in ? std::streamsize(size) : in.gcount();
    if (uintmax_t(got) != size) {
        image.clear();
        return "Flash file size = " + std::to_string(size) + " bytes, but " +
               std::to_string(got) + " bytes loaded.";
    }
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

#include "config/eemem_transfer.h"

#include "common/runtime.h"
#include "config/eemem_blocks.h"
#include "link/exchange.h"

namespace tarvik {

EememBlocks readEememBlocks(TUsb& usb, const EememTransferHooks& hooks)
{
    EememBlocks r;
    uint8_t EememBuffer[EememBufferSize] = {};
    for (int i = 0; i < EememBlockCount; ++i) {
        if (hooks.stop && hooks.stop()) {
            r.outcome = {EememResult::Abandoned};
            return r;
        }
        const EememBlockInfo& b = eememBlocks()[size_t(i)];
        if (!readExchange(usb, b.saveCommand, b.savePauseMs, EememBuffer, uint32_t(b.bytes))) {
            r.outcome = {EememResult::ReadFailed, i + 1};
            return r;
        }
        r.blocks.emplace_back(EememBuffer, EememBuffer + b.bytes);
        if (hooks.progress) hooks.progress(i + 1);
    }
    return r;
}

EememIniData_type eememImageFromBlocks(const std::vector<std::vector<uint8_t>>& blocks,
                                       const EememIniData_type& fromFile)
{
    EememIniData_type image = fromFile;
    for (size_t i = 0; i < blocks.size() && i < size_t(EememBlockCount); ++i)
        unpackEememBlock(int(i), blocks[i].data(), image);
    return image;
}

bool packEememLoad(const EememIniData_type& image, std::vector<std::vector<uint8_t>>& blocks)
{
    blocks.clear();
    int8_t half = 0;
    if (!localTimeOffsetHalfHours(image.LocalTimeOffset, half)) return false;
    uint8_t EememBuffer[EememBufferSize] = {};
    for (int i = 0; i < EememBlockCount; ++i) {
        const EememBlockInfo& b = eememBlocks()[size_t(i)];
        packEememBlock(i, image, EememBuffer);
        blocks.emplace_back(EememBuffer, EememBuffer + b.bytes);
    }
    return true;
}

EememOutcome writeEememBlocks(TUsb& usb, const std::vector<std::vector<uint8_t>>& blocks,
                              const EememTransferHooks& hooks)
{
    for (int i = 0; i < EememBlockCount && i < int(blocks.size()); ++i) {
        // Stopped between blocks: the controller has taken every block sent so far
        // whole, and nothing follows the last of them.
        if (hooks.stop && hooks.stop()) return {EememResult::Abandoned};
        const EememBlockInfo& b = eememBlocks()[size_t(i)];
        const std::vector<uint8_t>& block = blocks[size_t(i)];
        if (!writeExchange(usb, b.loadCommand, 0, block.data(), uint32_t(block.size())))
            return {EememResult::SendFailed, i + 1};
        if (hooks.progress) hooks.progress(i + 1);
        // The controller writes the block into its EEPROM meanwhile.
        if (i + 1 < EememBlockCount) appClock().pause(EememLoadPauseMs);
    }
    return {EememResult::Loaded};
}

EememOutcome SaveEemem(TUsb& usb, EememIniData_type& image, const std::string& valeFolder)
{
    EememIniData_type read;
    ReadEememIni(valeFolder, read);
    const EememBlocks r = readEememBlocks(usb);
    if (r.outcome.result != EememResult::Saved) return r.outcome;
    read = eememImageFromBlocks(r.blocks, read);
    if (!WriteEememIni(valeFolder, read)) return {EememResult::WriteFailed};
    image = read;
    return {EememResult::Saved};
}

EememOutcome LoadEemem(TUsb& usb, EememIniData_type& image, const std::string& valeFolder)
{
    ReadEememIni(valeFolder, image);
    std::vector<std::vector<uint8_t>> blocks;
    if (!packEememLoad(image, blocks)) return {EememResult::BadTimeOffset};
    return writeEememBlocks(usb, blocks);
}

bool eememSucceeded(const EememOutcome& o)
{
    return o.result == EememResult::Saved || o.result == EememResult::Loaded;
}

std::string eememResultText(const EememOutcome& o, const EememIniData_type& image)
{
    switch (o.result) {
    case EememResult::Saved: return "Quelta internal EEPROM data saved to QueltaEemem.ini";
    case EememResult::ReadFailed:
    case EememResult::WriteFailed: return "Quelta internal EEPROM data save FAILED";
    case EememResult::Loaded:
        return "Quelta internal EEPROM data loaded from QueltaEemem.ini\r\n Please check on Quelta";
    case EememResult::SendFailed: return "Quelta internal EEPROM data load FAILED";
    case EememResult::Abandoned: return {};  // the program is closing: nothing is shown
    case EememResult::BadTimeOffset:
        return "Quelta internal EEPROM data load FAILED\r\nThe local time offset \"" +
               image.LocalTimeOffset +
               "\" in QueltaEemem.ini is not a number of hours (such as 1, 5.5 or -3.5).\r\n"
               "Nothing was sent to Quelta.";
    }
    return {};
}

}  // namespace tarvik

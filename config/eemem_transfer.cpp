#include "config/eemem_transfer.h"

#include "common/runtime.h"
#include "common/ini_file.h"
#include "config/eemem_blocks.h"
#include "link/exchange.h"

namespace tarvik {

EememOutcome SaveEemem(TUsb& usb, EememIniData_type& image, const std::string& valeFolder)
{
    EememIniData_type read;
    ReadEememIni(valeFolder, read);
    uint8_t EememBuffer[EememBufferSize] = {};
    for (int i = 0; i < EememBlockCount; ++i) {
        const EememBlockInfo& b = eememBlocks()[size_t(i)];
        if (!readExchange(usb, b.saveCommand, b.savePauseMs, EememBuffer, uint32_t(b.bytes)))
            return {EememResult::ReadFailed, i + 1};
        unpackEememBlock(i, EememBuffer, read);
    }
    if (!WriteEememIni(valeFolder, read)) return {EememResult::WriteFailed};
    image = read;
    return {EememResult::Saved};
}

EememOutcome LoadEemem(TUsb& usb, EememIniData_type& image, const std::string& valeFolder)
{
    EememIniData_type read;
    const FileReadResult r = ReadEememIni(valeFolder, read);
    if (!r.ok() && r.status != ReadStatus::Missing)
        return {EememResult::IniUnreadable, 0, describeReadFailure(eememIniPath(valeFolder), r, IniFileMax)};
    image = read;
    int8_t half = 0;
    if (!localTimeOffsetHalfHours(image.LocalTimeOffset, half)) return {EememResult::BadTimeOffset};
    uint8_t EememBuffer[EememBufferSize] = {};
    for (int i = 0; i < EememBlockCount; ++i) {
        const EememBlockInfo& b = eememBlocks()[size_t(i)];
        packEememBlock(i, image, EememBuffer);
        if (!writeExchange(usb, b.loadCommand, 0, EememBuffer, uint32_t(b.bytes)))
            return {EememResult::SendFailed, i + 1};
        // The controller writes the block into its EEPROM meanwhile.
        if (i + 1 < EememBlockCount) appClock().pause(EememLoadPauseMs);
    }
    return {EememResult::Loaded};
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
    case EememResult::IniUnreadable:
        return "Quelta internal EEPROM data load FAILED\r\n" + o.detail + "\r\nNothing was sent to Quelta.";
    case EememResult::BadTimeOffset:
        return "Quelta internal EEPROM data load FAILED\r\nThe local time offset \"" +
               image.LocalTimeOffset +
               "\" in QueltaEemem.ini is not a number of hours (such as 1, 5.5 or -3.5).\r\n"
               "Nothing was sent to Quelta.";
    }
    return {};
}

}  // namespace tarvik

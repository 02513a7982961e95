#include "config/eemem_transfer.h"

#include "common/file_io.h"
#include "common/ini_file.h"
#include "common/runtime.h"
#include "config/eemem_blocks.h"
#include "link/exchange.h"

namespace tarvik {

std::string eememBackupPath(const std::string& valeFolder) { return eememIniPath(valeFolder) + ".bak"; }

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
    // The board's image replaces the file, hand-made labels and all: the file as it was
    // is kept beside it, one generation deep.
    const std::string path = eememIniPath(valeFolder);
    std::string previous;
    const FileReadResult old = readFileCapped(path, IniFileMax, previous);
    bool backedUp = false;
    if (old.ok()) {
        if (!writeFileAtomically(eememBackupPath(valeFolder), previous)) {
            appMessages().error("Unable to write to " + eememBackupPath(valeFolder) +
                                "\r\nQueltaEemem.ini was left as it was.");
            return {EememResult::WriteFailed};
        }
        backedUp = true;
    }
    if (!WriteEememIni(valeFolder, read)) return {EememResult::WriteFailed};
    image = read;
    EememOutcome o{EememResult::Saved};
    o.backedUp = backedUp;
    return o;
}

EememOutcome LoadEemem(TUsb& usb, EememIniData_type& image, const std::string& valeFolder)
{
    ReadEememIni(valeFolder, image);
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
    case EememResult::Saved:
        return std::string("Quelta internal EEPROM data saved to QueltaEemem.ini") +
               (o.backedUp ? "\r\nThe previous file was kept as QueltaEemem.ini.bak" : "");
    case EememResult::ReadFailed:
    case EememResult::WriteFailed: return "Quelta internal EEPROM data save FAILED";
    case EememResult::Loaded:
        return "Quelta internal EEPROM data loaded from QueltaEemem.ini\r\n Please check on Quelta";
    case EememResult::SendFailed: return "Quelta internal EEPROM data load FAILED";
    case EememResult::BadTimeOffset:
        return "Quelta internal EEPROM data load FAILED\r\nThe local time offset \"" +
               image.LocalTimeOffset +
               "\" in QueltaEemem.ini is not a number of hours (such as 1, 5.5 or -3.5).\r\n"
               "Nothing was sent to Quelta.";
    }
    return {};
}

}  // namespace tarvik

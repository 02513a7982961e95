#pragma once
// The two EEMEM transfers, shared by the EEMEM window's slots (20 and 21) and
// tarvik-cli. Neither shows anything: the caller turns the result into its box or text.
#include <string>

#include "core/eemem_ini.h"

namespace tarvik {

class TUsb;

enum class EememResult {
    Saved,          // every block arrived and QueltaEemem.ini was written
    ReadFailed,     // a save command or its block failed; image and file untouched
    WriteFailed,    // every block arrived but the file could not be written
    Loaded,         // every block went out
    BadTimeOffset,  // LocalTimeOffset is not a number of hours: nothing was sent
    IniUnreadable,  // QueltaEemem.ini is there but cannot be read: nothing was sent
    SendFailed,     // a load command or its block failed; the blocks before it went out
};

struct EememOutcome {
    EememResult result;
    int failedBlock = 0;  // 1 to 13 for ReadFailed and SendFailed
    std::string detail;   // why the file could not be read, for IniUnreadable
};

// "Save from EEMEM": the thirteen save commands, each followed by its pause and read.
// The blocks are unpacked over a fresh read of the file (so what no block carries, the
// 6 m slots, keeps the file's values); the image and the file change only when all
// thirteen arrived.
EememOutcome SaveEemem(TUsb& usb, EememIniData_type& image, const std::string& valeFolder);
// "Load to EEMEM": reads the file into the image, then sends the thirteen blocks with
// the controller's 1000 ms between them. The time offset is checked before the first
// block, so a bad one sends nothing. A file that is there but cannot be read sends
// nothing either (reading it gave the defaults, which are not what the user keeps);
// a missing file sends the defaults.
EememOutcome LoadEemem(TUsb& usb, EememIniData_type& image, const std::string& valeFolder);

// The window's result text for an outcome, and whether it is a success.
std::string eememResultText(const EememOutcome& o, const EememIniData_type& image);
bool eememSucceeded(const EememOutcome& o);

}  // namespace tarvik

#pragma once
// The two EEMEM transfers, shared by the EEMEM window's slots (20 and 21) and
// tarvik-cli. Neither shows anything: the caller turns the result into its box or text.
//
// Each is split where the threads meet: what touches the file and the image runs where
// the caller is (the window: the user-interface thread), the thirteen exchanges run on
// the link (readEememBlocks / writeEememBlocks), reporting each block as it goes and
// stopping between two blocks when asked to.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/eemem_ini.h"

namespace tarvik {

class TUsb;

enum class EememResult {
    Saved,           // every block arrived and QueltaEemem.ini was written
    ReadFailed,      // a save command or its block failed; image and file untouched
    WriteFailed,     // every block arrived but the file could not be written
    Loaded,          // every block went out
    BadTimeOffset,   // LocalTimeOffset is not a number of hours: nothing was sent
    SendFailed,      // a load command or its block failed; the blocks before it went out
    FileUnreadable,  // QueltaEemem.ini is there but cannot be read: nothing was sent
    NotConfirmed,    // the defaults a Load would send were not agreed to: nothing was sent
    Abandoned,       // stopped between two blocks (the program closing); no file written
};

struct EememOutcome {
    EememResult result;
    int failedBlock = 0;  // 1 to 13 for ReadFailed and SendFailed
    EememIniRead read;    // what a Load found in the file
    bool backedUp = false;  // Saved: the file as it was is now QueltaEemem.ini.bak
};

// "QueltaEemem.ini.bak" beside the file: what the last "Save from EEMEM" replaced.
std::string eememBackupPath(const std::string& valeFolder);

// "Save from EEMEM": the thirteen save commands, each followed by its pause and read.
// The blocks are unpacked over a fresh read of the file (so what no block carries, the
// 6 m slots, keeps the file's values); the image and the file change only when all
// thirteen arrived. The file as it was is kept as QueltaEemem.ini.bak first.
EememOutcome SaveEemem(TUsb& usb, EememIniData_type& image, const std::string& valeFolder);

// Factory defaults reach the controller only when the user agreed to them: in place of
// a missing QueltaEemem.ini, and in place of values that are not numbers (exactly the
// keys listed, with what the file held).
struct EememLoadConsent {
    bool factoryDefaults = false;
    std::vector<EememFallback> fallbacks;
};
// The file as a Load would read it, without sending anything: what to ask before one.
EememIniRead CheckEememLoad(const std::string& valeFolder);
// The question to ask before a Load of what was read; empty when there is nothing to
// ask (a file whose every value was read). Not for a file that cannot be read.
std::string eememLoadQuestion(const EememIniRead& read);
// What a Yes to that question agrees to.
EememLoadConsent eememConsentFor(const EememIniRead& read);

// "Load to EEMEM": reads the file into the image, then sends the thirteen blocks with
// the controller's 1000 ms between them. Nothing is sent, and the image is as it was,
// when the file is there but cannot be read, or when it is missing or has values that
// fell back to their defaults and consent does not agree to exactly that. The time
// offset is checked before the first block, so a bad one sends nothing. After the last
// block the bytes must have left and the device still be there.
EememOutcome LoadEemem(TUsb& usb, EememIniData_type& image, const std::string& valeFolder,
                       const EememLoadConsent& consent = {});

// Told after each block with the number of blocks done (1 to 13); asked before each
// block whether to stop there.
struct EememTransferHooks {
    std::function<void(int blocksDone)> progress;
    std::function<bool()> stop;
};

// The thirteen save exchanges: each block as it came (ReadFailed at the first that did
// not, Abandoned when stopped; Saved means every block arrived).
struct EememBlocks {
    EememOutcome outcome{EememResult::Saved};
    std::vector<std::vector<uint8_t>> blocks;
};
EememBlocks readEememBlocks(TUsb& usb, const EememTransferHooks& hooks = {});
// The image unpacked over what the file holds (what no block carries, the 6 m slots,
// keeps the file's values).
EememIniData_type eememImageFromBlocks(const std::vector<std::vector<uint8_t>>& blocks,
                                       const EememIniData_type& fromFile);
// The second half of a Save, where the file is: the blocks unpacked over a fresh read of
// the file, the file as it was kept as QueltaEemem.ini.bak, the new one written, and
// then the image replaced. Saved, or WriteFailed with file and image as they were.
EememOutcome storeSavedEemem(const std::vector<std::vector<uint8_t>>& blocks, EememIniData_type& image,
                             const std::string& valeFolder);

// The first half of a Load, where the file is: the file read over a copy of the image,
// checked against the consent and the time offset, and the thirteen blocks packed.
struct EememLoadPlan {
    EememOutcome refusal{EememResult::Loaded};  // why nothing may be sent, unless Loaded
    bool sendable() const { return refusal.result == EememResult::Loaded; }
    bool imageTaken = false;  // image is the file's (also with a bad time offset)
    EememIniData_type image;
    std::vector<std::vector<uint8_t>> blocks;
};
EememLoadPlan planEememLoad(const EememIniData_type& image, const std::string& valeFolder,
                            const EememLoadConsent& consent);
// The thirteen blocks packed from the image; false (nothing to send) when its time
// offset is not a number of hours.
bool packEememLoad(const EememIniData_type& image, std::vector<std::vector<uint8_t>>& blocks);
// The second half, on the link: the thirteen load exchanges with the controller's
// 1000 ms between blocks; after the last block the bytes must have left and the device
// still be there.
EememOutcome writeEememBlocks(TUsb& usb, const std::vector<std::vector<uint8_t>>& blocks,
                              const EememTransferHooks& hooks = {});

// The window's result text for an outcome, and whether it is a success.
std::string eememResultText(const EememOutcome& o, const EememIniData_type& image);
bool eememSucceeded(const EememOutcome& o);

}  // namespace tarvik

/*
 * Moves the EEMEM image between QueltaEemem.ini and the controller in both directions. A save runs
 * readEememBlocks on the link and then storeSavedEemem on the file; a load runs planEememLoad on
 * the file and then writeEememBlocks on the link. SaveEemem and LoadEemem chain the two halves for
 * a caller that wants them in one call. The halves share no state: packed blocks and an
 * EememOutcome pass between them, and eememResultText turns the final outcome into the user's
 * message.
 */
#include "config/eemem_transfer.h"

#include <filesystem>

#include "common/file_io.h"
#include "common/ini_file.h"
#include "common/runtime.h"
#include "config/eemem_blocks.h"
#include "link/exchange.h"
#include "link/usb_session.h"

namespace tarvik {

EememBlocks readEememBlocks(TUsb& usb, const EememTransferHooks& hooks)
{
    // The outcome starts as Saved, so reaching the end of the loop is what reports success. After
    // a stop or a failure, blocks holds those read before it, so the outcome has to be checked
    // before they are used.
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
        // Copies b.bytes rather than the whole buffer, which the next block overwrites; a CW
        // offset block is thus 5 bytes long, not 124.
        r.blocks.emplace_back(EememBuffer, EememBuffer + b.bytes);
        if (hooks.progress) hooks.progress(i + 1);
    }
    return r;
}

EememIniData_type eememImageFromBlocks(const std::vector<std::vector<uint8_t>>& blocks,
                                       const EememIniData_type& fromFile)
{
    EememIniData_type image = fromFile;
    // A short list is accepted, and members of the absent blocks keep the file's values. The
    // length of a single block is not compared with the table, so each must be complete.
    for (size_t i = 0; i < blocks.size() && i < size_t(EememBlockCount); ++i)
        unpackEememBlock(int(i), blocks[i].data(), image);
    return image;
}

std::string eememBackupPath(const std::string& valeFolder) { return eememIniPath(valeFolder) + ".bak"; }

EememOutcome storeSavedEemem(const std::vector<std::vector<uint8_t>>& blocks, EememIniData_type& image,
                             const std::string& valeFolder)
{
    // Work goes on in a local image, so the caller's one is untouched on both failure returns.
    EememIniData_type read;
    ReadEememIni(valeFolder, read);
    read = eememImageFromBlocks(blocks, read);
    // The board's image replaces the file, hand-made labels and all: the file as it was
    // is kept beside it, one generation deep.
    const std::string path = eememIniPath(valeFolder);
    std::string previous;
    // The old contents must be fetched and written to the backup before WriteEememIni replaces
    // them. When there is no old file to read, the save goes on and backedUp stays false.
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
    // Assigned after the write has succeeded, so the image in memory does not get ahead of the
    // file.
    image = read;
    EememOutcome o{EememResult::Saved};
    o.backedUp = backedUp;
    return o;
}

// Passes no hooks, so it cannot end as Abandoned. The save pauses in the block table add up to
// 3400 ms, for which the caller should expect to wait.
EememOutcome SaveEemem(TUsb& usb, EememIniData_type& image, const std::string& valeFolder)
{
    const EememBlocks r = readEememBlocks(usb);
    if (r.outcome.result != EememResult::Saved) return r.outcome;
    return storeSavedEemem(r.blocks, image, valeFolder);
}

EememIniRead CheckEememLoad(const std::string& valeFolder)
{
    // The values are thrown away; the returned record of missing file and fallbacks is what the
    // question is built from.
    EememIniData_type scratch;
    return ReadEememIni(valeFolder, scratch);
}

namespace {

std::string folderOf(const EememIniRead& r)
{
    return std::filesystem::path(r.path).parent_path().string();
}

std::string fallbackList(const EememIniRead& r)
{
    return eememFallbackLines(r.fallbacks, "\r\n");
}

}  // namespace

// A missing file is tested first and gets the factory defaults question, whatever fallbacks are
// listed. A file that cannot be read also yields empty text, so the caller has to tell that case
// apart itself.
std::string eememLoadQuestion(const EememIniRead& r)
{
    if (r.missing())
        return "QueltaEemem.ini is not in " + folderOf(r) + " \u2014 load the factory defaults?";
    if (r.read() && !r.fallbacks.empty())
        return "These values in QueltaEemem.ini are not numbers; their defaults would be sent in "
               "their place:\r\n" +
               fallbackList(r) + "Load to EEMEM with these defaults?";
    return {};
}

// Records the state the user was shown, so that planEememLoad can compare it with a later read.
EememLoadConsent eememConsentFor(const EememIniRead& r)
{
    return {r.missing(), r.fallbacks};
}

bool packEememLoad(const EememIniData_type& image, std::vector<std::vector<uint8_t>>& blocks)
{
    blocks.clear();
    int8_t half = 0;
    // The offset is the sole cause of a packing failure, so testing it here lets the loop ignore
    // what packEememBlock returns and leaves blocks empty on false. The converted value itself is
    // not used.
    if (!localTimeOffsetHalfHours(image.LocalTimeOffset, half)) return false;
    uint8_t EememBuffer[EememBufferSize] = {};
    for (int i = 0; i < EememBlockCount; ++i) {
        const EememBlockInfo& b = eememBlocks()[size_t(i)];
        packEememBlock(i, image, EememBuffer);
        blocks.emplace_back(EememBuffer, EememBuffer + b.bytes);
    }
    return true;
}

EememLoadPlan planEememLoad(const EememIniData_type& image, const std::string& valeFolder,
                            const EememLoadConsent& consent)
{
    EememLoadPlan p;
    p.image = image;
    EememIniRead read = ReadEememIni(valeFolder, p.image);
    if (!read.read()) {
        p.refusal = {EememResult::FileUnreadable, 0, std::move(read)};
        return p;
    }
    // Defaults reach the controller only as agreed: the file may have changed since
    // the question was asked.
    if ((read.missing() && !consent.factoryDefaults) ||
        (!read.fallbacks.empty() && read.fallbacks != consent.fallbacks)) {
        // Reached when the file went missing without consent, or when its fallback list differs
        // from the agreed one: consent to one bad value does not cover a file that now has two. A
        // file repaired in the meantime has an empty list and passes whatever was agreed.
        p.refusal = {EememResult::NotConfirmed, 0, std::move(read)};
        return p;
    }
    // Set before packing so that LoadEemem hands the file's image to its caller even when the time
    // offset is bad; eememResultText then quotes the text that was really in the file.
    p.imageTaken = true;
    if (!packEememLoad(p.image, p.blocks)) {
        p.refusal = {EememResult::BadTimeOffset, 0, std::move(read)};
        return p;
    }
    // The result stays Loaded, which is what sendable() tests; the read record rides along so the
    // success text can name the defaults sent.
    p.refusal.read = std::move(read);
    return p;
}

EememOutcome writeEememBlocks(TUsb& usb, const std::vector<std::vector<uint8_t>>& blocks,
                              const EememTransferHooks& hooks)
{
    // The pause runs after twelve of the thirteen blocks, so a full load takes at least 12
    // seconds. Progress is reported before the pause, and a stop request made during it is noticed
    // at the top of the next round.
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
    // Nothing follows the last block that would notice a device gone with it.
    if (!usb.WritesDelivered()) return {EememResult::SendFailed, EememBlockCount};
    return {EememResult::Loaded};
}

EememOutcome LoadEemem(TUsb& usb, EememIniData_type& image, const std::string& valeFolder,
                       const EememLoadConsent& consent)
{
    EememLoadPlan p = planEememLoad(image, valeFolder, consent);
    // Must come before the sendable() test, because a bad time offset is refused after the image
    // was taken.
    if (p.imageTaken) image = p.image;
    if (!p.sendable()) return std::move(p.refusal);
    EememOutcome o = writeEememBlocks(usb, p.blocks);
    // writeEememBlocks knows nothing of the file and returns an empty read record; without this
    // line the success text could not mention a missing file or fallbacks.
    o.read = std::move(p.refusal.read);
    return o;
}

bool eememSucceeded(const EememOutcome& o)
{
    return o.result == EememResult::Saved || o.result == EememResult::Loaded;
}

// For BadTimeOffset, image has to be the one LoadEemem or the plan filled, since its
// LocalTimeOffset is quoted. The read record matters for Loaded, FileUnreadable and NotConfirmed.
std::string eememResultText(const EememOutcome& o, const EememIniData_type& image)
{
    const std::string nothingSent = "Nothing was sent to Quelta.";
    switch (o.result) {
    case EememResult::Saved:
        return std::string("Quelta internal EEPROM data saved to QueltaEemem.ini") +
               (o.backedUp ? "\r\nThe previous file was kept as QueltaEemem.ini.bak" : "");
    case EememResult::ReadFailed:
    case EememResult::WriteFailed: return "Quelta internal EEPROM data save FAILED";
    case EememResult::Loaded:
        if (o.read.missing())
            return "Quelta internal EEPROM data loaded from the factory defaults (QueltaEemem.ini is "
                   "not in " +
                   folderOf(o.read) + ")\r\n Please check on Quelta";
        if (!o.read.fallbacks.empty())
            return "Quelta internal EEPROM data loaded from QueltaEemem.ini\r\n Please check on "
                   "Quelta\r\nThese values were not numbers; their defaults were sent:\r\n" +
                   fallbackList(o.read);
        return "Quelta internal EEPROM data loaded from QueltaEemem.ini\r\n Please check on Quelta";
    case EememResult::SendFailed: return "Quelta internal EEPROM data load FAILED";
    case EememResult::Abandoned: return {};  // the program is closing: nothing is shown
    case EememResult::BadTimeOffset:
        return "Quelta internal EEPROM data load FAILED\r\nThe local time offset \"" +
               image.LocalTimeOffset +
               "\" in QueltaEemem.ini is not a number of hours (such as 1, 5.5 or -3.5).\r\n" +
               nothingSent;
    case EememResult::FileUnreadable:
        return "Quelta internal EEPROM data load FAILED\r\n" + o.read.failureText() + ".\r\n" +
               nothingSent;
    case EememResult::NotConfirmed:
        if (o.read.missing())
            return "Quelta internal EEPROM data load FAILED\r\nQueltaEemem.ini is not in " +
                   folderOf(o.read) + " and loading the factory defaults was not confirmed.\r\n" +
                   nothingSent;
        return "Quelta internal EEPROM data load FAILED\r\nThese values in QueltaEemem.ini are not "
               "numbers, and sending their defaults was not confirmed:\r\n" +
               fallbackList(o.read) + nothingSent;
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators points here
    // when EememResult grows; this return covers a value outside the enum.
    return {};
}

}  // namespace tarvik

/*
 * Reads the ini file into an image and puts slot edits back by reading, patching and writing.
 * saveMemoryTable hands the table's modified slots to writeSlots, which patches them into a newly
 * read image. The table is rebased only after a successful write, so a failed save leaves its
 * edits pending.
 */
#include "memories/memory_store.h"


namespace tarvik {

std::string readMemoryImage(const std::string& valeFolder, EememIniData_type& image, std::string* fallbacks)
{
    const EememIniRead r = ReadEememIni(valeFolder, image);
    if (fallbacks) *fallbacks = eememFallbackLines(r.fallbacks, "\n");
    return r.read() ? std::string() : r.failureText();
}

SlotWrite writeSlots(const std::string& valeFolder, const std::vector<SlotChange>& changes,
                     EememIniData_type& image, std::string& error)
{
    EememIniData_type fresh;
    error = readMemoryImage(valeFolder, fresh);
    if (!error.empty()) {
        error += "\nNothing was written.";
        return SlotWrite::Unreadable;
    }
    // Whole slots are copied: when only a slot's mode was edited, its frequency is written too, as
    // the change holds it.
    for (const SlotChange& c : changes) fmSlot(fresh, c.index) = c.value;
    if (!WriteEememIni(valeFolder, fresh)) {
        error = "Unable to write to " + eememIniPath(valeFolder);
        return SlotWrite::WriteFailed;
    }
    image = fresh;
    return SlotWrite::Written;
}

SlotWrite saveMemoryTable(const std::string& valeFolder, MemoryTable& table, EememIniData_type& image,
                          std::string& error, std::vector<int>* refreshed)
{
    std::vector<SlotChange> changes;
    for (int i : table.modifiedSlots()) changes.push_back({i, table.slot(i)});
    const SlotWrite w = writeSlots(valeFolder, changes, image, error);
    if (w != SlotWrite::Written) return w;
    const std::vector<int> r = table.rebase(image);
    if (refreshed) *refreshed = r;
    return w;
}

}  // namespace tarvik

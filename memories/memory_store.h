#pragma once
// The slots in QueltaEemem.ini. The file is the master copy: the window and
// tarvik-cli read it, and write only the slots they changed over a fresh read of it,
// so hand edits of every other key (and of slots nobody touched here) are kept.
//
// A file that is there but cannot be read is never replaced, and nothing is taken
// from the defaults that reading it would give: both say why instead.
#include <string>
#include <vector>

#include "core/eemem_ini.h"
#include "memories/memory_table.h"

namespace tarvik {

// The image from the Vale folder's file (the defaults when there is no file). Returns
// why the file cannot be read, or "" when it could (or is missing); image is untouched
// then. fallbacks: one line per value that was not a number (its default was taken).
std::string readMemoryImage(const std::string& valeFolder, EememIniData_type& image,
                            std::string* fallbacks = nullptr);

enum class SlotWrite {
    Written,
    Unreadable,  // the file is there but cannot be read: not replaced, nothing written
    WriteFailed  // "Unable to write to ..." has been shown through the message facade
};

// Writes the slots over a fresh read of the file. When written, image holds what the
// file now holds; otherwise image is untouched and error says why.
SlotWrite writeSlots(const std::string& valeFolder, const std::vector<SlotChange>& changes,
                     EememIniData_type& image, std::string& error);

// The table's modified slots written so; the table then takes the file as its baseline
// (refreshed: the slots whose shown values changed, hand edits of slots left alone here).
SlotWrite saveMemoryTable(const std::string& valeFolder, MemoryTable& table, EememIniData_type& image,
                          std::string& error, std::vector<int>* refreshed = nullptr);

}  // namespace tarvik

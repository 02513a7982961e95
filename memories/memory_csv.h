#pragma once
// The slots as CSV: CHIRP's generic CSV layout, a plain CSV of our own for spreadsheets,
// and the tab-separated rows of the window's copy and paste.
//
// CHIRP numbers its memories by Location. Ours:
//
//   Location   slot
//   1 - 24     the channel memories, as the CAT server numbers them (M67-1 ... M60-6)
//   25 - 34    last used per band, 160 m ... 6 m
//   35 - 44    SSB band stack
//   45 - 54    CW band stack
//   55         power-on
//   56 - 62    VFO 1 ... 7
//
// Modes: LSB and USB are CHIRP's; CWH is CHIRP's (and Hamlib's) CW, CWL its CWR. What
// CHIRP has no column for goes into Comment as "filter=0 ip3=1 colour=1", and a mode
// code the program has no name for as "mode=7" with the Mode "Auto", so a file that
// went through CHIRP and back loses nothing.
//
// An import reads the whole file first: a row that cannot be taken is named with its
// line and the reason, and then nothing is taken at all.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/eemem_ini.h"
#include "memories/memory_table.h"
#include "memories/memory_values.h"

namespace tarvik {

// ---- CSV text ----

struct CsvRecord {
    int line = 0;  // the line the record starts on, from 1
    std::vector<std::string> fields;
};

struct CsvText {
    char delimiter = ',';
    std::vector<CsvRecord> records;  // blank lines left out
    int errorLine = 0;               // 0 when the text was read whole
    std::string error;
};

// Reads CSV text: a UTF-8 byte-order mark is dropped; lines end in CR LF, LF or CR;
// fields may be quoted ("" inside is a quote, and a quoted field may hold line breaks).
// delimiter 0 takes the one the first line uses most of ',', ';' and tab.
CsvText readCsv(std::string_view text, char delimiter = 0);
// One line of fields, quoted where needed, without its line end.
std::string csvLine(const std::vector<std::string>& fields, char delimiter = ',');

// ---- Memory files ----

enum class MemoryCsvFormat { Chirp, Plain };

// CHIRP's columns as its generic CSV driver writes them.
extern const std::vector<std::string> ChirpColumns;
// Ours: "Slot,Name,Frequency (MHz),Mode,Filter,IP3/NF,Colour".
extern const std::vector<std::string> PlainColumns;

int chirpLocation(int index);          // slot index -> Location
int slotOfChirpLocation(int location);  // -1 when no slot has it
const char* chirpModeName(int32_t mode);  // nullptr for a code CHIRP has no name for

// All 62 slots, CR LF line ends (as CHIRP and spreadsheets write them).
std::string exportMemoriesCsv(const EememIniData_type& d, MemoryCsvFormat format);

struct CsvProblem {
    int line = 0;
    std::string reason;
};

struct MemoryImport {
    MemoryCsvFormat format = MemoryCsvFormat::Plain;
    std::vector<SlotChange> changes;  // one per row: the slot's values after the import
    std::vector<int> lines;           // the line of each change
    std::vector<CsvProblem> errors;   // when any, nothing is to be taken
    std::vector<CsvProblem> notes;    // values kept but marked (a code without a name)
    bool ok() const { return errors.empty(); }
};

// The slot's values before the import: columns a file leaves out (or cells left
// empty in our own layout) keep them.
using CurrentSlot = std::function<FmSlot(int index)>;

MemoryImport importMemoriesCsv(std::string_view text, const CurrentSlot& current);

// A memory list is a few kilobytes; a file beyond this is refused unread.
constexpr size_t MemoryCsvMax = 1024 * 1024;
MemoryImport importMemoriesFile(const std::string& path, const CurrentSlot& current);

// "line 4: ..." for the errors (at most maxLines, then how many more), or the notes.
std::string problemText(const std::vector<CsvProblem>& problems, size_t maxLines = 20);

// ---- Copy and paste (tab-separated, as spreadsheets copy cells) ----

// The rows' five values, one line each.
std::string copyRowsText(const std::vector<FmSlot>& rows);

struct PasteResult {
    std::vector<SlotChange> changes;
    std::string error;  // when set, nothing is to be changed
    std::vector<std::string> notes;
};
// Cells pasted into the group's grid from row firstRow (0-based within the group) and
// column firstField on: rows and columns that follow fill the slots and fields after
// them. A first line of column titles (a copied header) is passed over.
PasteResult pasteCells(std::string_view text, FmGroup group, int firstRow, SlotField firstField,
                       const CurrentSlot& current);

}  // namespace tarvik

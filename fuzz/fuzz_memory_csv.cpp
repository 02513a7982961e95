// A memory list imported from any text, and any text pasted into a grid: never a crash;
// what an import takes is only what the controller can hold, one change per slot; and
// what was taken, exported again in either layout, imports to the same slots.
#include <cstdlib>
#include <set>

#include "fuzz/fuzz_support.h"
#include "memories/memory_csv.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietRuntime();
    if (size > MemoryCsvMax) return 0;  // refused unread by the file reader
    const std::string text = fuzz::text(data, size);
    EememIniData_type d;
    ReadEememIniText("", d);
    const CurrentSlot current = [&d](int i) { return fmSlot(d, i); };

    const MemoryImport imp = importMemoriesCsv(text, current);
    if (imp.ok() == imp.changes.empty()) std::abort();  // taken whole, or refused whole
    std::set<int> seen;
    EememIniData_type after = d;
    for (const SlotChange& c : imp.changes) {
        if (c.index < 0 || c.index >= FmSlotCount || !seen.insert(c.index).second) std::abort();
        const FmSlotInfo& info = fmSlots()[size_t(c.index)];
        if (checkSlot(info.group, c.value).level == ValueCheck::Refused) std::abort();
        fmSlot(after, c.index) = c.value;
    }
    for (const MemoryCsvFormat f : {MemoryCsvFormat::Chirp, MemoryCsvFormat::Plain}) {
        const MemoryImport again = importMemoriesCsv(exportMemoriesCsv(after, f), current);
        if (!again.ok() || again.changes.size() != size_t(FmSlotCount)) std::abort();
        for (const SlotChange& c : again.changes)
            if (!(c.value == fmSlot(after, c.index))) std::abort();
    }

    const PasteResult p = pasteCells(text, FmGroup::Mem67, 1, SlotField::Mode, current);
    if (p.error.empty() == p.changes.empty()) std::abort();  // refused with a reason, or taken
    for (const SlotChange& c : p.changes)
        if (checkSlot(FmGroup::Mem67, c.value).level == ValueCheck::Refused) std::abort();
    return 0;
}

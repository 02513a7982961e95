/*
 * Runs the memories verb: the first argument picks list, export, import or tune, and each branch
 * finds the Vale folder, loads the EEMEM image from it and then works on that image's slots.
 * Results go to c.out and failures to c.err. The exit code is 0 for success, 2 for wrong usage or
 * a missing folder, and 1 when the work itself fails. Tuning goes through a function pointer that
 * has to be set beforehand with setMemoryTuner().
 */
#include "memories/memories_cli.h"

#include <cstdio>
#include <filesystem>

#include "common/file_io.h"
#include "core/eemem_ini.h"
#include "core/fm_slots.h"
#include "core/link_context.h"
#include "core/settings.h"
#include "link/usb_session.h"
#include "memories/memory_csv.h"
#include "memories/memory_store.h"
#include "memories/memory_values.h"

namespace tarvik {

namespace {

const char* const Usage =
    "usage: tarvik-cli memories list [--vale DIR] | export --csv FILE [--chirp] [--vale DIR] | "
    "import FILE [--vale DIR] | tune GROUP N [--vale DIR]\n"
    "  GROUP: bandlast, bandssb, bandcw (N: 160m ... 6m), mem67, mem68, mem69, mem60 (N: 1 ... 6),\n"
    "         vfo (N: 1 ... 7), poweron\n";

// Shared by the whole program; while it is null, tune ends with an error instead of a call.
MemoryTuner tuner = nullptr;

// --vale DIR, else the Vale folder of the settings.
bool valeFolder(CliContext& c, std::string& vale)
{
    // An empty option counts as not given, so the settings are read only when they are needed.
    vale = c.option("--vale");
    if (vale.empty()) {
        RegIniData_type reg;
        ReadMainSettings(*cliSettings(c), reg, PlatformPlaces::current());
        vale = reg.ValeFolder;
    }
    if (!std::filesystem::is_directory(vale)) {
        c.err = "Cannot find your Vale folder :  " + vale + "\n";
        return false;
    }
    return true;
}

// An empty string from readMemoryImage means success. Otherwise its text becomes the error output,
// and the caller picks the exit code and may add to the message.
bool readImage(CliContext& c, const std::string& vale, EememIniData_type& d)
{
    const std::string problem = readMemoryImage(vale, d);
    if (problem.empty()) return true;
    c.err = problem + "\n";
    return false;
}

// Fills with spaces on the right and never cuts: "Slot" at width 15 gets 11 spaces, while a longer
// text stays whole and pushes the later columns along.
std::string pad(std::string s, size_t width)
{
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::string padLeft(const std::string& s, size_t width)
{
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

}  // namespace

void setMemoryTuner(MemoryTuner t) { tuner = t; }

std::string memoryListText(const EememIniData_type& d)
{
    std::string out = pad("Slot", 15) + pad("Name", 11) + padLeft("MHz", 10) + "  " + pad("Mode", 5) +
                      pad("Filter", 7) + pad("IP3/NF", 9) + "Colour\n";
    for (int i = 0; i < FmSlotCount; ++i) {
        const FmSlotInfo& info = fmSlots()[size_t(i)];
        const FmSlot& s = fmSlot(d, i);
        std::string line = pad(info.id, 15) + pad(info.label, 11) +
                           padLeft(fieldText(SlotField::Freq, s.Freq), 10) + "  " +
                           pad(fieldText(SlotField::Mode, s.Mode), 5) +
                           pad(fieldText(SlotField::Filter, s.Filter), 7) +
                           pad(fieldText(SlotField::IP3, s.IP3), 9) + fieldText(SlotField::Colour, s.Colour);
        // The slot is checked as a whole against its group's rules. Refused values are still
        // listed, marked "!", and other findings get "?". The columns before Colour take
        // 15+11+10+2+5+7+9 = 59 characters, so padding to 72 leaves 13 for the colour before the
        // mark.
        const ValueCheck check = checkSlot(info.group, s);
        if (check.level != ValueCheck::Ok)
            line = pad(line, 72) + (check.level == ValueCheck::Refused ? "  ! " : "  ? ") + check.reason;
        out += line + "\n";
    }
    return out;
}

int verbMemories(CliContext& c)
{
    const std::string sub = c.args.empty() ? "" : c.args[0];
    std::string vale;
    if (sub == "list") {
        if (!valeFolder(c, vale)) return 2;
        EememIniData_type d;
        if (!readImage(c, vale, d)) return 1;
        c.out = memoryListText(d);
        return 0;
    }
    if (sub == "export") {
        const std::string file = c.option("--csv");
        // Checked before the folder is looked up, so a missing --csv shows the usage text whatever
        // the settings hold.
        if (file.empty()) {
            c.err = Usage;
            return 2;
        }
        if (!valeFolder(c, vale)) return 2;
        EememIniData_type d;
        if (!readImage(c, vale, d)) return 1;
        const bool chirp = c.flag("--chirp");
        if (!writeFileAtomically(file, exportMemoriesCsv(d, chirp ? MemoryCsvFormat::Chirp : MemoryCsvFormat::Plain))) {
            c.err = "Unable to write to " + file + "\n";
            return 1;
        }
        c.out = std::to_string(FmSlotCount) + " slots written to " + file +
                (chirp ? " in CHIRP's CSV layout\n" : "\n");
        return 0;
    }
    if (sub == "import") {
        // The size test comes first because args[1] may not exist. A word starting with "--" is
        // taken as an option, not as a file name.
        if (c.args.size() < 2 || c.args[1].rfind("--", 0) == 0) {
            c.err = Usage;
            return 2;
        }
        const std::string file = c.args[1];
        if (!valeFolder(c, vale)) return 2;
        EememIniData_type d;
        if (!readImage(c, vale, d)) {
            // Appended, since readImage has already put the reason in c.err.
            c.err += "Nothing was written.\n";
            return 1;
        }
        // The importer reads the present slots through this function, so the image must be loaded
        // first. Any error in the file stops the import before a slot is written.
        const MemoryImport imp = importMemoriesFile(file, [&d](int i) { return fmSlot(d, i); });
        if (!imp.ok()) {
            c.err = file + ": nothing was written to QueltaEemem.ini\n" + problemText(imp.errors);
            return 1;
        }
        std::string error;
        if (writeSlots(vale, imp.changes, d, error) != SlotWrite::Written) {
            c.err = error + "\n";
            return 1;
        }
        c.out = std::to_string(imp.changes.size()) + " slots from " + file + " written to " + eememIniPath(vale) + "\n";
        if (!imp.notes.empty()) c.out += problemText(imp.notes);
        return 0;
    }
    if (sub == "tune") {
        // Groups such as poweron take no number, so a following "--vale" must not be read as one;
        // findFmSlot then gets an empty number.
        const bool hasNumber = c.args.size() > 2 && c.args[2].rfind("--", 0) != 0;
        const int index = c.args.size() > 1 ? findFmSlot(c.args[1], hasNumber ? c.args[2] : "") : -1;
        if (index < 0) {
            c.err = Usage;
            return 2;
        }
        if (!valeFolder(c, vale)) return 2;
        EememIniData_type d;
        if (!readImage(c, vale, d)) return 1;
        const FmSlotInfo& info = fmSlots()[size_t(index)];
        const FmSlot& s = fmSlot(d, index);
        // What the DDS panel itself could set.
        if (s.Freq < TunedLowHz || s.Freq > TunedHighHz || !fieldKnown(SlotField::Mode, s.Mode)) {
            c.err = info.label + " holds " + mhzText(s.Freq) + " MHz " + fieldText(SlotField::Mode, s.Mode) +
                    ": only 1.8 to 54 MHz in LSB, USB, CWL or CWH can be tuned. Nothing was sent.\n";
            return 1;
        }
        // The slot's own values were checked before this, so an untunable slot is reported even
        // with no panel or controller at hand.
        if (!tuner) {
            c.err = "This build has no transceiver panel to tune with.\n";
            return 1;
        }
        if (!c.link.usb().CheckConnection()) {
            c.err = "No Quelta controller found.\n";
            return 1;
        }
        const MemoryTuneOutcome o = tuner(c.link.usb(), s);
        (o.ok ? c.out : c.err) = info.label + ": " + o.text + "\n";
        return o.ok ? 0 : 1;
    }
    c.err = Usage;
    return 2;
}

const std::vector<CliVerbEntry>& memoriesCliVerbs()
{
    static const std::vector<CliVerbEntry> verbs = {
        {"memories", verbMemories,
         "memories list | export --csv FILE [--chirp] | import FILE | tune GROUP N  [--vale DIR]   the 62 frequency slots"},
    };
    return verbs;
}

}  // namespace tarvik

#pragma once
// tarvik-cli memories: list, export and import the 62 slots of QueltaEemem.ini, on the
// memories window's own code.
//
//   memories list [--vale DIR]
//   memories export --csv FILE [--chirp] [--vale DIR]
//   memories import FILE [--vale DIR]
//   memories tune GROUP N [--vale DIR]      (tarvik-cli [--simulate] memories tune mem67 1)
//
// Without --vale the Vale folder of the settings is used.
#include <string>
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

struct EememIniData_type;
struct FmSlot;
class TUsb;

// How `memories tune` reaches the transceiver: the program hands in the DDS panel's
// commands when this build has them (without, the verb says so).
struct MemoryTuneOutcome {
    bool ok = false;
    std::string text;
};
using MemoryTuner = MemoryTuneOutcome (*)(TUsb& usb, const FmSlot& slot);
void setMemoryTuner(MemoryTuner tuner);

const std::vector<CliVerbEntry>& memoriesCliVerbs();
int verbMemories(CliContext& c);

// The text `memories list` prints, one line a slot, marks and reasons included.
std::string memoryListText(const EememIniData_type& d);

}  // namespace tarvik

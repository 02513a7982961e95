#pragma once
// The commands the CAT server answers, as a table: the one-letter and long names a
// rigctl client uses, how many arguments each takes and the keys its values carry in
// the extended response form. What each does with the transceiver is CatRig's; what
// the server says it can do (`\dump_state`) is here beside the table.
#include <string>
#include <vector>

#include "cat/rigctl_protocol.h"

namespace tarvik {

enum class CatOp {
    GetFreq, SetFreq, GetMode, SetMode, GetVfo, SetVfo, GetPtt, SetPtt,
    GetSplitVfo, SetSplitVfo, GetSplitFreq, SetSplitFreq, GetSplitMode, SetSplitMode,
    GetRit, SetRit, GetXit, SetXit, GetLevel, GetFunc, SetFunc, GetPowerstat,
    DumpState, ChkVfo, SetVfoOpt, GetLockMode, SetLockMode, Quit,
    SetMem, GetMem, GetChannel, SetChannel,
};

struct CatCommand {
    char shortName;        // 0: the long name only
    const char* longName;  // without the backslash
    CatOp op;
    int minArgs, maxArgs;
    // The extended form's keys of the values a get answers, in order.
    std::vector<const char*> keys;
    // The default form follows the values with "RPRT 0" too (rigctld answers its own
    // lock mode so, and clients read it so).
    bool reportAfterValues = false;
};

const std::vector<CatCommand>& catCommands();
// The table's entry for a request, or null (answered "not implemented").
const CatCommand* findCatCommand(const RigctlRequest& req);

// The levels and functions offered (what `l ?`, `u ?` list, and what `\dump_state`
// says the server can get), and the VFO names understood.
const char* catLevelList();
const char* catFuncList();

// `\dump_state`: what a Hamlib client learns of the rig at connect (protocol 1): the
// frequency range, modes, tuning steps and passbands, no RIT/XIT offsets, the levels and
// functions above, PTT by the rig.
std::vector<std::string> dumpStateLines();

}  // namespace tarvik

#include "cat/cat_commands.h"

#include <cstdio>

#include "cat/cat_modes.h"

namespace tarvik {

const std::vector<CatCommand>& catCommands()
{
    static const std::vector<CatCommand> table = {
        {'f', "get_freq", CatOp::GetFreq, 0, 0, {"Frequency"}},
        {'F', "set_freq", CatOp::SetFreq, 1, 1, {}},
        {'m', "get_mode", CatOp::GetMode, 0, 0, {"Mode", "Passband"}},
        {'M', "set_mode", CatOp::SetMode, 1, 2, {}},
        {'v', "get_vfo", CatOp::GetVfo, 0, 0, {"VFO"}},
        {'V', "set_vfo", CatOp::SetVfo, 1, 1, {}},
        {'t', "get_ptt", CatOp::GetPtt, 0, 0, {"PTT"}},
        {'T', "set_ptt", CatOp::SetPtt, 1, 1, {}},
        {'s', "get_split_vfo", CatOp::GetSplitVfo, 0, 0, {"Split", "TX VFO"}},
        {'S', "set_split_vfo", CatOp::SetSplitVfo, 1, 2, {}},
        {'i', "get_split_freq", CatOp::GetSplitFreq, 0, 0, {"TX Frequency"}},
        {'I', "set_split_freq", CatOp::SetSplitFreq, 1, 1, {}},
        {'x', "get_split_mode", CatOp::GetSplitMode, 0, 0, {"TX Mode", "TX Passband"}},
        {'X', "set_split_mode", CatOp::SetSplitMode, 1, 2, {}},
        {'j', "get_rit", CatOp::GetRit, 0, 0, {"RIT"}},
        {'J', "set_rit", CatOp::SetRit, 1, 1, {}},
        {'z', "get_xit", CatOp::GetXit, 0, 0, {"XIT"}},
        {'Z', "set_xit", CatOp::SetXit, 1, 1, {}},
        // rigctld shows a level's value without a key; clients written against it
        // read it so.
        {'l', "get_level", CatOp::GetLevel, 1, 1, {""}},
        {'u', "get_func", CatOp::GetFunc, 1, 1, {"Func Status"}},
        {'U', "set_func", CatOp::SetFunc, 2, 2, {}},
        {0, "get_powerstat", CatOp::GetPowerstat, 0, 0, {"Power Status"}},
        // The 24 channel memories of the EEMEM image. Selecting one tunes the active
        // VFO to it (the controller has no memory mode to switch to); get_channel shows
        // it as rigctld does, and with read-only 0 tunes to it too.
        {'E', "set_mem", CatOp::SetMem, 1, 1, {}},
        {'e', "get_mem", CatOp::GetMem, 0, 0, {"Memory#"}},
        {'h', "get_channel", CatOp::GetChannel, 1, 2, {}, true},
        // rigctld reads a channel's fields from the lines that follow; its own manual
        // says "Not implemented yet". Answered so, whatever follows.
        {'H', "set_channel", CatOp::SetChannel, 0, 16, {}},
        {0, "dump_state", CatOp::DumpState, 0, 0, {}},
        {0, "chk_vfo", CatOp::ChkVfo, 0, 0, {"ChkVFO"}},
        {0, "set_vfo_opt", CatOp::SetVfoOpt, 1, 1, {}},
        // Asked before every mode change by Hamlib 4 clients: a mode lock is never on here.
        {0, "get_lock_mode", CatOp::GetLockMode, 0, 0, {"Locked"}, true},
        {0, "set_lock_mode", CatOp::SetLockMode, 1, 1, {}},
        {'q', "quit", CatOp::Quit, 0, 0, {}},
        {'Q', "quit", CatOp::Quit, 0, 0, {}},
    };
    return table;
}

const CatCommand* findCatCommand(const RigctlRequest& req)
{
    for (const CatCommand& c : catCommands()) {
        if (req.longForm ? req.command == c.longName
                         : (c.shortName != 0 && req.command.size() == 1 && req.command[0] == c.shortName))
            return &c;
    }
    return nullptr;
}

const char* catLevelList() { return "STRENGTH RFPOWER SWR"; }
const char* catFuncList() { return "NR RIT XIT"; }

std::vector<std::string> dumpStateLines()
{
    // Hamlib's bit values: modes CW 0x2, USB 0x4, LSB 0x8, CWR 0x80; VFO A 0x1, B 0x2;
    // functions NR 1<<9, RIT 1<<24, XIT 1<<31; levels RFPOWER 1<<12, SWR 1<<28,
    // STRENGTH 1<<30.
    const char* modes = "0x8e";
    const char* ssb = "0xc";
    const char* cw = "0x82";
    const char* funcs = "0x81000200";
    const char* levels = "0x50001000";
    char range[96];
    std::snprintf(range, sizeof range, "%d.000000 %d.000000 %s -1 -1 0x3 0x0", CatLowHz, CatHighHz,
                  modes);
    return {
        "1",  // protocol version
        "2",  // rig model: NET rigctl
        "0",  // ITU region (not used by protocol 1 clients)
        range, "0 0 0 0 0 0 0",  // receive range, end
        range, "0 0 0 0 0 0 0",  // transmit range, end
        std::string(modes) + " 10", std::string(modes) + " 100", std::string(modes) + " 1000",
        std::string(modes) + " 10000", "0 0",  // the panel's tuning steps
        std::string(ssb) + " " + std::to_string(SsbWideHz),
        std::string(ssb) + " " + std::to_string(SsbNarrowHz),
        std::string(cw) + " " + std::to_string(CwPassbandHz), "0 0",  // passbands, normal first
        "0", "0", "0",  // max RIT, XIT and IF shift: the controller takes no offsets
        "0",            // announces
        "",             // preamps: none
        "",             // attenuators in dB: the controller's attenuator has no stated value
        funcs, funcs, levels, "0x0", "0x0", "0x0",  // get/set func, get/set level, get/set parm
        "vfo_ops=0x0", "ptt_type=0x1",  // PTT by the rig
        "targetable_vfo=0x0", "has_set_vfo=1", "has_get_vfo=1", "has_set_freq=1",
        "has_get_freq=1", "has_set_conf=0", "has_get_conf=0", "has_power2mW=0",
        "has_mW2power=0", "rig_model=2", "done",
    };
}

}  // namespace tarvik

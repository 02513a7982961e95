#pragma once
// The 62 frequency-and-mode slots of the EEMEM image as one table: the band stacks,
// the four banks of channel memories, the power-on setting and the VFO memories, each
// with a name that stays the same in files, on the command line and on the CAT link.
//
//   index   group      slots                     id              channel
//   0-9     bandlast   160 m ... 6 m             bandlast.160m   -
//   10-19   bandssb    160 m ... 6 m             bandssb.20m     -
//   20-29   bandcw     160 m ... 6 m             bandcw.6m       -
//   30-53   mem67..60  four banks of 1 ... 6     mem67.1         1 ... 24
//   54      poweron                              poweron         -
//   55-61   vfo        1 ... 7                   vfo.3           -
//
// The channel numbers are those of the 24 channel memories: bank 67 holds 1 to 6,
// bank 68 7 to 12, bank 69 13 to 18 and bank 60 19 to 24.
#include <array>
#include <string>
#include <string_view>

#include "core/eemem_ini.h"

namespace tarvik {

enum class FmGroup { Bandlast, Bandssb, Bandcw, Mem67, Mem68, Mem69, Mem60, Poweron, Vfo };
constexpr int FmGroupCount = 9;
constexpr int FmSlotCount = 62;
constexpr int ChannelCount = 24;

struct FmSlotInfo {
    FmGroup group;
    int number;         // 1-based within the group (the band's place for band stacks)
    std::string id;     // "bandlast.160m", "mem67.1", "poweron", "vfo.3"
    std::string label;  // "Last 160m", "M67-1", "Power-on", "VFO 3"
    std::string row;    // the slot within its group: "160m", "1", "Power-on", "VFO 3"
};

const std::array<FmSlotInfo, FmSlotCount>& fmSlots();

// The group's section name in QueltaEemem.ini ("bandlast", "mem67", "poweron", "vfo").
const char* fmGroupKey(FmGroup g);
// What the group is called in windows ("Last used per band", "Bank 67", ...).
const char* fmGroupTitle(FmGroup g);
int fmGroupSize(FmGroup g);
// Index of the group's first slot in the table.
int fmGroupFirst(FmGroup g);
// The band stacks and the channel memories hold frequencies the controller tunes to
// (its receiver covers 1.8 to 54 MHz); the VFO memories and the power-on slot hold
// whatever the controller stored there.
bool fmGroupTunedRange(FmGroup g);

FmSlot& fmSlot(EememIniData_type& d, int index);
const FmSlot& fmSlot(const EememIniData_type& d, int index);

// The index of a slot id ("mem67.1"; ids compare without regard to case); -1 when none.
int findFmSlot(std::string_view id);
// The slot a group key and a number or band name give ("mem67" "3", "bandssb" "20m" or
// "20", "vfo" "2", "poweron" with "" or "1"); -1 when none.
int findFmSlot(std::string_view group, std::string_view number);

// Channel memory 1 to 24 to its slot index (-1 outside), and back (0 for other slots).
int channelSlot(int channel);
int slotChannel(int index);

}  // namespace tarvik

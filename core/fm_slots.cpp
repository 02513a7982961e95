/*
 * Flattens the separate slot arrays of the settings image into one numbered table, so that a slot
 * can be reached by index, by text id or by channel number. The table is built once from Groups,
 * whose order and sizes fix every index; fmSlot turns an index back into the field of a given
 * image. The lookups return -1 when nothing matches, and that must be checked before fmSlot is
 * called.
 */
#include "core/fm_slots.h"

#include <cctype>

namespace tarvik {

namespace {

struct GroupInfo {
    FmGroup group;
    const char* key;
    const char* title;
    int size;
};

// Rows must stand in the order of the FmGroup enumerators, because group() indexes by the enum's
// value. The sizes must add up to FmSlotCount (3 x 10 + 4 x 6 + 1 + 7 = 62), since makeTable fills
// a fixed array without a bounds check.
constexpr GroupInfo Groups[FmGroupCount] = {
    {FmGroup::Bandlast, "bandlast", "Last used per band", BandCount},
    {FmGroup::Bandssb, "bandssb", "SSB band stack", BandCount},
    {FmGroup::Bandcw, "bandcw", "CW band stack", BandCount},
    {FmGroup::Mem67, "mem67", "Bank 67", 6},
    {FmGroup::Mem68, "mem68", "Bank 68", 6},
    {FmGroup::Mem69, "mem69", "Bank 69", 6},
    {FmGroup::Mem60, "mem60", "Bank 60", 6},
    {FmGroup::Poweron, "poweron", "Power-on", 1},
    {FmGroup::Vfo, "vfo", "VFO memories", 7},
};

const GroupInfo& group(FmGroup g) { return Groups[static_cast<int>(g)]; }

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte can
    // be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::array<FmSlotInfo, FmSlotCount> makeTable()
{
    std::array<FmSlotInfo, FmSlotCount> t;
    size_t i = 0;
    for (const GroupInfo& g : Groups) {
        for (int n = 1; n <= g.size; ++n, ++i) {
            FmSlotInfo& s = t[i];
            s.group = g.group;
            s.number = n;
            const std::string key = g.key;
            switch (g.group) {
            case FmGroup::Bandlast:
            case FmGroup::Bandssb:
            case FmGroup::Bandcw: {
                const std::string band = BandNames[size_t(n - 1)];
                s.id = key + "." + band;
                s.label = (g.group == FmGroup::Bandlast ? "Last " : g.group == FmGroup::Bandssb ? "SSB " : "CW ") + band;
                s.row = band;
                break;
            }
            case FmGroup::Poweron:
                s.id = key;
                s.label = s.row = "Power-on";
                break;
            case FmGroup::Vfo:
                s.id = key + "." + std::to_string(n);
                s.label = s.row = "VFO " + std::to_string(n);
                break;
            default:  // the banks: "mem67" holds M67-1 ... M67-6
                s.id = key + "." + std::to_string(n);
                // Drops the "mem" of the key: "mem67" with n = 3 gives "M67-3".
                s.label = "M" + key.substr(3) + "-" + std::to_string(n);
                s.row = std::to_string(n);
                break;
            }
        }
    }
    return t;
}

}  // namespace

const std::array<FmSlotInfo, FmSlotCount>& fmSlots()
{
    static const std::array<FmSlotInfo, FmSlotCount> table = makeTable();
    return table;
}

const char* fmGroupKey(FmGroup g) { return group(g).key; }
const char* fmGroupTitle(FmGroup g) { return group(g).title; }
int fmGroupSize(FmGroup g) { return group(g).size; }

// Adds up the sizes of the groups before g: for Mem68 that is 10 + 10 + 10 + 6 = 36.
int fmGroupFirst(FmGroup g)
{
    int first = 0;
    for (const GroupInfo& gi : Groups) {
        if (gi.group == g) return first;
        first += gi.size;
    }
    return -1;
}

bool fmGroupTunedRange(FmGroup g) { return g != FmGroup::Poweron && g != FmGroup::Vfo; }

// The index must be 0 to 61; it is not checked. The result refers into d, so writing through it
// changes the image, and it is valid only as long as d is.
FmSlot& fmSlot(EememIniData_type& d, int index)
{
    const FmSlotInfo& s = fmSlots()[size_t(index)];
    const size_t k = size_t(s.number - 1);
    switch (s.group) {
    case FmGroup::Bandlast: return d.bandlast[k];
    case FmGroup::Bandssb: return d.bandssb[k];
    case FmGroup::Bandcw: return d.bandcw[k];
    case FmGroup::Mem67: return d.mem67[k];
    case FmGroup::Mem68: return d.mem68[k];
    case FmGroup::Mem69: return d.mem69[k];
    case FmGroup::Mem60: return d.mem60[k];
    case FmGroup::Poweron: return d.poweron;
    case FmGroup::Vfo: return d.vfo[k];
    }
    return d.poweron;
}

const FmSlot& fmSlot(const EememIniData_type& d, int index)
{
    // Casting const away is harmless here: the other overload only selects a field and writes
    // nothing, and the result is const again.
    return fmSlot(const_cast<EememIniData_type&>(d), index);
}

int findFmSlot(std::string_view id)
{
    const auto& t = fmSlots();
    for (size_t i = 0; i < t.size(); ++i)
        if (equalNoCase(t[i].id, id)) return int(i);
    return -1;
}

int findFmSlot(std::string_view groupKey, std::string_view number)
{
    for (const GroupInfo& g : Groups) {
        if (!equalNoCase(g.key, groupKey)) continue;
        // The power-on id has no number part, so it cannot be composed like the others below.
        if (g.group == FmGroup::Poweron)
            return number.empty() || number == "1" ? fmGroupFirst(g.group) : -1;
        std::string n(number);
        const bool band = g.group == FmGroup::Bandlast || g.group == FmGroup::Bandssb ||
                          g.group == FmGroup::Bandcw;
        // A band may be named with or without its "m": "20m" or "20".
        if (band && !n.empty() && n.back() != 'm' && n.back() != 'M') n += "m";
        // "bandssb" with "20" becomes "bandssb.20m", index 14. An empty or unknown number makes an
        // id that no slot has, hence -1.
        return findFmSlot(std::string(g.key) + "." + n);
    }
    return -1;
}

// Relies on the four banks standing together in Groups: channel 7 is 30 + 7 - 1 = 36, the first
// slot of bank 68.
int channelSlot(int channel)
{
    if (channel < 1 || channel > ChannelCount) return -1;
    return fmGroupFirst(FmGroup::Mem67) + channel - 1;
}

int slotChannel(int index)
{
    const int first = fmGroupFirst(FmGroup::Mem67);
    return index >= first && index < first + ChannelCount ? index - first + 1 : 0;
}

}  // namespace tarvik

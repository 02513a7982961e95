// The 62 slots of the image as one table: every slot reached once, under a name that
// finds it again, and the channel numbers of the 24 channel memories.
#include <gtest/gtest.h>
#include <set>

#include "core/fm_slots.h"

using namespace tarvik;

// Sets drop duplicates, so their final sizes match FmSlotCount only if no two indices share an
// address, an id or a label.
TEST(FmSlots, EverySlotOfTheImageOnceUnderItsOwnName)
{
    EememIniData_type d;
    std::set<const FmSlot*> seen;
    std::set<std::string> ids, labels;
    for (int i = 0; i < FmSlotCount; ++i) {
        seen.insert(&fmSlot(d, i));
        ids.insert(fmSlots()[size_t(i)].id);
        labels.insert(fmSlots()[size_t(i)].label);
        // The id of row i has to lead back to i, so no id may be shadowed by an earlier row.
        EXPECT_EQ(findFmSlot(fmSlots()[size_t(i)].id), i);
    }
    EXPECT_EQ(seen.size(), size_t(FmSlotCount));
    EXPECT_EQ(ids.size(), size_t(FmSlotCount));
    EXPECT_EQ(labels.size(), size_t(FmSlotCount));

    // The table reaches the fields the file's keys name.
    fmSlot(d, findFmSlot("bandssb.20m")).Freq = 14200000;
    fmSlot(d, findFmSlot("mem60.6")).Freq = 5288500;
    fmSlot(d, findFmSlot("poweron")).Mode = 3;
    // Ids count from 1 and the arrays from 0: vfo.7 lands in vfo[6] as mem60.6 does in mem60[5].
    // The capitals check that the lookup ignores case.
    fmSlot(d, findFmSlot("VFO.7")).Colour = 2;
    fmSlot(d, findFmSlot("bandcw.6m")).IP3 = 1;
    EXPECT_EQ(d.bandssb[4].Freq, 14200000);
    EXPECT_EQ(d.mem60[5].Freq, 5288500);
    EXPECT_EQ(d.poweron.Mode, 3);
    EXPECT_EQ(d.vfo[6].Colour, 2);
    EXPECT_EQ(d.bandcw[9].IP3, 1);
}

TEST(FmSlots, GroupsNumbersAndChannels)
{
    const struct {
        const char *group, *number, *id;
    } cases[] = {
        {"bandssb", "20", "bandssb.20m"}, {"BANDLAST", "160m", "bandlast.160m"}, {"bandcw", "6M", "bandcw.6m"},
        {"mem69", "3", "mem69.3"},        {"poweron", "", "poweron"},            {"poweron", "1", "poweron"},
        {"vfo", "7", "vfo.7"},            {"vfo", "8", nullptr},                 {"mem61", "1", nullptr},
        {"bandssb", "60m", nullptr},      {"mem67", "0", nullptr},               {"poweron", "2", nullptr},
    };
    // A null id marks a pair that must be refused with -1. The group without numbers, poweron,
    // accepts an empty number or 1, but not 2.
    for (const auto& c : cases) {
        const int i = findFmSlot(c.group, c.number);
        if (!c.id) EXPECT_EQ(i, -1) << c.group << " " << c.number;
        else EXPECT_EQ(i, findFmSlot(c.id)) << c.group << " " << c.number;
    }

    // Channels run through the groups six at a time: 1 is mem67.1, 7 opens mem68, and 24 is the
    // last of mem60.
    EXPECT_EQ(fmSlots()[size_t(channelSlot(1))].id, "mem67.1");
    EXPECT_EQ(fmSlots()[size_t(channelSlot(7))].id, "mem68.1");
    EXPECT_EQ(fmSlots()[size_t(channelSlot(24))].id, "mem60.6");
    EXPECT_EQ(channelSlot(0), -1);
    EXPECT_EQ(channelSlot(25), -1);
    for (int c = 1; c <= ChannelCount; ++c) EXPECT_EQ(slotChannel(channelSlot(c)), c);
    // A slot that is no channel memory answers 0, which lies outside 1 to 24.
    EXPECT_EQ(slotChannel(findFmSlot("vfo.1")), 0);
}

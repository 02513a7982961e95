#pragma once
// What the I2C devices window shows and stores, without widgets: the eight task rows
// behind its grid (a plain array, one row per task), the display texts of its lists,
// the group column's rules and what "Accept" puts into the image.
#include <array>
#include <cstdint>
#include <string>

#include "core/eemem_ini.h"

namespace tarvik {

// Operation display texts, index as PcaOperationNames (blanks are part of the texts).
extern const std::array<const char*, PcaOperationCount> PcaOperationTexts;
// The task grid's address texts, pins A2 A1 A0.
extern const std::array<const char*, 8> TaskAddressTexts;
extern const std::array<const char*, 3> BpfTypeTexts;
// The BPF and roofer address lists (the first item has two trailing blanks).
extern const std::array<const char*, 8> PortAddressTexts;
extern const std::array<const char*, 4> SquarerAddressTexts;
extern const std::array<const char*, 5> MixerAddressTexts;

// One row of the task table.
struct I2cTaskRow {
    int ID = 0;           // task number 1 to 8
    std::string OP;       // the operation's display text
    int GROUP = 0;
    std::string ADDR;     // address display text
    uint16_t Data = 0;    // BIT15 to BIT00
    std::string LABEL;
    bool bit(int n) const { return (Data >> n) & 1; }
    void setBit(int n, bool on);
};

using I2cTaskTable = std::array<I2cTaskRow, 8>;

I2cTaskTable taskRowsFromImage(const EememIniData_type& d);
// "Accept" for the tasks: from the row whose ID is n, task n's label, group, operation
// (its index among texts 1 to 14, compared exactly, else 0), address (else 0) and data
// word. The group is stored as the grid shows it (0 to 4).
void applyTaskRows(const I2cTaskTable& rows, EememIniData_type& d);

// A typed group: above 4 it is 4; below 0 (it is an unsigned byte) 0.
int clampGroup(int group);
// What the group column shows: "X" for an operation that uses no group (only the set
// bits and group step operations do), otherwise the number; silver for "X" and 0.
struct GroupCell {
    std::string text;
    bool silver;
};
GroupCell groupCell(const I2cTaskRow& row);
bool operationUsesGroup(int operation);

// The list index shown for a stored value: 0 for a small negative value (-8..-1 for
// the BPF and roofer lists, -4..-1 for the squarer and mixer lists: count = 8 or 4),
// -1 (no selection) for anything else outside the list.
int listIndexFor(int32_t stored, int items, int negativeToZero);

}  // namespace tarvik

/*
 * Converts the eight PCA9555 tasks between the stored image, which holds numbers, and the grid's
 * rows, which hold display texts. taskRowsFromImage turns each number into its text, and
 * applyTaskRows finds the number again by comparing texts. The arrays are therefore both what the
 * user sees and the key for storing: their order is the stored value, and their blanks count in
 * the comparison.
 */
#include "config/i2c_tasks.h"

namespace tarvik {

const std::array<const char*, PcaOperationCount> PcaOperationTexts = {
    "  inactive",
    "Set bit(s) specified in data word",
    "Clear bit(s) specified in data word",
    "Toggle bit(s) specified in data word",
    "Load data word ",
    "Load upper byte",
    "Load lower byte  ",
    "Group dataword step ",
    "Group upper byte step",
    "Group lower byte step",
    "Load data word at system start",
    "Set bit(s) (Tx only:  clear on Rx)",
    "Set bit(s) (Rx only:  clear on Tx)",
    "Toggle bit(s)  (Tx only:  clear on Rx)",
    "Toggle bit(s)  (Rx only:  clear on Tx)",
};

const std::array<const char*, 8> TaskAddressTexts = {" 0 0 0", " 0 0 1", " 0 1 0", " 0 1 1",
                                                     " 1 0 0", " 1 0 1", " 1 1 0", " 1 1 1"};
const std::array<const char*, 3> BpfTypeTexts = {"  inactive", "Brenvale sequential", "Dravel"};
const std::array<const char*, 8> PortAddressTexts = {" 0 0 0  ", " 0 0 1", " 0 1 0", " 0 1 1",
                                                     " 1 0 0",   " 1 0 1", " 1 1 0", " 1 1 1"};
const std::array<const char*, 4> SquarerAddressTexts = {" 0  0", " 0  1", " 1  0", " 1  1"};
const std::array<const char*, 5> MixerAddressTexts = {" 0 0", " 0 1", " 1 0", " 1 1", " "};

void I2cTaskRow::setBit(int n, bool on)
{
    // For n = 3 the mask is 0x0008, and clearing it in 0x000F leaves 0x0007. n must be 0 to 15 to
    // stay within the word.
    const uint16_t mask = static_cast<uint16_t>(1u << n);
    Data = static_cast<uint16_t>(on ? Data | mask : Data & ~mask);
}

I2cTaskTable taskRowsFromImage(const EememIniData_type& d)
{
    I2cTaskTable rows;
    for (int n = 0; n < 8; ++n) {
        const IniPCAtask_type& t = d.PCA9555tasks[size_t(n)];
        I2cTaskRow& r = rows[size_t(n)];
        r.ID = n + 1;
        r.LABEL = t.Label;
        // An operation byte beyond the list (one read from the controller) shows none.
        r.OP = t.Operation < PcaOperationCount ? PcaOperationTexts[t.Operation] : "";
        // Clamped on the way in as well, so a stored 9 enters the row as 4.
        r.GROUP = clampGroup(t.Group);
        r.ADDR = TaskAddressTexts[t.Address <= 7 ? t.Address : 0];
        r.Data = t.Dataword;
    }
    return rows;
}

void applyTaskRows(const I2cTaskTable& rows, EememIniData_type& d)
{
    for (const I2cTaskRow& r : rows) {
        // Also keeps the index below within 0 to 7.
        if (r.ID < 1 || r.ID > 8) continue;
        IniPCAtask_type& t = d.PCA9555tasks[size_t(r.ID - 1)];
        t.Label = r.LABEL;
        t.Group = static_cast<uint8_t>(clampGroup(r.GROUP));
        t.Operation = 0;
        for (int i = 1; i < PcaOperationCount; ++i)
            if (r.OP == PcaOperationTexts[size_t(i)]) t.Operation = static_cast<uint8_t>(i);
        t.Address = 0;
        for (int i = 0; i < 8; ++i)
            if (r.ADDR == TaskAddressTexts[size_t(i)]) t.Address = static_cast<uint8_t>(i);
        t.Dataword = r.Data;
    }
}

int clampGroup(int group) { return group > 4 ? 4 : group < 0 ? 0 : group; }

bool operationUsesGroup(int op)
{
    return op == 1 || op == 7 || op == 8 || op == 9 || op == 11 || op == 12;
}

GroupCell groupCell(const I2cTaskRow& row)
{
    int op = -1;
    for (int i = 0; i < PcaOperationCount; ++i)
        if (row.OP == PcaOperationTexts[size_t(i)]) op = i;
    // A text outside the list leaves op at -1, which uses no group and so shows "X".
    if (!operationUsesGroup(op)) return {"X", true};
    const int g = clampGroup(row.GROUP);
    return {std::to_string(g), g == 0};
}

// With 8 items and negativeToZero 8, -3 gives 0, 5 gives 5, and both 8 and -9 give -1. With
// negativeToZero 0 no negative value is turned into 0.
int listIndexFor(int32_t stored, int items, int negativeToZero)
{
    if (stored < 0 && stored >= -negativeToZero) return 0;
    return stored >= 0 && stored < items ? stored : -1;
}

}  // namespace tarvik

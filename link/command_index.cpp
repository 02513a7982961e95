/*
 * Holds the command protocol as data: each command string is paired with the direction of its
 * block, the fixed byte counts, the pause in milliseconds and the windows that use it. The table
 * is built once, on first use, and handed out by reference, so callers read the same rows. The
 * lookup walks that table from the top, which means a new row is found without being registered
 * anywhere else.
 */
#include "link/command_index.h"

namespace tarvik {

// Rows fill CommandInfo by position, so the column order must follow the struct: $$$CFG_R reads 96
// bytes after a 200 ms pause and writes none. The EEMEM save and load rows mirror each other in
// size, 80 bytes in for $$$S_STK_L and 80 out for $$$L_STK_L, so a changed block size has to
// change in both. Text rows hold zeros because their replies vary in length.
const std::vector<CommandInfo>& commandIndex()
{
    using K = BlockKind;
    // command, kind, in, out, pause, owner
    static const std::vector<CommandInfo> table = {
        {"$$$CFG_Z", K::In, 9, 0, 50, "status poll: firmware version"},
        {"$$$CFG_R", K::In, 96, 0, 200, "hardware and RTC windows"},
        {"$$$CFG_W", K::Out, 0, 96, 0, "hardware window"},
        {"$$$CFG_P", K::In, 1, 0, 200, "display adapter address"},
        {"$$$CFG_Q", K::Out, 0, 1, 0, "display adapter address"},
        {"$$$CFG_M", K::In, 16, 0, 100, "user signature row"},
        {"$$$CFG_N", K::Out, 0, 3, 0, "user signature row"},
        {"$$$CFG_D", K::Out, 0, 4, 0, "DDS clock"},
        {"$$$CFG_U", K::Out, 0, 4, 0, "IF offsets"},
        {"$$$CFG_L", K::Out, 0, 4, 0, "IF offsets"},
        {"$$$CFG_C", K::Out, 0, 5, 0, "CW offset"},
        {"$$$CFG_F", K::Transfer, 2, 4, 1, "display flash"},
        {"$$$CFG_S", K::In, 124, 0, 50, "EEMEM save"},
        {"$$$CFG_T", K::In, 5, 0, 50, "EEMEM save"},
        {"$$$S_STK_L", K::In, 80, 0, 300, "EEMEM save"},
        {"$$$S_STK_S", K::In, 80, 0, 300, "EEMEM save"},
        {"$$$S_STK_C", K::In, 80, 0, 300, "EEMEM save"},
        {"$$$S_STK_7", K::In, 48, 0, 300, "EEMEM save"},
        {"$$$S_STK_8", K::In, 48, 0, 300, "EEMEM save"},
        {"$$$S_STK_9", K::In, 48, 0, 300, "EEMEM save"},
        {"$$$S_STK_0", K::In, 48, 0, 300, "EEMEM save"},
        {"$$$S_STK_V", K::In, 64, 0, 300, "EEMEM save"},
        {"$$$S_I2C_D", K::In, 40, 0, 300, "EEMEM save"},
        {"$$$S_I2C_L", K::In, 96, 0, 300, "EEMEM save"},
        {"$$$S_I2C_I", K::In, 24, 0, 300, "EEMEM save"},
        {"$$$CFG_I", K::Out, 0, 124, 0, "EEMEM load"},
        {"$$$CFG_J", K::Out, 0, 5, 0, "EEMEM load"},
        {"$$$L_STK_L", K::Out, 0, 80, 0, "EEMEM load"},
        {"$$$L_STK_S", K::Out, 0, 80, 0, "EEMEM load"},
        {"$$$L_STK_C", K::Out, 0, 80, 0, "EEMEM load"},
        {"$$$L_STK_7", K::Out, 0, 48, 0, "EEMEM load"},
        {"$$$L_STK_8", K::Out, 0, 48, 0, "EEMEM load"},
        {"$$$L_STK_9", K::Out, 0, 48, 0, "EEMEM load"},
        {"$$$L_STK_0", K::Out, 0, 48, 0, "EEMEM load"},
        {"$$$L_STK_V", K::Out, 0, 64, 0, "EEMEM load"},
        {"$$$L_I2C_D", K::Out, 0, 40, 0, "EEMEM load"},
        {"$$$L_I2C_L", K::Out, 0, 96, 0, "EEMEM load"},
        {"$$$L_I2C_I", K::Out, 0, 24, 0, "EEMEM load"},
        {"$$$L_I2C_M", K::Out, 0, 2, 0, "I2C window: mixer DAC"},
        {"$$$L_I2C_S", K::Out, 0, 2, 0, "I2C window: squarer DAC"},
        {"$$$S_I2C_C", K::In, 4, 0, 200, "I2C window"},
        {"$$$RTC_S", K::Out, 0, 7, 40, "RTC window"},
        {"$$$RTC_R", K::In, 7, 0, 50, "RTC window"},
        {"$$$RTC_X", K::Out, 0, 1, 40, "RTC window"},
        {"$$$RTC_Y", K::In, 1, 0, 50, "RTC window"},
        {"$$$RTC_C", K::Out, 0, 1, 40, "RTC window"},
        {"$$$RTC_D", K::In, 1, 0, 50, "RTC window"},
        {"$$$RTC_E", K::Out, 0, 1, 40, "RTC window"},
        {"$$$RTC_F", K::In, 1, 0, 50, "RTC window"},
        {"$$$RTC_A", K::Out, 0, 1, 40, "RTC window"},
        {"$$$RTC_B", K::In, 1, 0, 50, "RTC window"},
        {"$$$DDS_S", K::In, 28, 0, 50, "DDS window"},
        {"$$$DDS_F", K::Out, 0, 5, 0, "DDS window"},
        {"$$$DDS_B", K::Out, 0, 3, 0, "DDS window"},
        {"$$$SWR_F", K::In, 4, 0, 50, "DSP and DDS windows"},
        {"$$$SWR_S", K::In, 6, 0, 50, "DDS window"},
        {"$$$SWR_A", K::In, 4, 0, 50, "calibration window"},
        {"$$$SWR_C", K::Transfer, 2, 2, 40, "calibration window"},
        {"$$$DSP_A", K::In, 113, 0, 50, "DSP window"},
        {"$$$DSP_G", K::In, 90, 0, 50, "DSP window"},
        // 30 bytes for the DSP panel, 24 for the MOX exchange: the board answers 30.
        {"$$$DSP_T", K::In, 30, 0, 50, "DSP window, MOX"},
        {"$$$DSP_B", K::Out, 0, 3, 0, "DSP window"},
        {"$$$DSP_W", K::None, 0, 0, 0, "DSP window"},
        {"$$$DSP_L", K::Out, 0, 2, 0, "DSP window"},
        {"$$$DSP_Q", K::Out, 0, 2, 0, "DSP window"},
        {"$$$DSP_V", K::Out, 0, 42, 0, "AD603 curve window"},
        {"$$$DSP_C", K::Transfer, 2, 2, 0, "loader: code"},
        {"$$$DSP_P", K::Transfer, 0, 0, 0, "loader: parameters"},
        {"$$$DSP_S", K::InBlocks, 100, 0, 0, "loader: parameter upload"},
        {"$$$DIA_W", K::Out, 0, 11, 0, "port diagnostic"},
        {"$$$DIA_R", K::In, 11, 0, 0, "port diagnostic"},
        {"$$$DBG_V", K::Text, 0, 0, 0, "debug monitor"},
        {"$$$DBG_P", K::Text, 0, 0, 0, "debug monitor"},
        {"$$$CTL_R", K::None, 0, 0, 0, "MOX"},
        {"$$$CTL_T", K::None, 0, 0, 0, "MOX"},
    };
    // The table is a constant static, so the reference, and pointers to its rows, stay valid after
    // the call.
    return table;
}

// Compares the whole string, case included: $$$CFG_Z finds its row, while $$$CFG or $$$cfg_z finds
// none. The returned pointer refers into the shared table and must not be deleted.
const CommandInfo* findCommand(const std::string& command)
{
    // The first match wins, so a second row with the same command would never be reached.
    for (const CommandInfo& c : commandIndex())
        if (command == c.command) return &c;
    // An unknown or empty command gives null, so a caller has to test the result before reading
    // sizes from it.
    return nullptr;
}

}  // namespace tarvik

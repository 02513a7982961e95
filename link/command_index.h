#pragma once
// Every command the program sends, with the fixed block sizes that follow it. The
// simulated board answers from this table, and exchanges take their sizes from it,
// so a block size lives in one place.
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

enum class BlockKind {
    None,      // the command alone
    In,        // the board answers inSize bytes
    Out,       // the PC writes outSize bytes
    Transfer,  // variable-length data from the PC, then a 2-byte checksum word
    InBlocks,  // the board answers repeated blocks of inSize bytes
    Text,      // a text reply of varying length
};

struct CommandInfo {
    const char* command;
    BlockKind kind;
    int inSize;    // bytes the board answers (In, InBlocks)
    int outSize;   // bytes the PC writes (Out)
    int pauseMs;   // pause after the command before the block
    const char* owner;  // window that issues it
};

const std::vector<CommandInfo>& commandIndex();
const CommandInfo* findCommand(const std::string& command);

}  // namespace tarvik

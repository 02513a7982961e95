#pragma once
// The thirteen blocks in which the EEMEM image travels to and from the controller, in
// transfer order, and their packing. Multi-byte values go low byte first; 32-bit fields
// carry the int32 (two's complement), 16-bit fields its low 16 bits read back unsigned,
// single bytes its low 8 bits read back unsigned.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/eemem_ini.h"

namespace tarvik {

struct EememBlockInfo {
    const char* loadCommand;  // PC to controller
    const char* saveCommand;  // controller to PC
    int bytes;
    int savePauseMs;  // between the save command and the read
    const char* content;
};

constexpr int EememBlockCount = 13;
constexpr int EememBufferSize = 124;  // the largest block
// Pause after every loaded block but the last: the controller writes its EEPROM.
constexpr int EememLoadPauseMs = 1000;
const std::array<EememBlockInfo, EememBlockCount>& eememBlocks();
// Bytes of all thirteen blocks (785).
int eememTotalBytes();

// Block i (0-based) packed from the image into buf (its first eememBlocks()[i].bytes).
// Bytes the image has no data for (slot 2 of the band blocks, a label's tail after its
// NUL, the spare bytes of the last block) are zero. Fails only for the last block, when
// LocalTimeOffset is not a number of hours that fits the offset byte.
bool packEememBlock(int i, const EememIniData_type& d, uint8_t* buf);
// Block i read back from the controller into the image.
void unpackEememBlock(int i, const uint8_t* buf, EememIniData_type& d);

// LocalTimeOffset as the signed half-hour byte of the last block: hours times two,
// truncated toward zero (5.5 gives 11, -3.5 gives -7, 0.7 gives 1). False for a text
// that is not a decimal number or whose half hours do not fit the byte.
bool localTimeOffsetHalfHours(const std::string& text, int8_t& halfHours);
// The byte back as text: the half hours over two, shortest decimal (11 "5.5", -2 "-1").
std::string localTimeOffsetText(int8_t halfHours);

// All thirteen load blocks back to back, as a Load sends them; empty when the time
// offset cannot be converted.
std::vector<uint8_t> eememLoadImage(const EememIniData_type& d);

}  // namespace tarvik

/*
 * Holds the hardware block as a plain byte array, answers it on the read command and replaces it
 * whole on the write command. It starts as freshBlock() and is saved as base64, so a loaded state
 * takes the place of the defaults.
 */
#include "sim/sim_hardware.h"

#include <QByteArray>
#include <QJsonObject>
#include <algorithm>
#include <cstring>

namespace tarvik {

namespace {
// Copies the closing zero as well. There is no length check, so a text must end before the next
// field: "N0CALL" at 8 takes bytes 8..14, and the next text starts at 19.
void putText(SimHardware::Block& b, size_t offset, const char* text)
{
    std::memcpy(b.data() + offset, text, std::strlen(text) + 1);
}
}  // namespace

SimHardware::Block SimHardware::freshBlock()
{
    Block b{};
    b[0] = 2;     // S1D13700 320x240, 8080 bus
    b[1] = 1;     // 18-button keypad
    b[3] = 1;     // no touch panel, 8 button labels
    b[4] = 0;     // no clock multiplier ...
    b[5] = 0xFF;  // ... and its check byte
    b[79] = 4;    // 6 x 6 key matrix
    b[80] = 3;    // DS3231
    putText(b, 8, "N0CALL");
    putText(b, 19, "Quelta controller");
    putText(b, 48, "Brenvale HF transceiver");
    // Bytes 81..95 read as erased, while unset bytes below them stay 0 from the initialiser.
    std::fill(b.begin() + 81, b.end(), 0xFF);
    return b;
}

SimHardware::SimHardware() : block(freshBlock()) {}

void SimHardware::install(SimBoard& board)
{
    board.setHandler("$$$CFG_R", {[this](SimBoard& b) {
                                      b.answer(Bytes(block.begin(), block.end()));
                                      return 0;
                                  },
                                  {}});
    // Asks for exactly Size bytes, which is what the copy into the fixed array relies on.
    board.setHandler("$$$CFG_W", {[](SimBoard&) { return int(Size); },
                                  [this](SimBoard& b, const Bytes& d) {
                                      std::copy(d.begin(), d.end(), block.begin());
                                      b.written["$$$CFG_W"] = d;
                                      ++writes;
                                      return 0;
                                  }});
}

void SimHardware::save(QJsonObject& out) const
{
    out["block"] = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(Size)).toBase64());
}

void SimHardware::load(const QJsonObject& in)
{
    const QByteArray b = QByteArray::fromBase64(in["block"].toString().toLatin1());
    // A block of another size is ignored and the current one stays.
    if (size_t(b.size()) == Size) std::copy(b.begin(), b.end(), block.begin());
}

}  // namespace tarvik

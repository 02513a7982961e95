/*
 * Answers the display commands from a small model of the adapter: its address, its signature row
 * and the last flash transfer. A handler's first callback returns how many data bytes the command
 * expects, and the second receives them and returns how many should follow, 0 ending the exchange.
 * The flash command uses this to ask for a four-byte count and then for chunk after chunk, with
 * counting_, remaining_ and chunkNo_ holding its place between calls.
 */
#include "sim/sim_display.h"

#include <QByteArray>
#include <QJsonObject>
#include <algorithm>

namespace tarvik {

SimDisplay::SimDisplay()
{
    // An adapter as it leaves the bench: its address in byte 0, the rest erased.
    sigRow.fill(0xFF);
    sigRow[0] = FreshAddress;
}

void SimDisplay::install(SimBoard& board)
{
    board.setHandler("$$$CFG_P", {[this](SimBoard& b) {
                                      b.answer({address});
                                      return 0;
                                  },
                                  {}});
    board.setHandler("$$$CFG_Q", {[](SimBoard&) { return 1; },
                                  [this](SimBoard&, const Bytes& d) {
                                      // Kept by the controller and passed on to the adapter.
                                      address = d[0];
                                      // Both copies must change together, as the two read commands
                                      // report them separately.
                                      sigRow[0] = d[0];
                                      return 0;
                                  }});
    board.setHandler("$$$CFG_M", {[this](SimBoard& b) {
                                      b.answer(Bytes(sigRow.begin(), sigRow.end()));
                                      return 0;
                                  },
                                  {}});
    board.setHandler("$$$CFG_N", {[](SimBoard&) { return 3; },
                                  [this](SimBoard&, const Bytes& d) {
                                      // Byte 0 belongs to the address command.
                                      const int index = d[0] | (d[1] << 8);
                                      if (index >= 1 && index < int(sigRow.size())) {
                                          sigRow[size_t(index)] = d[2];
                                          ++sigRowWrites;
                                      }
                                      return 0;
                                  }});

    SimBoard::Handler flash;
    flash.onCommand = [this](SimBoard&) {
        // Set on each new command, so the next data is read as a count even if an earlier transfer
        // stopped halfway.
        counting_ = true;
        return 4;
    };
    flash.onData = [this](SimBoard& b, const Bytes& d) {
        auto finish = [this, &b] {
            uint32_t sum = 0;
            for (uint8_t c : flashReceived) sum += c;
            // The sum of the bytes plus their number, cut to 16 bits: 01 02 03 gives 6 + 3 = 9,
            // answered high byte first as 00 09.
            flashChecksum = uint16_t((sum + flashReceived.size()) & 0xFFFF);
            flashBytes = uint32_t(flashReceived.size());
            ++flashTransfers;
            // The fault applies to one transfer only.
            dropChunk = 0;
            b.answer({uint8_t(flashChecksum >> 8), uint8_t(flashChecksum & 0xFF)});
            return 0;
        };
        if (counting_) {
            counting_ = false;
            flashAnnounced = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 |
                             uint32_t(d[3]) << 24;
            flashReceived.clear();
            chunkNo_ = 0;
            // More than the display can hold is not started.
            if (flashAnnounced > MaxFlashBytes) return 0;
            remaining_ = flashAnnounced;
            if (remaining_ == 0) return finish();
            // A count of 300 is fetched as 128, 128 and 44 bytes.
            return int(std::min(remaining_, ChunkBytes));
        }
        ++chunkNo_;
        if (chunkNo_ != dropChunk) flashReceived.insert(flashReceived.end(), d.begin(), d.end());
        // A dropped chunk is subtracted too, so the transfer keeps its length and only the
        // checksum shows the loss.
        remaining_ -= uint32_t(d.size());
        if (remaining_ > 0) return int(std::min(remaining_, ChunkBytes));
        return finish();
    };
    board.setHandler("$$$CFG_F", flash);
}

void SimDisplay::save(QJsonObject& out) const
{
    out["address"] = address;
    out["sigRow"] = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(sigRow.data()), qsizetype(sigRow.size())).toHex());
    out["flashBytes"] = double(flashBytes);
    out["flashChecksum"] = flashChecksum;
}

void SimDisplay::load(const QJsonObject& in)
{
    address = uint8_t(in["address"].toInt(address));
    const QByteArray row = QByteArray::fromHex(in["sigRow"].toString().toLatin1());
    // Copied only when the text decodes to exactly 16 bytes; a missing or damaged row keeps the
    // present one.
    if (size_t(row.size()) == sigRow.size()) std::copy(row.begin(), row.end(), sigRow.begin());
    flashBytes = uint32_t(in["flashBytes"].toDouble(flashBytes));
    flashChecksum = uint16_t(in["flashChecksum"].toInt(flashChecksum));
}

}  // namespace tarvik

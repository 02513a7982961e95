/*
 * Models the memory chip as one 64 KiB array that the DSP commands write into and read back from.
 * A code transfer takes two data phases, length then image, with expectedCode_ telling them apart,
 * and ends with a checksum answer. A parameter transfer is a single fixed-size phase that also
 * sets the stored flag. Presets and upload blocks are computed from the array when asked for, so
 * they follow the latest transfer.
 */
#include "sim/sim_eeprom.h"

#include <QByteArray>
#include <QJsonObject>
#include <algorithm>

namespace tarvik {

namespace {
// Sections of the parameter image: 13 "#" + CR + 90 values each.
constexpr int SectionSize = 104;
// The values start after the 13 marks and the CR, which gives 14 + 90 = 104 bytes per section.
constexpr int SectionMark = 14;
// Section (1-based) holding the presets of colour c, mode m.
int sectionOf(int colour, int mode) { return mode == 1 ? colour : 5 + colour; }
}  // namespace

// Filled as erased memory: the code length then reads 0xFFFF, which codeImage() takes as no image,
// and the parameter flag is not 1.
SimEeprom::SimEeprom() { mem_.fill(0xFF); }

void SimEeprom::install(SimBoard& board)
{
    // "$$$DSP_C": a two-byte length (high first), the image, then the checksum word.
    SimBoard::Handler code;
    code.onCommand = [this](SimBoard&) {
        expectedCode_ = 0;
        return 2;
    };
    code.onData = [this](SimBoard& b, const Bytes& d) {
        // A size of 2 alone would not do, since an image may itself be two bytes long;
        // expectedCode_ is 0 only while the length is awaited.
        if (expectedCode_ == 0 && d.size() == 2) {
            expectedCode_ = static_cast<uint16_t>(d[0] << 8 | d[1]);
            mem_[CodeBase] = d[0];
            mem_[CodeBase + 1] = d[1];
            // Returning the length asks for that many more bytes, which brings a second call here.
            // A length of 0 falls through and is answered at once as an empty image.
            if (expectedCode_ > 0) return int(expectedCode_);
        }
        Bytes stored = expectedCode_ > 0 ? d : Bytes{};
        if (corruptNextCode && !stored.empty()) {
            // XOR with a nonzero value is sure to change the byte. The flag is then cleared, so
            // only one transfer is affected.
            stored[stored.size() / 2] ^= 0x5A;
            corruptNextCode = false;
        }
        // The 4 bytes taken off are the length and checksum words, so the image and its checksum
        // end before the parameter image.
        const size_t n = std::min(stored.size(), ParamBase - CodeBase - 4);
        std::copy(stored.begin(), stored.begin() + long(n), mem_.begin() + CodeBase + 2);
        // Taken over the stored bytes, not the received ones, so the answer reveals a changed
        // byte.
        const uint16_t cs = transferChecksum(stored.data(), n);
        mem_[CodeBase + 2 + n] = static_cast<uint8_t>(cs >> 8);
        mem_[CodeBase + 3 + n] = static_cast<uint8_t>(cs & 0xFF);
        ++codeTransfers;
        expectedCode_ = 0;
        b.answer({static_cast<uint8_t>(cs >> 8), static_cast<uint8_t>(cs & 0xFF)});
        return 0;
    };
    board.setHandler("$$$DSP_C", code);

    // "$$$DSP_P": the parameter image, fixed size, no length and no answer.
    SimBoard::Handler params;
    params.onCommand = [](SimBoard&) { return int(ParamImageBytes); };
    params.onData = [this](SimBoard&, const Bytes& d) {
        std::copy(d.begin(), d.end(), mem_.begin() + ParamBase);
        mem_[ParamStoredFlag] = 1;
        ++paramTransfers;
        return 0;
    };
    board.setHandler("$$$DSP_P", params);

    SimBoard::Handler upload;
    upload.onCommand = [this](SimBoard& b) {
        b.answer(uploadBlocks());
        return 0;
    };
    board.setHandler("$$$DSP_S", upload);
}

Bytes SimEeprom::codeImage() const
{
    const size_t n = size_t(mem_[CodeBase]) << 8 | mem_[CodeBase + 1];
    if (n == 0xFFFF || n > ParamBase - CodeBase - 4) return {};
    return Bytes(mem_.begin() + CodeBase + 2, mem_.begin() + CodeBase + 2 + long(n));
}

uint16_t SimEeprom::codeChecksum() const
{
    const size_t n = codeImage().size();
    // The checksum sits right behind the image. With no image, n is 0 and this reads the two bytes
    // after the length word.
    return static_cast<uint16_t>(mem_[CodeBase + 2 + n] << 8 | mem_[CodeBase + 3 + n]);
}

Bytes SimEeprom::paramImage() const
{
    return Bytes(mem_.begin() + ParamBase, mem_.begin() + ParamBase + ParamImageBytes);
}

uint8_t SimEeprom::storedPreset(int n, int colour, int mode) const
{
    if (!hasParams() || n < 10 || n > 99 || colour < 1 || colour > 3 || mode < 1 || mode > 2)
        return 255;
    // Mode 1 uses sections 1..3 and mode 2 sections 6..8. Colour 2 in mode 2 is section 7, so
    // parameter 10 lies at 6 * 104 + 14 = 638 in the image.
    const int s = sectionOf(colour, mode);
    return mem_[ParamBase + size_t((s - 1) * SectionSize + SectionMark + (n - 10))];
}

Bytes SimEeprom::uploadBlocks() const
{
    Bytes out;
    int block = 0;
    // The block order is mode 1 with colours 1..3, then mode 2 likewise, so block 5 is colour 2 in
    // mode 2. A block has 10 marks and 90 values, all 255 when no image is stored.
    for (int mode = 1; mode <= 2; ++mode)
        for (int colour = 1; colour <= 3; ++colour) {
            ++block;
            Bytes b(10, '#');
            if (block == badUploadBlock) b[9] = '*';
            for (int n = 10; n <= 99; ++n) b.push_back(storedPreset(n, colour, mode));
            out.insert(out.end(), b.begin(), b.end());
        }
    return out;
}

void SimEeprom::save(QJsonObject& out) const
{
    out["memory"] = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(mem_.data()), qsizetype(mem_.size())).toBase64());
}

void SimEeprom::load(const QJsonObject& in)
{
    const QByteArray b = QByteArray::fromBase64(in["memory"].toString().toLatin1());
    // Text of any other decoded size, or a missing key, leaves the memory untouched.
    if (size_t(b.size()) == Size) std::copy(b.begin(), b.end(), mem_.begin());
}

SimEeprom& ensureSimEeprom(SimBoard& board)
{
    if (auto* m = board.model<SimEeprom>()) return *m;
    auto m = std::make_shared<SimEeprom>();
    // Taken before the move, after which m no longer points to the model.
    SimEeprom& ref = *m;
    board.addModel(std::move(m));
    return ref;
}

}  // namespace tarvik

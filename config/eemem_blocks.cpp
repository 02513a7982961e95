/*
 * Converts the EEMEM image between its in-memory struct and the thirteen byte blocks exchanged
 * with the controller. A block's index picks both its row in the eememBlocks table and its case in
 * packEememBlock and unpackEememBlock, so table order and switch cases must change together. Both
 * directions use the same offset constants and the same slotRows walk, which keeps them mirror
 * images. The time offset is held as text in the image and must be parsed to a number, and it is
 * the one value that can make packing fail.
 */
#include "config/eemem_blocks.h"

#include <algorithm>
#include <cstring>

#include "common/decimal.h"

namespace tarvik {

const std::array<EememBlockInfo, EememBlockCount>& eememBlocks()
{
    // The byte counts must agree with the offsets used below: a band block is ten slots of 8 bytes
    // (80), a mem block six (48), and the poweron and vfo block eight (64).
    static const std::array<EememBlockInfo, EememBlockCount> blocks = {{
        {"$$$CFG_I", "$$$CFG_S", 124, 50, "general block"},
        {"$$$CFG_J", "$$$CFG_T", 5, 50, "CW offset"},
        {"$$$L_STK_L", "$$$S_STK_L", 80, 300, "bandlast"},
        {"$$$L_STK_S", "$$$S_STK_S", 80, 300, "bandssb"},
        {"$$$L_STK_C", "$$$S_STK_C", 80, 300, "bandcw"},
        {"$$$L_STK_7", "$$$S_STK_7", 48, 300, "mem67"},
        {"$$$L_STK_8", "$$$S_STK_8", 48, 300, "mem68"},
        {"$$$L_STK_9", "$$$S_STK_9", 48, 300, "mem69"},
        {"$$$L_STK_0", "$$$S_STK_0", 48, 300, "mem60"},
        {"$$$L_STK_V", "$$$S_STK_V", 64, 300, "poweron and vfo"},
        {"$$$L_I2C_D", "$$$S_I2C_D", 40, 300, "PCA9555 task data"},
        {"$$$L_I2C_L", "$$$S_I2C_L", 96, 300, "PCA9555 task labels"},
        {"$$$L_I2C_I", "$$$S_I2C_I", 24, 300, "I2C devices and local time offset"},
    }};
    return blocks;
}

int eememTotalBytes()
{
    int n = 0;
    for (const EememBlockInfo& b : eememBlocks()) n += b.bytes;
    return n;
}

namespace {

using Image = EememIniData_type;

// Writes the low width bytes of v, lowest first; the cast to unsigned gives negative values their
// two's complement bytes. 14200000 in four bytes becomes C0 AC D8 00, and 300 in one byte leaves
// 44. width must not exceed 4, or the shift would reach the 32 bits of u.
void put(uint8_t* p, int width, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < width; ++k) p[k] = static_cast<uint8_t>(u >> (8 * k));
}

// Counterpart of put. The sign survives in four bytes but not in fewer: -2 stored in two bytes
// comes back as 65534.
int32_t get(const uint8_t* p, int width)
{
    uint32_t u = 0;
    for (int k = 0; k < width; ++k) u |= uint32_t(p[k]) << (8 * k);
    return static_cast<int32_t>(u);  // 1 and 2 bytes come back unsigned
}

// One row of a layout table. The member pointer names the image field without tying it to an
// object, so the same row serves reading and writing.
struct Field {
    int offset;
    int width;
    int32_t Image::*member;
};

// Block 1, general block (124 bytes); the button and touch-pad tables follow below.
//   0 ddsclock (4)  4 lsboffset (4)  8 usboffset (4)  12..19 encoder1..8  20 potA  21 potB
//   22..47 rxbuttonassign A..Z  48..73 txbuttonassign A..Z
//   74..83 CWmode44 .. MenuTimeout (1 each)  84 MoxTimeout (2)  86..92 TouchCal L R T B (2)
//   94..108 rxtouchpadassign 1..15  109..123 txtouchpadassign 1..15
constexpr Field GeneralFields[] = {
    {0, 4, &Image::ddsclock},        {4, 4, &Image::lsboffset},
    {8, 4, &Image::usboffset},       {12, 1, &Image::encoder1},
    {13, 1, &Image::encoder2},       {14, 1, &Image::encoder3},
    {15, 1, &Image::encoder4},       {16, 1, &Image::encoder5},
    {17, 1, &Image::encoder6},       {18, 1, &Image::encoder7},
    {19, 1, &Image::encoder8},       {20, 1, &Image::potA},
    {21, 1, &Image::potB},           {74, 1, &Image::CWmode44},
    {75, 1, &Image::SoftwareFlywheel}, {76, 1, &Image::Autodim},
    {77, 1, &Image::ParamResetMode}, {78, 1, &Image::DisplayBright},
    {79, 1, &Image::DisplayDimmed},  {80, 1, &Image::AutoDimSeconds},
    {81, 1, &Image::DisplayKeyValue}, {82, 1, &Image::DSPDDSKeysDisplay},
    {83, 1, &Image::MenuTimeout},    {84, 2, &Image::MoxTimeout},
    {86, 2, &Image::TouchCalLeft},   {88, 2, &Image::TouchCalRight},
    {90, 2, &Image::TouchCalTop},    {92, 2, &Image::TouchCalBottom},
};
// These four arrays fill the gaps GeneralFields leaves: 22 + 26 = 48, 48 + 26 = 74, 94 + 15 = 109
// and 109 + 15 = 124, the size of the block.
constexpr int RxButtonsAt = 22, TxButtonsAt = 48, RxPadsAt = 94, TxPadsAt = 109;

// Block 2, CW offset (5 bytes).
constexpr Field CwFields[] = {{0, 4, &Image::cwoffset}, {4, 1, &Image::cwoffsetenable}};

// Block 13, I2C devices (24 bytes); 12..22 spare (zero), 23 the local time offset.
constexpr Field I2cFields[] = {
    {0, 1, &Image::PCA9555BpfType}, {1, 1, &Image::PCA9555BpfAddress},
    {2, 1, &Image::RooferAddress},  {3, 1, &Image::SquarerAddress},
    {4, 1, &Image::MixerAddress},   {5, 1, &Image::MixerEnable},
    {6, 1, &Image::RooferSwitchEnable}, {7, 2, &Image::MixerDAC},
    {9, 2, &Image::SquarerDAC},     {11, 1, &Image::EnablePCA9555},
};
// Kept out of I2cFields because LocalTimeOffset is a string in the image, and Field can point to
// int32 members alone.
constexpr int TimeOffsetAt = 23;

// Taking the table as an array reference lets N follow its length, so a new row needs no count
// changed elsewhere.
template <size_t N>
void packFields(const Field (&fields)[N], const Image& d, uint8_t* buf)
{
    for (const Field& f : fields) put(buf + f.offset, f.width, d.*f.member);
}
template <size_t N>
void unpackFields(const Field (&fields)[N], const uint8_t* buf, Image& d)
{
    for (const Field& f : fields) d.*f.member = get(buf + f.offset, f.width);
}

// An F+M slot row: 0 Freq (4), 4 Mode, 5 Filter, 6 IP3, 7 Colour; slot k at 8k.
constexpr int SlotBytes = 8;
// Mode, Filter, IP3 and Colour are cut to their low byte here; Freq keeps its 32 bits.
void packSlot(const FmSlot& s, uint8_t* p)
{
    put(p, 4, s.Freq);
    put(p + 4, 1, s.Mode);
    put(p + 5, 1, s.Filter);
    put(p + 6, 1, s.IP3);
    put(p + 7, 1, s.Colour);
}
void unpackSlot(const uint8_t* p, FmSlot& s)
{
    s.Freq = get(p, 4);
    s.Mode = p[4];
    s.Filter = p[5];
    s.IP3 = p[6];
    s.Colour = p[7];
}

// Band blocks: ten slots 160, 80, (one the image does not carry), 40, 30, 20, 17, 15,
// 12, 10 m; -1 marks the slot without an image slot. The 6 m slot travels nowhere.
constexpr int BandSlotOfRow[10] = {0, 1, -1, 2, 3, 4, 5, 6, 7, 8};

// A template so that a const image yields a const band and a mutable image a mutable one; i must
// be 2, 3 or 4.
template <class Img>
auto& bandOf(int i, Img& d)
{
    return i == 2 ? d.bandlast : i == 3 ? d.bandssb : d.bandcw;
}
template <class Img>
auto& bankOf(int i, Img& d)
{
    return i == 5 ? d.mem67 : i == 6 ? d.mem68 : i == 7 ? d.mem69 : d.mem60;
}

// Visits (offset in the block, slot of the image) for the slot blocks 3 to 10
// (index 2 to 9).
template <class Img, class Fn>
void slotRows(int i, Img& d, Fn fn)
{
    // Packing and unpacking both come through here, so a slot is written and read at the same
    // offset by construction. In a band block, row 3 at offset 24 maps to image slot 2; row 2 at
    // offset 16 is skipped, which leaves its bytes zero when packing and has them ignored when
    // unpacking.
    if (i >= 2 && i <= 4) {
        auto& band = bandOf(i, d);
        for (int row = 0; row < 10; ++row)
            if (BandSlotOfRow[row] >= 0) fn(row * SlotBytes, band[size_t(BandSlotOfRow[row])]);
    } else if (i >= 5 && i <= 8) {
        auto& bank = bankOf(i, d);
        for (int row = 0; row < 6; ++row) fn(row * SlotBytes, bank[size_t(row)]);
    } else if (i == 9) {
        // poweron takes row 0, so vfo entry k sits at row k + 1: the first at offset 8, the
        // seventh at 56.
        fn(0, d.poweron);
        for (int row = 1; row < 8; ++row) fn(row * SlotBytes, d.vfo[size_t(row - 1)]);
    }
}

// Block 11, task data (40 bytes), task n = 0..7: Operation at n, Group at 8 + n,
// Address at 16 + n, Dataword at 24 + 2n (low byte first).
constexpr int TaskOpAt = 0, TaskGroupAt = 8, TaskAddressAt = 16, TaskWordAt = 24;
// Block 12, labels: twelve bytes per task, the first 11 characters and a NUL.
constexpr int LabelField = 12, LabelChars = 11;

}  // namespace

// halfHours is written on success alone; after a false return it holds what the caller put there.
bool localTimeOffsetHalfHours(const std::string& text, int8_t& halfHours)
{
    // A plain decimal number with "." whatever the locale: blanks around it, a sign,
    // digits with at most one point; no exponent, no hexadecimal, no "inf".
    double hours = 0;
    if (!parseDecimal(text, hours, 12)) return false;
    const double half = hours * 2.0;
    // Checked before the cast because converting an out-of-range double to int is undefined. The
    // bounds allow for the truncation: 63.9 hours gives 127.8 and fits as 127, -64.4 gives -128.8
    // and fits as -128, while 64 gives 128 and is refused.
    if (half >= 128.0 || half <= -129.0) return false;
    halfHours = static_cast<int8_t>(static_cast<int>(half));  // truncates toward zero
    return true;
}

// Integer division truncates toward zero, so -7 gives "-3" and the odd remainder adds ".5", making
// "-3.5".
std::string localTimeOffsetText(int8_t halfHours)
{
    const int h = halfHours;
    std::string s = std::to_string(h / 2);
    if (h % 2 != 0) {
        // -1 half hour is "-0.5": the sign is not in h / 2 then.
        if (h < 0 && h / 2 == 0) s = "-0";
        s += ".5";
    }
    return s;
}

// i must be 0 to 12 and buf must hold the bytes the table gives for that block; neither is
// checked.
bool packEememBlock(int i, const EememIniData_type& d, uint8_t* buf)
{
    // Callers reuse one buffer for successive blocks, so without this the bytes a block leaves
    // unset would carry data of the block before it.
    std::memset(buf, 0, size_t(eememBlocks()[size_t(i)].bytes));
    switch (i) {
    case 0:
        packFields(GeneralFields, d, buf);
        for (int c = 0; c < 26; ++c) {
            put(buf + RxButtonsAt + c, 1, d.rxbuttonassign[size_t(c)]);
            put(buf + TxButtonsAt + c, 1, d.txbuttonassign[size_t(c)]);
        }
        for (int p = 0; p < 15; ++p) {
            put(buf + RxPadsAt + p, 1, d.rxtouchpadassign[size_t(p)]);
            put(buf + TxPadsAt + p, 1, d.txtouchpadassign[size_t(p)]);
        }
        return true;
    case 1:
        packFields(CwFields, d, buf);
        return true;
    case 10:
        for (int n = 0; n < 8; ++n) {
            const IniPCAtask_type& t = d.PCA9555tasks[size_t(n)];
            buf[TaskOpAt + n] = t.Operation;
            buf[TaskGroupAt + n] = t.Group;
            buf[TaskAddressAt + n] = t.Address;
            put(buf + TaskWordAt + 2 * n, 2, t.Dataword);
        }
        return true;
    case 11:
        for (int n = 0; n < 8; ++n) {
            const std::string& l = d.PCA9555tasks[size_t(n)].Label;
            // The copy stops at 11 characters, so the twelfth byte stays zero from the memset and
            // ends the label.
            std::memcpy(buf + LabelField * n, l.data(), std::min<size_t>(l.size(), LabelChars));
        }
        return true;
    case 12: {
        int8_t half = 0;
        // Converted before anything is packed, so a failed call leaves the block zeroed.
        if (!localTimeOffsetHalfHours(d.LocalTimeOffset, half)) return false;
        packFields(I2cFields, d, buf);
        buf[TimeOffsetAt] = static_cast<uint8_t>(half);
        return true;
    }
    default:
        slotRows(i, d, [buf](int at, const FmSlot& s) { packSlot(s, buf + at); });
        return true;
    }
}

// Changes just the members the block carries; the rest of d keeps its values, which lets a caller
// unpack over an image read from the file. buf must hold the whole block.
void unpackEememBlock(int i, const uint8_t* buf, EememIniData_type& d)
{
    switch (i) {
    case 0:
        unpackFields(GeneralFields, buf, d);
        for (int c = 0; c < 26; ++c) {
            d.rxbuttonassign[size_t(c)] = buf[RxButtonsAt + c];
            d.txbuttonassign[size_t(c)] = buf[TxButtonsAt + c];
        }
        for (int p = 0; p < 15; ++p) {
            d.rxtouchpadassign[size_t(p)] = buf[RxPadsAt + p];
            d.txtouchpadassign[size_t(p)] = buf[TxPadsAt + p];
        }
        break;
    case 1:
        unpackFields(CwFields, buf, d);
        break;
    case 10:
        for (int n = 0; n < 8; ++n) {
            IniPCAtask_type& t = d.PCA9555tasks[size_t(n)];
            t.Operation = buf[TaskOpAt + n];
            t.Group = buf[TaskGroupAt + n];
            t.Address = buf[TaskAddressAt + n];
            t.Dataword = static_cast<uint16_t>(get(buf + TaskWordAt + 2 * n, 2));
        }
        break;
    case 11:
        for (int n = 0; n < 8; ++n) {
            const char* f = reinterpret_cast<const char*>(buf + LabelField * n);
            // strnlen ends at the NUL or after 11 characters, so a field filled with other bytes
            // cannot run on into the next label.
            d.PCA9555tasks[size_t(n)].Label.assign(f, strnlen(f, LabelChars));
        }
        break;
    case 12:
        unpackFields(I2cFields, buf, d);
        // The cast restores the sign: byte 249 becomes -7 and then "-3.5". The text is rebuilt
        // from half hours, so an offset entered as "0.7" returns as "0.5".
        d.LocalTimeOffset = localTimeOffsetText(static_cast<int8_t>(buf[TimeOffsetAt]));
        break;
    default:
        slotRows(i, d, [buf](int at, FmSlot& s) { unpackSlot(buf + at, s); });
        break;
    }
}

std::vector<uint8_t> eememLoadImage(const EememIniData_type& d)
{
    std::vector<uint8_t> out;
    uint8_t buf[EememBufferSize];
    for (int i = 0; i < EememBlockCount; ++i) {
        // Just the last block can fail, and the twelve already appended are dropped with it, so
        // the caller gets the full image or an empty one.
        if (!packEememBlock(i, d, buf)) return {};
        out.insert(out.end(), buf, buf + eememBlocks()[size_t(i)].bytes);
    }
    return out;
}

}  // namespace tarvik

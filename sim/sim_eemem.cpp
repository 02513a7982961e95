/*
 * Keeps the EEPROM contents as thirteen byte blocks and connects them to the board's commands.
 * install() registers a load and a save handler per block from the Blocks table, then handlers for
 * single fields that write into those same blocks. Because both paths share the one copy, a field
 * written alone shows up in the next block answer and in the typed getters. The blocks start from
 * the factory settings and go to the state file as base64.
 */
#include "sim/sim_eemem.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <cstring>

namespace tarvik {

// The position in this table is the block number used everywhere else: by General, Cw and Devices,
// by factoryBlocks() and by the saved state. Reordering rows would shift all of them. The last
// column is the exact transfer size in bytes.
const std::array<SimEemem::BlockCommands, SimEemem::BlockCount> SimEemem::Blocks = {{
    {"$$$CFG_I", "$$$CFG_S", 124},
    {"$$$CFG_J", "$$$CFG_T", 5},
    {"$$$L_STK_L", "$$$S_STK_L", 80},
    {"$$$L_STK_S", "$$$S_STK_S", 80},
    {"$$$L_STK_C", "$$$S_STK_C", 80},
    {"$$$L_STK_7", "$$$S_STK_7", 48},
    {"$$$L_STK_8", "$$$S_STK_8", 48},
    {"$$$L_STK_9", "$$$S_STK_9", 48},
    {"$$$L_STK_0", "$$$S_STK_0", 48},
    {"$$$L_STK_V", "$$$S_STK_V", 64},
    {"$$$L_I2C_D", "$$$S_I2C_D", 40},
    {"$$$L_I2C_L", "$$$S_I2C_L", 96},
    {"$$$L_I2C_I", "$$$S_I2C_I", 24},
}};

namespace {

// Where the DDS clock window's values and the DACs live in the blocks.
constexpr int General = 0, Cw = 1, Devices = 12;
// ClockAt, LsbAt and UsbAt are offsets into the General block, MixerAt and SquarerAt into Devices.
constexpr int ClockAt = 0, LsbAt = 4, UsbAt = 8, MixerAt = 7, SquarerAt = 9;

// Writes the low byte first: 840 (0x0348) with width 2 is stored as 0x48, 0x03. The block must
// already be large enough, since nothing here extends it.
void put(Bytes& b, size_t at, uint32_t v, int width)
{
    for (int k = 0; k < width; ++k) b[at + size_t(k)] = static_cast<uint8_t>(v >> (8 * k));
}
// The inverse of put(). Bytes are widened to 32 bits before the shift, so the top byte of a
// four-byte value is not shifted as a signed int.
uint32_t get(const Bytes& b, size_t at, int width)
{
    uint32_t v = 0;
    for (int k = 0; k < width; ++k) v |= uint32_t(b[at + size_t(k)]) << (8 * k);
    return v;
}

// A frequency-and-mode slot of the factory settings: filter 0 and colour 1 throughout.
struct Slot {
    uint32_t freq;
    uint8_t mode, ip3;
};
// A slot takes 8 bytes: frequency in 0..3, mode in 4, ip3 in 6 and colour in 7. Byte 5, the
// filter, keeps the 0 the block was created with. The rows times 8 must not exceed the block: ten
// rows fill 80 bytes.
void putSlots(Bytes& b, std::initializer_list<Slot> rows)
{
    size_t at = 0;
    for (const Slot& s : rows) {
        if (s.freq != 0) {  // a zero row is the band slot the PC does not use
            put(b, at, s.freq, 4);
            b[at + 4] = s.mode;
            b[at + 6] = s.ip3;
            b[at + 7] = 1;
        }
        // Advances for a zero row too, so the bands after the unused one keep their positions.
        at += 8;
    }
}

}  // namespace

std::array<Bytes, SimEemem::BlockCount> SimEemem::factoryBlocks()
{
    std::array<Bytes, BlockCount> b;
    // Blocks are made at full size and zeroed first, because the writes below index into them and
    // leave many bytes untouched.
    for (int i = 0; i < BlockCount; ++i) b[size_t(i)] = Bytes(size_t(Blocks[size_t(i)].bytes), 0);

    Bytes& g = b[General];
    put(g, ClockAt, 175000000, 4);
    put(g, LsbAt, 10751000, 4);
    put(g, UsbAt, 10753700, 4);
    const uint8_t encoders[10] = {22, 11, 61, 62, 81, 91, 82, 51, 72, 77};
    std::memcpy(&g[12], encoders, sizeof encoders);
    const uint8_t options[10] = {2, 0, 1, 1, 255, 80, 30, 0, 0, 0};
    // Ten options fill bytes 74..83, so the two-byte values that follow start at 84.
    std::memcpy(&g[74], options, sizeof options);
    put(g, 84, 5, 2);
    put(g, 86, 200, 2);
    put(g, 88, 840, 2);
    put(g, 90, 168, 2);
    put(g, 92, 915, 2);

    // Only the offset is set; byte 4, the switch, stays 0, so the CW offset starts disabled.
    put(b[Cw], 0, 10752350, 4);

    // Band stacks: 160, 80, (unused), 40, 30, 20, 17, 15, 12, 10 m.
    putSlots(b[2], {{1850000, 0, 1}, {3727000, 0, 1}, {0, 0, 0}, {7040000, 0, 1},
                    {10100000, 2, 1}, {14307000, 1, 0}, {18110000, 1, 0}, {21150000, 1, 0},
                    {24930000, 2, 0}, {28500000, 1, 0}});
    putSlots(b[3], {{1949000, 0, 1}, {3727000, 0, 1}, {0, 0, 0}, {7155000, 0, 1},
                    {10100000, 2, 1}, {14276000, 1, 0}, {18110000, 1, 0}, {21295000, 1, 0},
                    {24930000, 2, 0}, {28495000, 1, 0}});
    putSlots(b[4], {{1820000, 2, 1}, {3520000, 2, 1}, {0, 0, 0}, {7020000, 2, 1},
                    {10100000, 2, 1}, {14020000, 2, 0}, {18070000, 2, 0}, {21020000, 2, 0},
                    {24920000, 2, 0}, {28020000, 2, 0}});
    putSlots(b[5], {{5000000, 1, 1}, {9996000, 1, 1}, {10000000, 1, 1}, {14996000, 1, 0},
                    {15000000, 1, 0}, {20000000, 1, 0}});
    putSlots(b[6], {{1836000, 2, 0}, {3560000, 2, 0}, {7030000, 2, 0}, {10116000, 2, 0},
                    {14060000, 2, 1}, {18096000, 2, 1}});
    putSlots(b[7], {{3215000, 1, 0}, {4319000, 1, 0}, {5070000, 1, 0}, {6150000, 1, 0},
                    {6195000, 1, 0}, {17550000, 1, 1}});
    putSlots(b[8], {{5258500, 2, 1}, {5278500, 2, 1}, {5288500, 2, 1}, {5298500, 2, 1},
                    {5403500, 2, 1}, {5288500, 2, 1}});
    putSlots(b[9], {{3272700, 0, 1}, {3272000, 0, 1}, {3272000, 0, 1}, {3272000, 0, 1},
                    {3272000, 0, 1}, {3272000, 0, 1}, {3272000, 0, 1}, {3272000, 0, 1}});

    // Eight tasks doing nothing, on port address 1, labelled "PCA-9555".
    for (int n = 0; n < 8; ++n) {
        b[10][size_t(16 + n)] = 1;
        // Labels are 12 bytes apart and 8 are copied, which leaves four zero bytes after the text.
        // Eight of them fill the 96-byte block.
        std::memcpy(&b[11][size_t(12 * n)], "PCA-9555", 8);
    }
    // BPF inactive on address 1, roofer, squarer and mixer on 1, tasks enabled, UTC.
    const uint8_t devices[12] = {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1};
    // Covers the first 12 of 24 bytes. Bytes 7..10 are the mixer and squarer DAC values, both 0 at
    // first.
    std::memcpy(&b[Devices][0], devices, sizeof devices);
    return b;
}

SimEemem::SimEemem() : blocks(factoryBlocks()) {}

void SimEemem::install(SimBoard& board)
{
    for (int i = 0; i < BlockCount; ++i) {
        const BlockCommands c = Blocks[size_t(i)];
        SimBoard::Handler load;
        // The returned number is how many data bytes follow the command; they then arrive in
        // onData. Save commands return 0, as they only answer. The lambda copies c because the
        // loop variable is gone by the time it runs.
        load.onCommand = [c](SimBoard&) { return c.bytes; };
        load.onData = [this, i](SimBoard&, const Bytes& d) {
            blocks[size_t(i)] = d;
            ++blocksLoaded;
            return 0;
        };
        board.setHandler(c.load, load);
        SimBoard::Handler save;
        save.onCommand = [this, i](SimBoard& b) {
            b.answer(blocks[size_t(i)]);
            return 0;
        };
        board.setHandler(c.save, save);
    }

    // A field written on its own: the command, then its bytes into the block.
    auto field = [this, &board](const char* command, int block, size_t at, int width) {
        SimBoard::Handler h;
        h.onCommand = [width](SimBoard&) { return width; };
        h.onData = [this, block, at](SimBoard&, const Bytes& d) {
            // Overwrites only the field's own bytes and leaves the rest of the block as it was.
            // The width, block and offset are captured by value, since the handler outlives this
            // call.
            std::copy(d.begin(), d.end(), blocks[size_t(block)].begin() + long(at));
            return 0;
        };
        board.setHandler(command, h);
    };
    field("$$$CFG_D", General, ClockAt, 4);
    field("$$$CFG_L", General, LsbAt, 4);
    field("$$$CFG_U", General, UsbAt, 4);
    // Five bytes: the four-byte offset, then the switch that cwOffsetEnabled() tests.
    field("$$$CFG_C", Cw, 0, 5);
    field("$$$L_I2C_M", Devices, MixerAt, 2);
    field("$$$L_I2C_S", Devices, SquarerAt, 2);

    SimBoard::Handler dacs;
    dacs.onCommand = [this](SimBoard& b) {
        const Bytes& d = blocks[Devices];
        // Answers four bytes, mixer then squarer, low byte first. They are read from the block at
        // the time of the command, so values from a full block load and from the live commands
        // both appear.
        b.answer({d[MixerAt], d[MixerAt + 1], d[SquarerAt], d[SquarerAt + 1]});
        return 0;
    };
    board.setHandler("$$$S_I2C_C", dacs);
}

// The signed cast lets a stored value with its top bit set read back as negative.
int32_t SimEemem::ddsClock() const { return int32_t(get(blocks[General], ClockAt, 4)); }
int32_t SimEemem::lsbOffset() const { return int32_t(get(blocks[General], LsbAt, 4)); }
int32_t SimEemem::usbOffset() const { return int32_t(get(blocks[General], UsbAt, 4)); }
int32_t SimEemem::cwOffset() const { return int32_t(get(blocks[Cw], 0, 4)); }
bool SimEemem::cwOffsetEnabled() const { return blocks[Cw][4] != 0; }
uint16_t SimEemem::mixerDac() const { return uint16_t(get(blocks[Devices], MixerAt, 2)); }
uint16_t SimEemem::squarerDac() const { return uint16_t(get(blocks[Devices], SquarerAt, 2)); }

void SimEemem::save(QJsonObject& out) const
{
    QJsonArray a;
    for (const Bytes& b : blocks)
        a.append(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).toBase64()));
    out["blocks"] = a;
}

void SimEemem::load(const QJsonObject& in)
{
    const QJsonArray a = in["blocks"].toArray();
    // Blocks are matched by position. A missing or short array leaves the remaining blocks as they
    // are.
    for (int i = 0; i < BlockCount && i < a.size(); ++i) {
        const QByteArray b = QByteArray::fromBase64(a[i].toString().toLatin1());
        // A block of the wrong size (a hand-edited state file) keeps the stored one.
        if (b.size() == Blocks[size_t(i)].bytes) blocks[size_t(i)] = Bytes(b.begin(), b.end());
    }
}

}  // namespace tarvik

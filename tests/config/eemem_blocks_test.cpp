// The thirteen EEMEM blocks: where each field sits, what travels nowhere, the labels,
// the local time offset and negative values.
#include <functional>
#include <gtest/gtest.h>

#include "config/eemem_blocks.h"
#include "tests/support/comma_locale.h"

using namespace tarvik;

namespace {
// One expected position in the wire layout. The setter takes 32 bits whatever the field's type, so
// a single loop can drive fields of every width.
struct Placement {
    const char* field;
    int block;   // 0-based
    int offset;
    // In bytes: 1, 2 or 4.
    int width;
    std::function<void(EememIniData_type&, int32_t)> set;
};

using D = EememIniData_type;
// A stack entry takes 8 bytes: Freq 4, then Mode, Filter, IP3 and Colour one each. Band blocks
// have a spare slot at bytes 16 to 23, so from 40 m on an index moves up by one: bandcw[7].IP3 is
// at 8 * 8 + 6 = 70. The task block is laid out by field, not by task: eight Operations, eight
// Groups, eight Addresses, then the 2-byte Datawords from 24, which puts task 3 at 24 + 2 * 2 =
// 28. The label block has a test of its own.
const std::vector<Placement> placements = {
    {"ddsclock", 0, 0, 4, [](D& d, int32_t v) { d.ddsclock = v; }},
    {"lsboffset", 0, 4, 4, [](D& d, int32_t v) { d.lsboffset = v; }},
    {"usboffset", 0, 8, 4, [](D& d, int32_t v) { d.usboffset = v; }},
    {"encoder1", 0, 12, 1, [](D& d, int32_t v) { d.encoder1 = v; }},
    {"encoder8", 0, 19, 1, [](D& d, int32_t v) { d.encoder8 = v; }},
    {"potA", 0, 20, 1, [](D& d, int32_t v) { d.potA = v; }},
    {"potB", 0, 21, 1, [](D& d, int32_t v) { d.potB = v; }},
    {"rxbutton A", 0, 22, 1, [](D& d, int32_t v) { d.rxbuttonassign[0] = v; }},
    {"rxbutton Z", 0, 47, 1, [](D& d, int32_t v) { d.rxbuttonassign[25] = v; }},
    {"txbutton A", 0, 48, 1, [](D& d, int32_t v) { d.txbuttonassign[0] = v; }},
    {"txbutton Z", 0, 73, 1, [](D& d, int32_t v) { d.txbuttonassign[25] = v; }},
    {"CWmode44", 0, 74, 1, [](D& d, int32_t v) { d.CWmode44 = v; }},
    {"DisplayBright", 0, 78, 1, [](D& d, int32_t v) { d.DisplayBright = v; }},
    {"MenuTimeout", 0, 83, 1, [](D& d, int32_t v) { d.MenuTimeout = v; }},
    {"MoxTimeout", 0, 84, 2, [](D& d, int32_t v) { d.MoxTimeout = v; }},
    {"TouchCalLeft", 0, 86, 2, [](D& d, int32_t v) { d.TouchCalLeft = v; }},
    {"TouchCalRight", 0, 88, 2, [](D& d, int32_t v) { d.TouchCalRight = v; }},
    {"TouchCalTop", 0, 90, 2, [](D& d, int32_t v) { d.TouchCalTop = v; }},
    {"TouchCalBottom", 0, 92, 2, [](D& d, int32_t v) { d.TouchCalBottom = v; }},
    {"rxtouchpad 1", 0, 94, 1, [](D& d, int32_t v) { d.rxtouchpadassign[0] = v; }},
    {"rxtouchpad 15", 0, 108, 1, [](D& d, int32_t v) { d.rxtouchpadassign[14] = v; }},
    {"txtouchpad 1", 0, 109, 1, [](D& d, int32_t v) { d.txtouchpadassign[0] = v; }},
    {"txtouchpad 15", 0, 123, 1, [](D& d, int32_t v) { d.txtouchpadassign[14] = v; }},
    {"cwoffset", 1, 0, 4, [](D& d, int32_t v) { d.cwoffset = v; }},
    {"cwoffsetenable", 1, 4, 1, [](D& d, int32_t v) { d.cwoffsetenable = v; }},
    {"bandlast 160 m Freq", 2, 0, 4, [](D& d, int32_t v) { d.bandlast[0].Freq = v; }},
    {"bandlast 160 m Mode", 2, 4, 1, [](D& d, int32_t v) { d.bandlast[0].Mode = v; }},
    {"bandlast 160 m Filter", 2, 5, 1, [](D& d, int32_t v) { d.bandlast[0].Filter = v; }},
    {"bandlast 160 m IP3", 2, 6, 1, [](D& d, int32_t v) { d.bandlast[0].IP3 = v; }},
    {"bandlast 160 m Colour", 2, 7, 1, [](D& d, int32_t v) { d.bandlast[0].Colour = v; }},
    {"bandlast 80 m", 2, 8, 4, [](D& d, int32_t v) { d.bandlast[1].Freq = v; }},
    {"bandlast 40 m after the spare slot", 2, 24, 4, [](D& d, int32_t v) { d.bandlast[2].Freq = v; }},
    {"bandlast 10 m", 2, 72, 4, [](D& d, int32_t v) { d.bandlast[8].Freq = v; }},
    {"bandssb 30 m", 3, 32, 4, [](D& d, int32_t v) { d.bandssb[3].Freq = v; }},
    {"bandcw 12 m IP3", 4, 70, 1, [](D& d, int32_t v) { d.bandcw[7].IP3 = v; }},
    {"mem67 1", 5, 0, 4, [](D& d, int32_t v) { d.mem67[0].Freq = v; }},
    {"mem68 6", 6, 40, 4, [](D& d, int32_t v) { d.mem68[5].Freq = v; }},
    {"mem69 3 Colour", 7, 23, 1, [](D& d, int32_t v) { d.mem69[2].Colour = v; }},
    {"mem60 4", 8, 24, 4, [](D& d, int32_t v) { d.mem60[3].Freq = v; }},
    {"poweron", 9, 0, 4, [](D& d, int32_t v) { d.poweron.Freq = v; }},
    {"vfo 1", 9, 8, 4, [](D& d, int32_t v) { d.vfo[0].Freq = v; }},
    {"vfo 7 Mode", 9, 60, 1, [](D& d, int32_t v) { d.vfo[6].Mode = v; }},
    {"task 1 Operation", 10, 0, 1, [](D& d, int32_t v) { d.PCA9555tasks[0].Operation = uint8_t(v); }},
    {"task 8 Operation", 10, 7, 1, [](D& d, int32_t v) { d.PCA9555tasks[7].Operation = uint8_t(v); }},
    {"task 1 Group", 10, 8, 1, [](D& d, int32_t v) { d.PCA9555tasks[0].Group = uint8_t(v); }},
    {"task 1 Address", 10, 16, 1, [](D& d, int32_t v) { d.PCA9555tasks[0].Address = uint8_t(v); }},
    {"task 8 Address", 10, 23, 1, [](D& d, int32_t v) { d.PCA9555tasks[7].Address = uint8_t(v); }},
    {"task 3 Dataword", 10, 28, 2, [](D& d, int32_t v) { d.PCA9555tasks[2].Dataword = uint16_t(v); }},
    {"task 8 Dataword", 10, 38, 2, [](D& d, int32_t v) { d.PCA9555tasks[7].Dataword = uint16_t(v); }},
    {"PCA9555BpfType", 12, 0, 1, [](D& d, int32_t v) { d.PCA9555BpfType = v; }},
    {"PCA9555BpfAddress", 12, 1, 1, [](D& d, int32_t v) { d.PCA9555BpfAddress = v; }},
    {"RooferAddress", 12, 2, 1, [](D& d, int32_t v) { d.RooferAddress = v; }},
    {"SquarerAddress", 12, 3, 1, [](D& d, int32_t v) { d.SquarerAddress = v; }},
    {"MixerAddress", 12, 4, 1, [](D& d, int32_t v) { d.MixerAddress = v; }},
    {"MixerEnable", 12, 5, 1, [](D& d, int32_t v) { d.MixerEnable = v; }},
    {"RooferSwitchEnable", 12, 6, 1, [](D& d, int32_t v) { d.RooferSwitchEnable = v; }},
    {"MixerDAC", 12, 7, 2, [](D& d, int32_t v) { d.MixerDAC = v; }},
    {"SquarerDAC", 12, 9, 2, [](D& d, int32_t v) { d.SquarerDAC = v; }},
    {"EnablePCA9555", 12, 11, 1, [](D& d, int32_t v) { d.EnablePCA9555 = v; }},
};

// A zero image whose time offset converts.
EememIniData_type zeroImage()
{
    EememIniData_type d;
    // Packing the last block fails when this text is not a number, so the image needs a valid
    // offset before pack() can be used on it.
    d.LocalTimeOffset = "0";
    return d;
}

// Packs one block, counted from 0, and returns just its own bytes. The buffer starts as 0xEE
// instead of zero, so a byte that the packer forgets to write cannot pass for a zero it did write.
std::vector<uint8_t> pack(int block, const EememIniData_type& d)
{
    std::vector<uint8_t> buf(EememBufferSize, 0xEE);
    EXPECT_TRUE(packEememBlock(block, d, buf.data()));
    buf.resize(size_t(eememBlocks()[size_t(block)].bytes));
    return buf;
}
}  // namespace

TEST(EememBlocks, TheThirteenBlocksInTransferOrder)
{
    std::vector<std::string> load, save;
    std::vector<int> sizes;
    for (const EememBlockInfo& b : eememBlocks()) {
        load.push_back(b.loadCommand);
        save.push_back(b.saveCommand);
        sizes.push_back(b.bytes);
    }
    EXPECT_EQ(load, (std::vector<std::string>{"$$$CFG_I", "$$$CFG_J", "$$$L_STK_L", "$$$L_STK_S",
                                              "$$$L_STK_C", "$$$L_STK_7", "$$$L_STK_8",
                                              "$$$L_STK_9", "$$$L_STK_0", "$$$L_STK_V",
                                              "$$$L_I2C_D", "$$$L_I2C_L", "$$$L_I2C_I"}));
    EXPECT_EQ(save[0], "$$$CFG_S");
    EXPECT_EQ(save[1], "$$$CFG_T");
    EXPECT_EQ(save[12], "$$$S_I2C_I");
    // The sizes add up to the 785 bytes of a full transfer. The 80 of a band block is ten slots of
    // 8 bytes, and the 96 is eight labels of 12.
    EXPECT_EQ(sizes, (std::vector<int>{124, 5, 80, 80, 80, 48, 48, 48, 48, 64, 40, 96, 24}));
    EXPECT_EQ(eememTotalBytes(), 785);
}

// Each field alone in a zero image: its bytes at its offset, low byte first, and no
// other byte of any block set; unpacking gives the value back.
TEST(EememBlocks, EachFieldAtItsOffset)
{
    for (const Placement& p : placements) {
        // The bytes of the wider values differ from each other and none is zero, so a wrong order
        // or a missing byte shows. 0xA5 is above 127, so reading a one-byte field back as signed
        // would fail the comparison.
        const int32_t value = p.width == 4 ? 0x0A6E49C0 : p.width == 2 ? 0x1234 : 0xA5;
        EememIniData_type d = zeroImage();
        p.set(d, value);
        // Goes through all the blocks, not only the field's own, to catch a field that is also
        // written somewhere else.
        for (int b = 0; b < EememBlockCount; ++b) {
            const std::vector<uint8_t> bytes = pack(b, d);
            for (int i = 0; i < int(bytes.size()); ++i) {
                const bool inField = b == p.block && i >= p.offset && i < p.offset + p.width;
                // The expected byte is cut from the value by its place in the field: for
                // 0x0A6E49C0 the first is C0, then 49, 6E and 0A.
                const uint8_t want = inField ? uint8_t(uint32_t(value) >> (8 * (i - p.offset))) : 0;
                EXPECT_EQ(bytes[size_t(i)], want) << p.field << ": block " << b + 1 << " byte " << i;
            }
        }
        EememIniData_type back = zeroImage();
        unpackEememBlock(p.block, pack(p.block, d).data(), back);
        // Compares the complete image, so unpacking must restore this field and leave the others
        // at zero.
        EXPECT_EQ(back, d) << p.field;
    }
}

TEST(EememBlocks, TheDdsClockGoesOutLowByteFirst)
{
    EememIniData_type d = zeroImage();
    d.ddsclock = 175000000;
    const auto b = pack(0, d);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 4), (std::vector<uint8_t>{0xC0, 0x49, 0x6E, 0x0A}));
}

TEST(EememBlocks, WhatNoBlockCarries)
{
    // The 6 m slots go nowhere.
    EememIniData_type d = zeroImage();
    // Index 9 is the 6 m slot; the band blocks carry indexes 0 to 8 around their spare slot.
    d.bandlast[9] = d.bandssb[9] = d.bandcw[9] = {50150000, 1, 0, 0, 1};
    EXPECT_EQ(eememLoadImage(d), eememLoadImage(zeroImage()));

    // Bytes 16 to 23 of a saved band block are stored nowhere: packing again gives zeros
    // there and the same bytes elsewhere; the image's 6 m slot is left alone.
    std::vector<uint8_t> saved(80);
    // The values 1 to 80 are all different and none is zero, so both the zeroed gap and any
    // shifted entry can be seen.
    for (size_t i = 0; i < saved.size(); ++i) saved[i] = uint8_t(i + 1);
    EememIniData_type back = zeroImage();
    back.bandssb[9].Freq = 50150000;
    unpackEememBlock(3, saved.data(), back);
    // Set before unpacking to a value that the block does not contain, so it survives only if
    // unpacking leaves the slot alone.
    EXPECT_EQ(back.bandssb[9].Freq, 50150000);
    std::vector<uint8_t> expected = saved;
    std::fill(expected.begin() + 16, expected.begin() + 24, 0);
    EXPECT_EQ(pack(3, back), expected);
}

TEST(EememBlocks, LabelsAreCutToElevenAndEndWithANul)
{
    EememIniData_type d = zeroImage();
    d.PCA9555tasks[0].Label = "ABCDEFGHIJKLMNO";  // 15
    d.PCA9555tasks[1].Label = "12345678901";      // exactly 11
    d.PCA9555tasks[2].Label = "";
    const auto b = pack(11, d);
    // The length 12 is given explicitly because the text contains a NUL, at which a plain C string
    // would end.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 12), std::string("ABCDEFGHIJK\0", 12));
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 24), std::string("12345678901\0", 12));
    EXPECT_EQ(b[24], 0);

    EememIniData_type back = zeroImage();
    unpackEememBlock(11, b.data(), back);
    EXPECT_EQ(back.PCA9555tasks[0].Label, "ABCDEFGHIJK");
    EXPECT_EQ(back.PCA9555tasks[1].Label, "12345678901");
    EXPECT_EQ(back.PCA9555tasks[2].Label, "");

    // A field without its NUL gives at most eleven characters.
    std::vector<uint8_t> full(96, 'x');
    unpackEememBlock(11, full.data(), back);
    // With no NUL anywhere, reading must stop at the field's eleventh character and not run on
    // into what follows.
    EXPECT_EQ(back.PCA9555tasks[7].Label, std::string(11, 'x'));
}

TEST(EememBlocks, LocalTimeOffset)
{
    // The offset travels as half hours in a signed byte. "-3.5" gives -7, which is 0xF9; "5.75"
    // gives 11.5, cut to 11, and so comes back as "5.5". The byte's range sets the limits: -64 is
    // -128 and 63.5 is 127, while 64 and -64.5 would need 128 and -129 and are refused.
    struct Case {
        const char* text;
        bool ok;
        uint8_t byte;
        const char* back;
    };
    const Case cases[] = {
        {"-3.5", true, 0xF9, "-3.5"}, {"5.75", true, 11, "5.5"}, {"5.5", true, 11, "5.5"},
        {"0.7", true, 1, "0.5"},      {"0", true, 0, "0"},       {"-1", true, 0xFE, "-1"},
        {"-0.5", true, 0xFF, "-0.5"}, {" 2 ", true, 4, "2"},     {"+13", true, 26, "13"},
        {"-64", true, 0x80, "-64"},   {"63.5", true, 127, "63.5"},
        {"64", false, 0, ""},         {"-64.5", false, 0, ""},   {"abc", false, 0, ""},
        {"", false, 0, ""},           {"1e1", false, 0, ""},     {"5,5", false, 0, ""},
        {"1.2.3", false, 0, ""},      {"0x10", false, 0, ""},    {"inf", false, 0, ""},
    };
    // Kept as a lambda so that the same cases can run a second time under another locale.
    auto check = [&cases] {
        for (const Case& c : cases) {
            EememIniData_type d = zeroImage();
            d.LocalTimeOffset = c.text;
            uint8_t buf[EememBufferSize];
            ASSERT_EQ(packEememBlock(12, d, buf), c.ok) << c.text;
            if (!c.ok) {
                // One bad offset makes the whole load image empty, not just the last block, so
                // that no partial image can be sent.
                EXPECT_TRUE(eememLoadImage(d).empty()) << c.text;
                continue;
            }
            EXPECT_EQ(buf[23], c.byte) << c.text;
            // Bytes 12 to 22 lie between the last setting and the offset and must be packed as
            // zeros.
            EXPECT_EQ(std::vector<uint8_t>(buf + 12, buf + 23), std::vector<uint8_t>(11, 0)) << c.text;
            unpackEememBlock(12, buf, d);
            EXPECT_EQ(d.LocalTimeOffset, c.back) << c.text;
        }
    };
    check();
    // The same under a locale whose decimal separator is a comma, as a program started
    // in a German environment runs: "5.5" is still 11 half hours, "-3.5" still 0xF9.
    test::CommaLocale comma;
    // If the locale cannot be set the test stops with the reason, instead of checking the same
    // locale twice and passing.
    ASSERT_TRUE(comma.ok()) << comma.why();
    SCOPED_TRACE("decimal-comma locale");
    check();
}

TEST(EememBlocks, NegativeValues)
{
    EememIniData_type d = zeroImage();
    // -1500 is 0xFFFFFA24 in two's complement, so its bytes go out as 24 FA FF FF.
    d.lsboffset = -1500;  // 32 bits: two's complement, and back
    d.MoxTimeout = -1;    // 16 bits: the low 16, read back unsigned
    d.encoder1 = -1;      // 8 bits: the low 8, read back unsigned
    const auto b = pack(0, d);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 4, b.begin() + 8), (std::vector<uint8_t>{0x24, 0xFA, 0xFF, 0xFF}));
    EememIniData_type back = zeroImage();
    unpackEememBlock(0, b.data(), back);
    EXPECT_EQ(back.lsboffset, -1500);
    EXPECT_EQ(back.MoxTimeout, 65535);
    EXPECT_EQ(back.encoder1, 255);
}

TEST(EememBlocks, TheLoadImageIsTheBlocksBackToBack)
{
    EememIniData_type d;
    d.LocalTimeOffset = "1";
    d.ddsclock = 1;
    d.PCA9555tasks[7].Label = "last";
    const std::vector<uint8_t> img = eememLoadImage(d);
    ASSERT_EQ(img.size(), 785u);
    EXPECT_EQ(img[0], 1);
    // An offset of one hour is two half hours, hence 2.
    EXPECT_EQ(img[785 - 1], 2);                 // time offset, last byte of block 13
    // Counted from the end: the last block takes 24 bytes, and the label of task 8 fills the 12
    // before it, so its first letter is at 749.
    EXPECT_EQ(img[785 - 24 - 12], 'l');         // label of task 8 in block 12
}

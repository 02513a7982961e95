/*
 * Checks how DSP code files and filter files become the byte image that is sent to the DSP. The
 * first tests feed text built by small helpers straight to the parsers and compare block headers,
 * word sums and limits. The fixture tests then run buildLoadImage on a fresh copy of the demo
 * folder, where the code file and the filter list with its filters are joined between a prefix and
 * a checksum trailer. Those tests change files in the copy, so the steps inside each one depend on
 * their order.
 */
#include <gtest/gtest.h>

#include "dspload/load_image.h"
#include "tests/dspload/dspload_support.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using namespace tarvik::test;

namespace {
// Gives n lines of hex, six digits for width 3 and four otherwise. The unsigned product wraps and
// the mask cuts it to the word size, so the words are scattered but repeatable: with width 3 and
// seed 1 they begin 000001, 3779B2. A test can therefore recompute any word from its index.
std::string words(int n, int width, int seed = 1)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, width == 3 ? "%06X\r\n" : "%04X\r\n",
                      unsigned((i * 2654435761u + unsigned(seed)) & (width == 3 ? 0xFFFFFF : 0xFFFF)));
        out += buf;
    }
    return out;
}
// Lays out one section as the parser reads it: type line, address line, data lines, then a line
// with "#". The body must already end in a line break, or the "#" would join the last word.
std::string section(const char* type, const char* addr, const std::string& body)
{
    return std::string(type) + "\r\n" + addr + "\r\n" + body + "#\r\n";
}
// The line that ends a code file; a text without it is refused.
const std::string Esc = "\x1b\r\n";

}  // namespace

TEST(LoadImage, ProgramSectionAtZeroIsSplitAt48Words)
{
    std::vector<uint8_t> img;
    WordSum sum;
    ParseFailure f;
    const std::string text = "title\r\n" + section("@PA", "0000", words(100, 3)) + Esc;
    ASSERT_TRUE(parseCodeFile(text, img, sum, f)) << f.message;
    // 100 words make two blocks, each with a 7-byte header: 48 x 3 = 144 bytes, then 52 x 3 = 156,
    // and one closing zero byte, 315 in all.
    ASSERT_EQ(img.size(), 7u + 144 + 7 + 156 + 1);
    // The header is "$DP", the address and the word count, high bytes first. The first 48 words go
    // to 3FC0 instead of 0000, with count 0x30 = 48.
    EXPECT_EQ(std::vector<uint8_t>(img.begin(), img.begin() + 7),
              (std::vector<uint8_t>{'$', 'D', 'P', 0x3F, 0xC0, 0x00, 0x30}));
    // The second header starts at 7 + 144 = 151. It keeps the file's own address, 0x30, and counts
    // the remaining 0x34 = 52 words.
    EXPECT_EQ(std::vector<uint8_t>(img.begin() + 151, img.begin() + 158),
              (std::vector<uint8_t>{'$', 'D', 'P', 0x00, 0x30, 0x00, 0x34}));
    EXPECT_EQ(img.back(), 0x00);
    // Word 48 (the 49th of the file) opens the second block.
    const unsigned w48 = (48 * 2654435761u + 1u) & 0xFFFFFF;
    EXPECT_EQ(img[158], uint8_t(w48 >> 16));
    EXPECT_EQ(img[160], uint8_t(w48 & 0xFF));
}

TEST(LoadImage, DataWordBorrowsTheMiddleByteOfTheLastProgramWord)
{
    WordSum s;
    s.addWord3(0x12, 0x34, 0x56);
    const unsigned before = s.value();
    s.addWord2(0xAB, 0xCD);
    unsigned expect = before;
    // A data word has no middle byte, so the 0x34 left from the program word is added between its
    // high and low bytes.
    for (unsigned add : {0xABu * 256, 0x34u, 0xCDu}) {
        expect += add;
        while (expect > 32767) expect -= 32768;
    }
    EXPECT_EQ(s.value(), expect);
    // Through the parser: a data section after that program word, sum over both.
    std::vector<uint8_t> img;
    WordSum viaFile;
    ParseFailure f;
    ASSERT_TRUE(parseCodeFile("t\r\n" + section("@PA", "0100", "123456\r\n") +
                                  section("@DA", "0200", "ABCD ; comment\r\n") + Esc,
                              img, viaFile, f));
    EXPECT_EQ(viaFile.value(), expect);
    WordSum fresh;
    fresh.addWord2(0xAB, 0xCD);  // no program word yet: the middle byte is 0
    // 0xAB x 256 + 0xCD = 43981, which comes back into the 15-bit range as 43981 - 32768 = 11213.
    EXPECT_EQ(fresh.value(), (0xAB * 256 + 0xCD) % 32768);
}

TEST(LoadImage, FilterFileStopsAtAShortLine)
{
    std::vector<uint8_t> w;
    ParseFailure f;
    ASSERT_TRUE(parseFilterFile(words(10, 3) + "\r\n" + words(5, 3), w, f));
    // The empty line ends the filter after 10 words of 3 bytes; the 5 words behind it are not
    // read.
    EXPECT_EQ(w.size(), 30u);
}

TEST(LoadImage, InputsOutsideTheFormatAreRefused)
{
    // Each case breaks one rule of an otherwise complete text, so the refusal can be laid to that
    // rule. For the size limit, 14000 words of 3 bytes are 42000 bytes, above 40000.
    struct Case {
        const char* name;
        std::string code;
    } codeCases[] = {
        {"no ESC line", "t\r\n" + section("@PA", "0100", words(3, 3))},
        {"fewer than 48 words at 0000", "t\r\n" + section("@PA", "0000", words(47, 3)) + Esc},
        {"section without data", "t\r\n" + section("@PA", "0100", "") + Esc},
        {"bad address", "t\r\n" + section("@PA", "01G0", words(3, 3)) + Esc},
        {"short word", "t\r\n" + section("@PA", "0100", "1234\r\n") + Esc},
        {"line over 200", "t\r\n" + section("@PA", "0100", std::string(201, 'A') + "\r\n") + Esc},
        {"image over 40000", "t\r\n" + section("@PA", "0100", words(14000, 3)) + Esc},
        {"empty", ""},
    };
    for (const Case& c : codeCases) {
        std::vector<uint8_t> img;
        WordSum s;
        ParseFailure f;
        EXPECT_FALSE(parseCodeFile(c.code, img, s, f)) << c.name;
        EXPECT_FALSE(f.message.empty()) << c.name;
    }
    std::vector<FilterEntry> e;
    ParseFailure f;
    std::string eight;
    // One-digit names keep the eight lines equally long, which lets the test below cut off exactly
    // the last one by arithmetic.
    for (int i = 0; i < 8; ++i) eight += "f" + std::to_string(i) + ".dat, x, 2000\r\n";
    EXPECT_FALSE(parseFilterList(eight, e, f));
    EXPECT_FALSE(parseFilterList("a.dat, 2000\r\n", e, f));
    EXPECT_EQ(f.errorNumber, 35);
    EXPECT_FALSE(parseFilterList("../x.dat, x, 2000\r\n", e, f));
    // Seven entries are the most a list may hold, and blank lines at its end do not count. The
    // vector is shared with the refused calls above, so a size of 7 also shows that nothing of
    // theirs remained.
    EXPECT_TRUE(parseFilterList(eight.substr(0, eight.size() / 8 * 7) + "\r\n\r\n", e, f));
    EXPECT_EQ(e.size(), 7u);
    // A list with no entry would load the code without any filter.
    for (const char* empty : {"", "\r\n\r\n", "  \n"}) {
        EXPECT_FALSE(parseFilterList(empty, e, f));
        EXPECT_EQ(f.message, "it lists no filters (the file is empty, or cut short)");
    }
    std::vector<uint8_t> w;
    // A filter block carries its word count in one byte, so 255 words is the largest filter that
    // fits.
    EXPECT_FALSE(parseFilterFile(words(256, 3), w, f));
    EXPECT_TRUE(parseFilterFile(words(255, 3), w, f));
}

// Gives each test its own copy of the demo folder, so files can be damaged or removed without
// touching the sample.
class LoadImageFiles : public SimFixture {
protected:
    void SetUp() override { vale = copyDemoVale(temp.path().toStdString()); }
    LoadImageInput input(LoadPrefix p = LoadPrefix::Usb)
    {
        return {codeFilePath(vale, "TARDEMO.kvx"), filterListPath(vale), "TARDEMO.kvx", p};
    }
    std::string vale;
};

TEST_F(LoadImageFiles, SampleFolderImageFromPrefixToTrailer)
{
    const LoadImage img = buildLoadImage(input());
    ASSERT_TRUE(img.ok()) << img.message;
    const std::vector<uint8_t>& b = img.bytes;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 14), "#############x");
    // Filter blocks: "$DP", address, 0, count (one byte).
    const std::string s(b.begin(), b.end());
    // The explicit length 7 is needed because the header contains zero bytes, at which a plain
    // literal would end.
    EXPECT_NE(s.find(std::string("$DP\x20\x00\x00\x28", 7)), std::string::npos);  // lowpass, 40
    EXPECT_NE(s.find(std::string("$DP\x21\x00\x00\x18", 7)), std::string::npos);  // decint, 24
    // The trailer is a one-word block for address 37FE holding the word sum, high byte first, then
    // 00 0D and seven "#": 11 + 7 = 18 bytes.
    const std::vector<uint8_t> record = {'$', 'D', 'P', 0x37, 0xFE, 0x00, 0x01,
                                         uint8_t(img.wordSum >> 8), uint8_t(img.wordSum & 0xFF),
                                         0x00, 0x0D, '#', '#', '#', '#', '#', '#', '#'};
    EXPECT_EQ(std::vector<uint8_t>(b.end() - 18, b.end()), record);
    EXPECT_LE(img.wordSum, 32767);

    const LoadImage direct = buildLoadImage(input(LoadPrefix::Direct));
    EXPECT_EQ(std::vector<uint8_t>(direct.bytes.begin(), direct.bytes.begin() + 4),
              (std::vector<uint8_t>{'$', '$', '$', 0x0D}));
    // The two images differ in length by their prefixes alone, 14 bytes for USB against 4 for the
    // direct line.
    EXPECT_EQ(direct.bytes.size(), b.size() - 10);
}

TEST_F(LoadImageFiles, MissingFilesWarnAndRefuseOutsideFormatSaysWhy)
{
    LoadImageInput in = input();
    in.codeFilePath += "x";
    LoadImage img = buildLoadImage(in);
    EXPECT_EQ(img.status, LoadImage::Status::CodeFileMissing);
    EXPECT_EQ(messages.lastText(), "Cannot find your DSP code file:  " + in.codeFilePath);
    in = input();
    in.filterListPath += "x";
    img = buildLoadImage(in);
    EXPECT_EQ(img.status, LoadImage::Status::FilterListMissing);
    EXPECT_EQ(messages.lastText(), "Cannot find your Filter code file:  " + in.filterListPath);

    // Five digits are too short for a word, so the filter ends at once with no words. That is
    // accepted, unlike a filter file that is missing.
    writeFile(filterFilePath(vale, "decint.dat"), "12345\r\n");  // no words: still fine
    EXPECT_TRUE(buildLoadImage(input()).ok());
    std::remove(filterFilePath(vale, "bandpass.dat").c_str());
    messages.clear();
    img = buildLoadImage(input());
    EXPECT_EQ(img.status, LoadImage::Status::Refused);
    // A refused image holds no bytes, so a caller cannot send half of one.
    EXPECT_TRUE(img.bytes.empty());
    ASSERT_EQ(messages.shown().size(), 2u);  // the error log entry, then the reason
    EXPECT_NE(messages.shown()[0].text.find("error no 45 "), std::string::npos);
    EXPECT_NE(messages.shown()[0].text.find("a=3"), std::string::npos);
    EXPECT_NE(messages.lastText().find("Nothing was sent"), std::string::npos);
}

TEST_F(LoadImageFiles, EzVariantLoadsItsOwnDecimationFilter)
{
    EXPECT_TRUE(isEzVariant("ezVale.kvx"));
    EXPECT_FALSE(isEzVariant("TARDEMO.kvx"));
    // The code is the same as the sample's; just the file name makes it an EZ variant, and the
    // prefix is matched whatever its case.
    writeFile(codeFilePath(vale, "EZDEMO.kvx"), readFile(codeFilePath(vale, "TARDEMO.kvx")));
    writeFile(filterFilePath(vale, "EZdecint.dat"), words(3, 3));
    LoadImageInput in{codeFilePath(vale, "EZDEMO.kvx"), filterListPath(vale), "EZDEMO.kvx",
                      LoadPrefix::Usb};
    const LoadImage img = buildLoadImage(in);
    ASSERT_TRUE(img.ok());
    const std::string s(img.bytes.begin(), img.bytes.end());
    // The list still names the ordinary filter, yet the block at address 21 has 3 words from
    // EZdecint.dat instead of the usual 24.
    EXPECT_NE(s.find(std::string("$DP\x21\x00\x00\x03", 7)), std::string::npos);
}

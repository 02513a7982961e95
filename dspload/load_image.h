#pragma once
// The DSP load image: the DSP code file's sections, the filter files of the filter
// list and the checksum record, as one byte stream for the controller's EEPROM (USB)
// or for the DSP's boot loader (direct).
//
//   prefix        USB: 13 x "#", "x"            direct: "$$$", CR
//   per section   "$DP"|"$DD", addr hi, addr lo, words hi, words lo, data (3|2 per word)
//                 program section at 0000: "$DP" 3FC0 0030 + first 48 words, then
//                 "$DP" 0030 (words-48) + the rest + 0x00
//   per filter    "$DP", addr hi, addr lo, 0x00, words (one byte), data
//   checksum      "$DP" 37 FE 00 01 sum-hi sum-lo 00 CR
//   trailer       7 x "#"
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

constexpr size_t LoadImageMax = 40000;
constexpr size_t LoadSectionMax = 32000;
constexpr int FilterEntriesMax = 7;
constexpr int FilterLinesMax = 255;
constexpr size_t CodeLineMax = 200;
// Text files larger than this are not DSP files; refused before parsing.
constexpr size_t LoadTextFileMax = 1 << 20;

enum class LoadPrefix { Usb, Direct };

struct FilterEntry {
    std::string name;
    uint16_t address = 0;
};

// The DSP word sum: every word adds first*256, middle, last; after each addition the
// sum drops by 32768 while it is above 32767. A two-byte (data memory) word borrows
// the middle byte of the last three-byte word.
class WordSum {
public:
    void addWord3(uint8_t a, uint8_t b, uint8_t c);
    void addWord2(uint8_t a, uint8_t b);
    uint16_t value() const { return sum_; }

private:
    void add(unsigned v);
    uint16_t sum_ = 0;
    uint8_t lastMiddle_ = 0;
};

// The transfer checksum the controller repeats back: byte sum plus length, mod 65536.
uint16_t loadTransferChecksum(const std::vector<uint8_t>& image);

// Parsers on file text. On failure they fill error with a message for the user and
// append nothing past what they had appended (callers discard the image).
// errorNumber, when not 0, is the error-log number of the failure.
struct ParseFailure {
    std::string message;
    int errorNumber = 0;
    std::string detail;  // u of the error log
    long a = 0;
};

// The code file: appends its blocks to image and adds its words to sum.
bool parseCodeFile(const std::string& text, std::vector<uint8_t>& image, WordSum& sum,
                   ParseFailure& fail);
// The filter list: one to 7 entries "name, unused, HHHH".
bool parseFilterList(const std::string& text, std::vector<FilterEntry>& entries,
                     ParseFailure& fail);
// One filter file: its words (three bytes each) until the end or a short line.
bool parseFilterFile(const std::string& text, std::vector<uint8_t>& words, ParseFailure& fail);

// The whole image from a Vale folder's files.
struct LoadImageInput {
    std::string codeFilePath;    // Vale folder + DspFile
    std::string filterListPath;  // Vale folder + "Filters/filters.kvx"
    std::string dspFileName;     // DspFile alone (EZ variant test)
    LoadPrefix prefix = LoadPrefix::Usb;
};

struct LoadImage {
    enum class Status { Ok, CodeFileMissing, FilterListMissing, Refused };
    Status status = Status::Refused;
    std::vector<uint8_t> bytes;
    uint16_t wordSum = 0;
    std::string message;  // what was shown for a failure
    std::vector<std::string> filterNames;  // the filter files in the image, in list order
    bool ok() const { return status == Status::Ok; }
};
// "3 filters from filters.kvx: lowpass.dat, decint.dat, bandpass.dat": the list
// declares no count, so the loader says what it found.
std::string loadedFiltersText(const LoadImage& img);

// Builds the image. Missing files give the documented warnings; files outside the
// format give a warning naming the file and the reason. The warnings go through
// appMessages() unless quiet is set (fuzzing, benchmarks).
LoadImage buildLoadImage(const LoadImageInput& in, bool quiet = false);

// Paths of the loader's files in a Vale folder.
std::string codeFilePath(const std::string& valeFolder, const std::string& dspFile);
std::string filterListPath(const std::string& valeFolder);
std::string filterFilePath(const std::string& valeFolder, const std::string& name);

// Whether the DSP code is an EZ variant (its file name begins with "EZ"), whose
// "decint.dat" filter is "EZdecint.dat".
bool isEzVariant(const std::string& dspFileName);

}  // namespace tarvik

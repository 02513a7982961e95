/*
 * Turns the hex text files of a Vale folder into one byte stream for loading the DSP, and gives up
 * the whole image at the first input that is missing, malformed or too large. buildLoadImage
 * drives the work: it writes the prefix, lets parseCodeFile append the code blocks, reads the
 * filter list, appends one block for each listed filter, and closes with the checksum record and
 * trailer. One WordSum runs through the code words and then the filter words, so its value is
 * final only after the last filter. The parsers just fill a ParseFailure; logging and warnings
 * happen in buildLoadImage.
 */
#include "dspload/load_image.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/file_io.h"
#include "common/runtime.h"
#include "core/error_log.h"
#include "core/params.h"
#include "core/settings.h"

namespace tarvik {

namespace {

// Lines ended by CR LF, LF or CR; empty lines are kept (the filter files stop there).
std::vector<std::string> splitLines(const std::string& t)
{
    // A line end closes a line and does not open a new one: "a\r\n\r\nb\r\n" gives "a", "" and
    // "b", with no fourth empty entry.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < t.size()) {
        size_t e = i;
        while (e < t.size() && t[e] != '\r' && t[e] != '\n') ++e;
        out.emplace_back(t, i, e - i);
        // Steps onto the LF of a CR LF pair so that the pair counts as one line end; otherwise
        // each such line would be followed by a false empty one, which parseFilterFile takes as
        // the end of its data.
        if (e < t.size() && t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n') ++e;
        i = e + 1;
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // The -1 lies outside 0 to 15, so hexBytes can tell a bad character from the digit 0.
    return -1;
}

// n bytes read as hex pairs from the start of s.
bool hexBytes(const std::string& s, int n, uint8_t* out)
{
    // The length test comes first because the loop indexes up to s[2n-1]. Characters after the
    // pairs are ignored, so a data line may carry trailing text, but leading blanks make it fail.
    // On failure out may be partly written.
    if (s.size() < size_t(2 * n)) return false;
    for (int k = 0; k < n; ++k) {
        const int h = hexDigit(s[2 * k]), l = hexDigit(s[2 * k + 1]);
        if (h < 0 || l < 0) return false;
        out[k] = static_cast<uint8_t>(h * 16 + l);
    }
    return true;
}

// Blanks and tabs only: the ESC that ends a code file is a control character too.
bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// Returns false so that a parser can fill the failure and leave in one statement. All four fields
// are overwritten, so nothing from an earlier failure stays in a reused ParseFailure.
bool fail(ParseFailure& f, std::string msg, int number = 0, std::string detail = {}, long a = 0)
{
    f.message = std::move(msg);
    f.errorNumber = number;
    f.detail = std::move(detail);
    f.a = a;
    return false;
}

std::string lineRef(size_t i) { return "line " + std::to_string(i + 1); }

// Writes the seven header bytes with address and count high byte first. The count is in words, not
// bytes: 48 program words are 00 30 here, although 144 data bytes follow.
void putBlockHeader(std::vector<uint8_t>& img, bool program, uint16_t addr, uint16_t words)
{
    img.push_back('$');
    img.push_back('D');
    img.push_back(program ? 'P' : 'D');
    img.push_back(static_cast<uint8_t>(addr >> 8));
    img.push_back(static_cast<uint8_t>(addr & 0xFF));
    img.push_back(static_cast<uint8_t>(words >> 8));
    img.push_back(static_cast<uint8_t>(words & 0xFF));
}

// Keeps Missing apart from the other failures because buildLoadImage gives a missing code file or
// filter list its own status and warning.
enum class ReadResult { Ok, Missing, TooLarge, Unreadable };
// Regular files only, at most LoadTextFileMax bytes: a FIFO or a device in the Vale
// folder is refused instead of hanging or filling memory.
ReadResult readText(const std::string& path, std::string& out)
{
    switch (readFileCapped(path, LoadTextFileMax, out).status) {
    case ReadStatus::Ok: return ReadResult::Ok;
    case ReadStatus::Missing: return ReadResult::Missing;
    case ReadStatus::TooLarge: return ReadResult::TooLarge;
    case ReadStatus::NotAFile:
    case ReadStatus::Unreadable: return ReadResult::Unreadable;
    }
    // A status that matches no case above is treated as a read failure, so each path returns a
    // value.
    return ReadResult::Unreadable;
}

}  // namespace

void WordSum::add(unsigned v)
{
    // The sum is at most 32767 before an addition, and the largest v is 255 * 256 = 65280, so s
    // reaches 98047 at most. Two drops then suffice: 98047, 65279, 32511. The result fits in 15
    // bits.
    unsigned s = sum_ + v;
    while (s > 32767) s -= 32768;
    sum_ = static_cast<uint16_t>(s);
}

void WordSum::addWord3(uint8_t a, uint8_t b, uint8_t c)
{
    add(unsigned(a) * 256);
    add(b);
    add(c);
    // Kept for addWord2, so words must be added in file order. After 12 34 56, the data word 01 02
    // adds 256, then 52 (hex 34), then 2. Before any three-byte word the borrowed byte is 0.
    lastMiddle_ = b;
}

void WordSum::addWord2(uint8_t a, uint8_t b)
{
    add(unsigned(a) * 256);
    add(lastMiddle_);
    add(b);
}

uint16_t loadTransferChecksum(const std::vector<uint8_t>& image)
{
    // 32 bits hold the full sum without wrapping: 40000 bytes of 255 give 10200000. For the
    // four-byte direct prefix alone the result is 36 * 3 + 13 + 4 = 125.
    uint32_t sum = 0;
    for (uint8_t b : image) sum += b;
    return static_cast<uint16_t>((sum + image.size()) & 0xFFFF);
}

// Reads sections until the ESC line, each made of a type line, an address line, data lines and a
// "#" line. True is returned only at the ESC, so a file cut short fails even when it ends between
// two sections.
bool parseCodeFile(const std::string& text, std::vector<uint8_t>& image, WordSum& sum,
                   ParseFailure& f)
{
    const std::vector<std::string> lines = splitLines(text);
    // Checks the whole file before any parsing, so an overlong title or a long line after the ESC
    // refuses it too.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > CodeLineMax)
            return fail(f, lineRef(i) + " is longer than 200 characters");
    size_t i = 1;  // the first line is a title
    // Moves the shared index i to the next line with content and returns false at the end of the
    // text. A true result also means that the line is not empty, which the read of type[0] relies
    // on.
    auto nextNonBlank = [&]() {
        while (i < lines.size() && blank(lines[i])) ++i;
        return i < lines.size();
    };
    std::vector<uint8_t> section;
    for (;;) {
        if (!nextNonBlank()) return fail(f, "it ends without its ESC line");
        const std::string& type = lines[i];
        if (static_cast<uint8_t>(type[0]) == 0x1B) return true;
        // Only the first three characters decide: "@PA" means program memory with three-byte
        // words, and any other type line means data memory with two-byte words.
        const bool program = type.compare(0, 3, "@PA") == 0;
        ++i;
        if (!nextNonBlank()) return fail(f, "it ends without its ESC line");
        uint8_t addr[2];
        if (!hexBytes(trimField(lines[i]), 2, addr))
            return fail(f, lineRef(i) + " is not a section address", 17, lines[i].substr(0, 40),
                        long(i + 1));
        const uint16_t address = static_cast<uint16_t>(addr[0] << 8 | addr[1]);
        ++i;
        section.clear();
        size_t words = 0;
        const int width = program ? 3 : 2;
        for (;;) {
            if (i >= lines.size()) return fail(f, "a section has no \"#\" end line");
            const std::string& l = lines[i];
            // The "#" must be the first character of the line. It is tested before the hex parser,
            // which would refuse it.
            if (!l.empty() && l[0] == '#') {
                ++i;
                break;
            }
            if (blank(l)) {
                ++i;
                continue;
            }
            uint8_t w[3];
            if (!hexBytes(l, width, w))
                return fail(f, lineRef(i) + std::string(" is not a ") +
                                   (program ? "program" : "data") + " memory word");
            // Words are summed as they are read, before the split of a section at 0000, so moving
            // the first 48 words does not change the sum.
            if (program)
                sum.addWord3(w[0], w[1], w[2]);
            else
                sum.addWord2(w[0], w[1]);
            section.insert(section.end(), w, w + width);
            ++words;
            // Also keeps the word count within the header's 16 bits: 32000 bytes are at most 16000
            // data words or 10666 program words.
            if (section.size() > LoadSectionMax)
                return fail(f, "a section is larger than 32000 bytes");
            ++i;
        }
        if (words == 0) return fail(f, "a section has no data lines");
        if (program && address == 0) {
            // The DSP's reset vector area lives at 3FC0 while the loader runs, so the
            // first 48 words of a section at 0000 are loaded there.
            if (words < 48)
                return fail(f, "the program section at 0000 has fewer than 48 words");
            putBlockHeader(image, true, 0x3FC0, 0x0030);
            // 48 words of three bytes are 144 bytes. A section of 100 words becomes a block of 48
            // at 3FC0 and one of 52 (hex 0034) at 0030 with the other 156 bytes. The 0x00 pushed
            // after them is not part of that count.
            image.insert(image.end(), section.begin(), section.begin() + 144);
            putBlockHeader(image, true, 0x0030, static_cast<uint16_t>(words - 48));
            image.insert(image.end(), section.begin() + 144, section.end());
            image.push_back(0x00);
        } else {
            putBlockHeader(image, program, address, static_cast<uint16_t>(words));
            image.insert(image.end(), section.begin(), section.end());
        }
        // Tested after each section, so the buffer can pass the limit by no more than about one
        // section before the load is refused.
        if (image.size() > LoadImageMax) return fail(f, "the image would exceed 40000 bytes");
    }
}

bool parseFilterList(const std::string& text, std::vector<FilterEntry>& entries,
                     ParseFailure& f)
{
    entries.clear();
    const std::vector<std::string> lines = splitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (blank(l)) continue;
        if (l.size() > CodeLineMax) return fail(f, lineRef(i) + " is longer than 200 characters");
        const size_t c1 = l.find(',');
        // When there is no first comma, c1 is npos and is passed on, so the one test below covers
        // lines with no comma and lines with one.
        const size_t c2 = c1 == std::string::npos ? c1 : l.find(',', c1 + 1);
        if (c2 == std::string::npos)
            return fail(f, lineRef(i) + " does not have three fields", 35, l.substr(0, 40),
                        long(i + 1));
        FilterEntry e;
        e.name = trimField(l.substr(0, c1));
        // Takes everything after the second comma, so a third comma makes the field longer than
        // four characters and the line is refused. "low.dat, 0, 1F40" gives the name low.dat and
        // the address hex 1F40; the middle field is not looked at.
        const std::string addr = trimField(l.substr(c2 + 1));
        uint8_t a[2];
        if (e.name.empty() || addr.size() != 4 || !hexBytes(addr, 2, a))
            return fail(f, lineRef(i) + " is not \"name, -, HHHH\"", 35, l.substr(0, 40),
                        long(i + 1));
        // The name is later joined to the Filters folder, so it must be a plain file name without
        // a path.
        if (e.name.find_first_of("/\\") != std::string::npos || e.name == "." || e.name == "..")
            return fail(f, lineRef(i) + " names a file outside the Filters folder");
        e.address = static_cast<uint16_t>(a[0] << 8 | a[1]);
        // Tested before the push, so seven entries are accepted and the eighth refuses the list.
        if (int(entries.size()) == FilterEntriesMax)
            return fail(f, "it lists more than 7 filters");
        entries.push_back(std::move(e));
    }
    // The list declares no count of its own, so one cut at a line end reads as a
    // shorter list (the loader names what it found); an empty one loads no filter at all.
    if (entries.empty()) return fail(f, "it lists no filters (the file is empty, or cut short)");
    return true;
}

bool parseFilterFile(const std::string& text, std::vector<uint8_t>& words, ParseFailure& f)
{
    words.clear();
    const std::vector<std::string> lines = splitLines(text);
    int count = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // Six characters are the three hex pairs of a program word. The first shorter line, even
        // an empty one, ends the data, and what follows is not checked. If that is the first line,
        // words stays empty and the result is still true.
        if (l.size() < 6) break;
        if (l.size() > CodeLineMax) return fail(f, lineRef(i) + " is longer than 200 characters");
        uint8_t w[3];
        if (!hexBytes(l, 3, w)) return fail(f, lineRef(i) + " is not a program word");
        // The limit matches the filter block's header, where buildLoadImage has a single byte for
        // the word count.
        if (++count > FilterLinesMax) return fail(f, "it has more than 255 lines");
        words.insert(words.end(), w, w + 3);
    }
    return true;
}

std::string loadedFiltersText(const LoadImage& img)
{
    std::string names;
    for (const std::string& n : img.filterNames) names += (names.empty() ? "" : ", ") + n;
    const size_t n = img.filterNames.size();
    // The names are those of the files actually opened, so an EZ load lists the name with its "EZ"
    // prefix.
    return std::to_string(n) + (n == 1 ? " filter" : " filters") + " from filters.kvx: " + names;
}

std::string codeFilePath(const std::string& valeFolder, const std::string& dspFile)
{
    return joinPath(valeFolder, dspFile);
}

std::string filterListPath(const std::string& valeFolder)
{
    return joinPath(joinPath(valeFolder, "Filters"), "filters.kvx");
}

std::string filterFilePath(const std::string& valeFolder, const std::string& name)
{
    return joinPath(joinPath(valeFolder, "Filters"), name);
}

bool isEzVariant(const std::string& dspFileName)
{
    // The size is tested first so that both characters exist. The casts matter because toupper is
    // undefined for negative char values.
    return dspFileName.size() >= 2 && std::toupper(static_cast<unsigned char>(dspFileName[0])) == 'E' &&
           std::toupper(static_cast<unsigned char>(dspFileName[1])) == 'Z';
}

LoadImage buildLoadImage(const LoadImageInput& in, bool quiet)
{
    LoadImage out;
    auto warn = [&](const std::string& text) {
        out.message = text;
        if (!quiet) appMessages().warning(text);
    };
    // Common exit for rejected files. The bytes are cleared so that no partial image leaves with a
    // Refused status; a log entry is written only for a failure that has an error number. In quiet
    // mode the message is still stored in out, but nothing is logged or shown.
    auto refuse = [&](const std::string& what, const std::string& path, const ParseFailure& f) {
        if (f.errorNumber != 0 && !quiet) LogError(f.errorNumber, f.detail, path, f.a);
        out.status = LoadImage::Status::Refused;
        out.bytes.clear();
        warn("The " + what + " " + path + " cannot be loaded: " + f.message +
             ". Nothing was sent.");
        return out;
    };
    auto unreadable = [&](const std::string& what, const std::string& path, ReadResult r) {
        ParseFailure f;
        f.message = r == ReadResult::TooLarge ? "it is larger than any DSP file"
                                              : "it cannot be read";
        return refuse(what, path, f);
    };

    // An alias of out.bytes: what the parser appends through img is already in the result, and
    // clearing either one empties both.
    std::vector<uint8_t>& img = out.bytes;
    if (in.prefix == LoadPrefix::Usb) {
        img.assign(13, '#');
        img.push_back('x');
    } else {
        img = {'$', '$', '$', 0x0D};
    }

    std::string text;
    ReadResult r = readText(in.codeFilePath, text);
    if (r == ReadResult::Missing) {
        out.status = LoadImage::Status::CodeFileMissing;
        warn("Cannot find your DSP code file:  " + in.codeFilePath);
        img.clear();
        return out;
    }
    if (r != ReadResult::Ok) return unreadable("DSP code file", in.codeFilePath, r);
    // Must live until the checksum record is written, since the filter loop below goes on adding
    // to it.
    WordSum sum;
    ParseFailure f;
    if (!parseCodeFile(text, img, sum, f)) return refuse("DSP code file", in.codeFilePath, f);

    r = readText(in.filterListPath, text);
    if (r == ReadResult::Missing) {
        out.status = LoadImage::Status::FilterListMissing;
        warn("Cannot find your Filter code file:  " + in.filterListPath);
        img.clear();
        return out;
    }
    if (r != ReadResult::Ok) return unreadable("filter list", in.filterListPath, r);
    std::vector<FilterEntry> entries;
    if (!parseFilterList(text, entries, f)) return refuse("filter list", in.filterListPath, f);

    // Filter files are looked for beside the list itself, so whoever sets filterListPath also
    // chooses their folder.
    const std::string filters = std::filesystem::path(in.filterListPath).parent_path().string();
    const bool ez = isEzVariant(in.dspFileName);
    std::vector<uint8_t> words;
    for (size_t k = 0; k < entries.size(); ++k) {
        std::string name = entries[k].name;
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // The comparison ignores case but the name keeps its own: "DECINT.DAT" becomes
        // "EZDECINT.DAT", which matters on file systems that distinguish case.
        if (ez && lower == "decint.dat") name = "EZ" + name;
        const std::string path = joinPath(filters, name);
        r = readText(path, text);
        if (r != ReadResult::Ok) {
            // A filter that cannot be opened would leave a hole in the DSP's
            // coefficient memory: the whole load is refused.
            ParseFailure ff;
            ff.message = r == ReadResult::TooLarge ? "it is larger than any DSP file"
                                                   : "it cannot be opened";
            ff.errorNumber = 45;
            ff.detail = name;
            ff.a = long(k + 1);
            return refuse("filter file", path, ff);
        }
        if (!parseFilterFile(text, words, f)) return refuse("filter file", path, f);
        // parseFilterFile adds three bytes at a time, so the division is exact and n is at most
        // 255. That is why the count's high byte can be a fixed 0x00 and its low byte n.
        const size_t n = words.size() / 3;
        for (size_t w = 0; w < n; ++w) sum.addWord3(words[3 * w], words[3 * w + 1], words[3 * w + 2]);
        img.push_back('$');
        img.push_back('D');
        img.push_back('P');
        img.push_back(static_cast<uint8_t>(entries[k].address >> 8));
        img.push_back(static_cast<uint8_t>(entries[k].address & 0xFF));
        img.push_back(0x00);
        img.push_back(static_cast<uint8_t>(n));
        img.insert(img.end(), words.begin(), words.end());
        out.filterNames.push_back(name);
        if (img.size() > LoadImageMax) {
            ParseFailure ff;
            ff.message = "the image would exceed 40000 bytes";
            return refuse("filter file", path, ff);
        }
    }

    // One program word at 37FE holding the word sum: the DSP checks itself with it.
    const uint16_t s = sum.value();
    // The sum fills the first two bytes of the word and the third is zero: a sum of hex 1234 is
    // stored as 12 34 00. The record's own bytes are not part of the sum.
    const uint8_t record[] = {'$', 'D', 'P', 0x37, 0xFE, 0x00, 0x01,
                              static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s & 0xFF), 0x00,
                              0x0D};
    img.insert(img.end(), std::begin(record), std::end(record));
    img.insert(img.end(), 7, '#');
    // The record and trailer add 18 bytes after the last check in the loop, so the limit is tested
    // once more. Staying at or below 40000 also lets the USB transfer announce the length in two
    // bytes.
    if (img.size() > LoadImageMax) {
        ParseFailure ff;
        ff.message = "the image would exceed 40000 bytes";
        return refuse("DSP code file", in.codeFilePath, ff);
    }
    out.wordSum = s;
    out.status = LoadImage::Status::Ok;
    return out;
}

}  // namespace tarvik

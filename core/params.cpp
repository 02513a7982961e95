/*
 * Holds the DSP parameter table and carries it between the parameter files, the USB image, the
 * blocks uploaded from the controller and the serial port. Loading clears the table and lays the
 * user file and then the extra file into it; sending and saving work from what the table then
 * holds. Parameter 65 is computed from 63, so DeriveParam65 has to run after loading and before
 * the values are sent. The two free USB functions touch no table: their callers hand them bytes or
 * take blocks back. Most failures return false and leave their text in lastError_, which the next
 * failure overwrites.
 */
#include "core/params.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "common/file_io.h"
#include "common/runtime.h"
#include "core/error_log.h"
#include "core/settings.h"
#include "link/usb_session.h"
#include "link/vale_com_port.h"

namespace tarvik {

// These numbers are written to the extra file and the others to the user file. XparamsDatText
// lists the same twelve in descending order, so a change here has to be made there too.
const std::array<int, 12> ExtraParamSet = {15, 16, 17, 18, 19, 26, 27, 28, 29, 78, 79, 86};

// ParseParamFile skips two lines before the data without looking at their text, so the header and
// underline must stay exactly two lines.
const char* const ParamFileHeader =
    "Parameter name         User#    Vale# SSBGREEN SSBYELLOW SSBRED CWGREEN CWYELLOW CWRED  "
    "MIN     MAX     x   Page";
const char* const ParamFileUnderline =
    "--------------         -----    ----- -------- --------- ------ ------- -------- -----  "
    "---     ---     -   ----";

namespace {

// Only the comma separates fields for the parser; the blanks and the tab around it are trimmed
// away when a field is read.
constexpr const char* Sep = " ,\t ";  // blank, comma, tab, blank
constexpr const char* Eol = "\r\n";

// The cast keeps bytes from 0x80 up out of the test; as a signed char they would be negative and
// be trimmed like blanks.
bool isTrimChar(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }

// Keeps the low byte, so 300 becomes 44 and -1 becomes 255.
uint8_t mod256(long v) { return static_cast<uint8_t>(static_cast<unsigned long>(v) & 0xFFu); }

// Lines as ParseParamFile takes them: up to the next CR or LF; runs of CR and LF
// between lines are skipped, so empty lines do not count.
class LineReader {
public:
    // Keeps a reference and no copy, so the text must outlive the reader.
    explicit LineReader(const std::string& text) : t_(text) {}
    // 0: a line; 1: end of text; 2: line longer than ParamLineMax.
    int next(std::string& line)
    {
        while (pos_ < t_.size() && (t_[pos_] == '\r' || t_[pos_] == '\n')) ++pos_;
        if (pos_ >= t_.size()) return 1;
        size_t end = pos_;
        while (end < t_.size() && t_[end] != '\r' && t_[end] != '\n') ++end;
        ++lineNo_;
        if (end - pos_ > ParamLineMax) {
            pos_ = end;
            return 2;
        }
        line.assign(t_, pos_, end - pos_);
        pos_ = end;
        return 0;
    }
    // Blank lines are not counted, so in a file that has some this number is lower than the one an
    // editor shows.
    int lineNo() const { return lineNo_; }

private:
    const std::string& t_;
    size_t pos_ = 0;
    int lineNo_ = 0;
};

// Something is at the path (a file, or anything that will be refused when read with a
// reason); "Cannot find" is kept for paths where there is nothing.
bool somethingAt(const std::string& path)
{
    std::error_code ec;
    if (path.empty()) return false;
    const auto st = std::filesystem::status(path, ec);
    // An error other than "nothing there", a denied permission for example, counts as something
    // present; the read that follows can then report the real reason.
    if (ec) return ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory;
    return std::filesystem::exists(st);
}

}  // namespace

bool isExtraParam(int number)
{
    return std::find(ExtraParamSet.begin(), ExtraParamSet.end(), number) != ExtraParamSet.end();
}

std::string trimField(const std::string& s)
{
    // A field of blanks alone ends with b equal to e and comes back empty, which both number
    // parsers refuse.
    size_t b = 0, e = s.size();
    while (b < e && isTrimChar(s[b])) ++b;
    while (e > b && isTrimChar(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Reads decimal, or hexadecimal after "$" or "0x", with the sign ahead of the prefix: "-$10" is
// -16. On failure value is left untouched, so the caller chooses the fallback.
bool parseParamInt(const std::string& textIn, long& value)
{
    const std::string text = trimField(textIn);
    if (text.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (text[i] == '+' || text[i] == '-') {
        neg = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a prefix with no digits behind it is not a number.
    if (i >= text.size()) return false;
    long long v = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    auto [p, ec] = std::from_chars(first, last, v, base);
    // The whole field has to be consumed, so "12a" is refused and not read as 12.
    if (ec != std::errc() || p != last) return false;
    if (neg) v = -v;
    // The integers of the files are 32-bit, as the original conversion's.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<long>(v);
    return true;
}

// Turns a decimal factor into hundredths in one byte: "1.5" gives 150, and "3" gives 300, of which
// the low byte 44 is kept. errorNumber is 6 for text that is not a number, 8 for one out of range
// and 0 on success; hundredths changes only on success.
bool parseMultiplier(const std::string& textIn, uint8_t& hundredths, int& errorNumber)
{
    const std::string text = trimField(textIn);
    errorNumber = 6;
    if (text.empty()) return false;
    // Plain decimal syntax only: sign, digits, one ".", optional exponent.
    size_t i = 0;
    bool neg = false;
    if (text[i] == '+' || text[i] == '-') {
        neg = text[i] == '-';
        ++i;
    }
    const std::string body = text.substr(i);
    if (body.empty()) return false;
    bool digits = false, dot = false, exp = false;
    // The syntax is checked by hand because from_chars would also take words such as "inf" and
    // "nan".
    for (size_t k = 0; k < body.size(); ++k) {
        const char c = body[k];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !dot && !exp) {
            dot = true;
        } else if ((c == 'e' || c == 'E') && digits && !exp) {
            exp = true;
            // Steps over the exponent's sign; the next line then insists on something after it, so
            // "1e+" is refused.
            if (k + 1 < body.size() && (body[k + 1] == '+' || body[k + 1] == '-')) ++k;
            if (k + 1 >= body.size()) return false;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    double d = 0;
    auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), d,
                                   std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        errorNumber = 8;
        return false;
    }
    if (ec != std::errc() || p != body.data() + body.size()) return false;
    if (neg) d = -d;
    const double scaled = d * 100.0;
    errorNumber = 8;
    // Tested before the cast below, since converting a double that does not fit the integer type
    // is undefined.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 2147483647.0) return false;
    // Halves to even (the default rounding mode of nearbyint).
    const long long r = static_cast<long long>(std::nearbyint(scaled));
    hundredths = static_cast<uint8_t>(static_cast<unsigned long long>(r) & 0xFFu);
    errorNumber = 0;
    return true;
}

// Writes hundredths in the short form of the files: 5 gives ".05", 100 gives "1", 150 gives
// "1.50". parseMultiplier rounds each form back to the same byte, so saving and loading do not
// shift a multiplier.
std::string formatMultiplier(uint8_t m)
{
    if (m == 0) return "0";
    if (m == 100) return "1";
    char buf[16];
    if (m < 100)
        std::snprintf(buf, sizeof buf, ".%02u", static_cast<unsigned>(m));
    else
        std::snprintf(buf, sizeof buf, "%u.%02u", static_cast<unsigned>(m / 100),
                      static_cast<unsigned>(m % 100));
    return buf;
}

std::string changeFileExt(const std::string& path, const std::string& ext)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    // A dot ahead of the last slash belongs to a folder name: "a.b/file" gets the extension
    // appended and is not cut at "a".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ext;
    return path.substr(0, dot) + ext;
}

// ---------------------------------------------------------------------------

TParams::TParams(const SettingsStore& settings, const PlatformPlaces& places)
{
    // The order matters: the main settings name the Vale folder, that folder holds the settings
    // naming the parameter file, and only then can the paths be built.
    RegIniData_type reg;
    ReadMainSettings(settings, reg, places);
    KvxIniData_type kvx;
    ReadKvxIni(reg.ValeFolder, kvx);
    buildPaths(reg.ValeFolder, kvx.ParamsFile);
    ResetTable();
}

TParams::TParams(const std::string& valeFolder, const std::string& paramsFile)
{
    buildPaths(valeFolder, paramsFile);
    ResetTable();
}

void TParams::buildPaths(const std::string& valeFolder, const std::string& paramsFile)
{
    ValeFolder = valeFolder;
    const std::string filters = joinPath(valeFolder, "Filters");
    UserParamPath = joinPath(valeFolder, paramsFile);
    XparamsPath = joinPath(filters, "xparams.kvx");
    XparamsDatPath = joinPath(filters, "xparams.dat");
    Ad603Path = joinPath(filters, "AD603.dat");
}

// Colours and modes count from 1. An index out of range reads as PresetNotSet, so a caller cannot
// tell it from an unset preset.
uint8_t TParams::preset(int n, int colour, int mode) const
{
    if (n < ParamFirst || n > ParamLast || colour < 1 || colour > 3 || mode < 1 || mode > 2)
        return PresetNotSet;
    return PresetValues[n][colour][mode];
}

void TParams::setPreset(int n, int colour, int mode, uint8_t value)
{
    if (n < ParamFirst || n > ParamLast || colour < 1 || colour > 3 || mode < 1 || mode > 2)
        return;
    PresetValues[n][colour][mode] = value;
}

// A yellow or red preset holding PresetUseBackup takes the green one of the same mode. Green has
// nothing further to fall back on and is returned as stored.
uint8_t TParams::effectivePreset(int n, int colour, int mode) const
{
    const uint8_t v = preset(n, colour, mode);
    if (v == PresetUseBackup && colour != ColourGreen) return preset(n, ColourGreen, mode);
    return v;
}

// Tells whether any line with a name has been stored since the last reset.
bool TParams::hasNames() const
{
    for (int n = ParamFirst; n <= ParamLast; ++n)
        if (!ParamNames[n].empty()) return true;
    return false;
}

void TParams::ResetTable()
{
    // Parsing only ever raises MaxPage, so without this a page count from an earlier load would
    // remain.
    MaxPage = 1;
    for (int n = 0; n <= ParamLast; ++n) {
        for (auto& c : PresetValues[n]) c.fill(PresetNotSet);
        UserNo[n] = 0;
        MinValue[n] = 0;
        MaxValue[n] = 0;
        Page[n] = 0;
        Multiplier[n] = 1;
        ParamNames[n].clear();
    }
}

// Stores line after line into the table without clearing it first, which lets LoadParams lay two
// files over each other. Success means an "END FILE" line or parameter 99 was reached; on failure
// the lines stored before the bad one stay in the table.
bool TParams::ParseParamFile(const std::string& text, const std::string& fileName, bool warn)
{
    // Used for text that breaks the file format; only these refusals raise a message, and only
    // when warn is set. The other failures here set lastError_, some with a log entry.
    auto refuse = [&](const std::string& why) {
        lastError_ = "The parameter file " + (fileName.empty() ? std::string("") : fileName + " ") +
                     "is not in the parameter file format: " + why +
                     ". The parameters were not loaded.";
        if (warn) appMessages().warning(lastError_);
        return false;
    };
    LineReader lines(text);
    std::string line;
    for (int h = 0; h < 2; ++h) {
        const int r = lines.next(line);
        if (r == 2) return refuse("line " + std::to_string(lines.lineNo()) +
                                  " is longer than 200 characters");
        if (r != 0) {
            LogError(5, fileName, "", h + 1);
            lastError_ = "Cannot read the header lines of " + fileName;
            return false;
        }
    }
    // Each column's value on the previous line (0 on the first).
    long prev[14] = {};
    // Serves the multiplier column in the same way, apart because its value is hundredths and not
    // a plain integer.
    uint8_t prevX = 0;
    // Goes into the log entries, so a bad field can be found by the last parameter stored before
    // it.
    int lastStored = 0;
    for (;;) {
        const int r = lines.next(line);
        if (r == 2)
            return refuse("line " + std::to_string(lines.lineNo()) +
                          " is longer than 200 characters");
        if (r == 1) {
            // A file that ends without "END FILE" (and before parameter 99).
            LogError(60, fileName, "END FILE missing", lines.lineNo(), lastStored);
            lastError_ = "The parameter file " + fileName + " ends without its END FILE line";
            return false;
        }
        // Only the first eight characters count: text after them is ignored, but a blank in front
        // makes it an ordinary line.
        if (line.compare(0, 8, "END FILE") == 0) return true;

        // Split: the first 12 commas end fields 1 to 12, the rest is field 13.
        std::array<std::string, 14> f;
        size_t start = 0;
        int commas = 0;
        for (int k = 1; k <= 12; ++k) {
            const size_t c = line.find(',', start);
            if (c == std::string::npos) break;
            f[k] = line.substr(start, c - start);
            start = c + 1;
            ++commas;
        }
        if (commas < 12) {
            lastError_ = "A line of " + fileName + " has fewer than 13 fields";
            return false;
        }
        // Extra commas stay in field 13, which is then no number: the error is logged and the page
        // repeats the previous line's.
        f[13] = line.substr(start);

        long v[14] = {};
        uint8_t x = prevX;
        for (int col = 2; col <= 13; ++col) {
            if (col == 12) {
                int err = 0;
                uint8_t m = 0;
                if (parseMultiplier(f[col], m, err)) {
                    x = m;
                } else {
                    LogError(err, f[col], "", col, lastStored);
                    x = prevX;
                }
                continue;
            }
            long n = 0;
            if (parseParamInt(f[col], n)) {
                v[col] = n;
            } else {
                LogError(9, f[col], "", col, lastStored);
                v[col] = prev[col];
            }
        }
        // This becomes an array index, so it is checked before anything is stored. An unreadable
        // number on the first line falls back to 0 and is refused here.
        const long number = v[3];
        if (number < ParamFirst || number > ParamLast)
            return refuse("line " + std::to_string(lines.lineNo()) + " names parameter " +
                          std::to_string(number) + ", outside 1 to 99");
        ParamNames[number] = trimField(f[1]);
        UserNo[number] = mod256(v[2]);
        PresetValues[number][ColourGreen][ModeSsb] = mod256(v[4]);
        PresetValues[number][ColourYellow][ModeSsb] = mod256(v[5]);
        PresetValues[number][ColourRed][ModeSsb] = mod256(v[6]);
        PresetValues[number][ColourGreen][ModeCw] = mod256(v[7]);
        PresetValues[number][ColourYellow][ModeCw] = mod256(v[8]);
        PresetValues[number][ColourRed][ModeCw] = mod256(v[9]);
        MinValue[number] = mod256(v[10]);
        MaxValue[number] = mod256(v[11]);
        Multiplier[number] = x;
        Page[number] = mod256(v[13]);
        if (Page[number] > MaxPage) MaxPage = Page[number];
        // Saved after the fallbacks were applied, so a column that is bad on several lines in a
        // row keeps its last good value.
        for (int col = 2; col <= 13; ++col) prev[col] = v[col];
        prevX = x;
        lastStored = static_cast<int>(number);
        // Parameter 99 ends the file by itself; whatever follows, "END FILE" included, is not
        // read.
        if (number >= ParamLast) return true;
    }
}

// Adds one file to the table as it stands; clearing it beforehand is LoadParams' work. The size
// cap keeps a wrongly chosen large file from being read whole.
bool TParams::LoadParamFile(const std::string& path)
{
    std::string text;
    const FileReadResult r = readFileCapped(path, ParamFileBufferSize, text);
    if (!r.ok()) {
        if (r.status == ReadStatus::TooLarge)
            lastError_ = "The parameter file " + path + " is larger than " +
                         std::to_string(ParamFileBufferSize) +
                         " bytes and is not in the parameter file format. The parameters were "
                         "not loaded.";
        else if (r.status == ReadStatus::NotAFile)
            lastError_ = "Cannot read your parameter file:  " + path + " (it is not a file)";
        else if (!r.reason.empty())
            lastError_ = "Cannot read your parameter file:  " + path + " (" + r.reason + ")";
        else
            lastError_ = "Cannot read your parameter file:  " + path;
        appMessages().warning(lastError_);
        return false;
    }
    return ParseParamFile(text, path);
}

bool TParams::LoadParams()
{
    // UploadParams copies this text after a load, so an older failure must not linger in it.
    lastError_.clear();
    if (!somethingAt(UserParamPath)) {
        lastError_ = "Cannot find your parameter file:  " + UserParamPath;
        appMessages().warning(lastError_);
        return false;
    }
    if (!somethingAt(XparamsPath)) {
        lastError_ = "Cannot find your parameter file:  " + XparamsPath;
        appMessages().warning(lastError_);
        return false;
    }
    // Both paths have been looked at by now, so a missing file leaves the old table intact. A
    // failure from here on leaves it empty or partly filled.
    ResetTable();
    if (!LoadParamFile(UserParamPath)) return false;
    // Read second, so its line wins where both files name the same parameter.
    return LoadParamFile(XparamsPath);
}

// Builds a line in the column order ParseParamFile expects. The name and its comma are padded to
// 25 characters; a longer name just pushes the rest to the right.
std::string TParams::ParamLine(int n) const
{
    if (n < ParamFirst || n > ParamLast) return {};
    std::string s = ParamNames[n] + ", ";
    if (s.size() < 25) s.append(25 - s.size(), ' ');
    const auto& p = PresetValues[n];
    const std::string fields[12] = {
        std::to_string(UserNo[n]),
        std::to_string(n),
        std::to_string(p[ColourGreen][ModeSsb]),
        std::to_string(p[ColourYellow][ModeSsb]),
        std::to_string(p[ColourRed][ModeSsb]),
        std::to_string(p[ColourGreen][ModeCw]),
        std::to_string(p[ColourYellow][ModeCw]),
        std::to_string(p[ColourRed][ModeCw]),
        std::to_string(MinValue[n]),
        std::to_string(MaxValue[n]),
        formatMultiplier(Multiplier[n]),
        std::to_string(Page[n]),
    };
    for (int k = 0; k < 12; ++k) {
        // Eleven separators and the comma after the name make the twelve commas the parser
        // requires.
        if (k > 0) s += Sep;
        s += fields[k];
    }
    return s;
}

// Writes only entries that have a name, so a table that was never loaded yields the header and
// "END FILE" alone.
std::string TParams::ParamFileText(bool extra)
{
    std::string out;
    out.reserve(12000);
    out += ParamFileHeader;
    out += Eol;
    out += ParamFileUnderline;
    out += Eol;
    for (int n = ParamFirst; n <= ParamLast; ++n) {
        if (ParamNames[n].empty() || isExtraParam(n) != extra) continue;
        // This changes the table and not just the text: after a save, the green presets of named
        // parameters 1 to 9 are 0 in memory too. It happens only for the user file, as none of
        // these numbers is an extra one.
        if (n <= 9) {
            PresetValues[n][ColourGreen][ModeSsb] = 0;
            PresetValues[n][ColourGreen][ModeCw] = 0;
        }
        out += ParamLine(n);
        out += Eol;
    }
    out += "END FILE";
    out += Eol;
    return out;
}

bool TParams::WriteParamFile(const std::string& path, bool extra)
{
    if (writeFileAtomically(path, ParamFileText(extra))) return true;
    lastError_ = "Cannot write the parameter file:  " + path;
    appMessages().warning(lastError_);
    return false;
}

// Gives 64 lines of six hex digits, 52 of zeros and then 12 with number, green SSB and green CW
// preset. Parameter 86 with presets 10 and 20 becomes "560A14".
std::string TParams::XparamsDatText() const
{
    std::string out;
    for (int i = 0; i < 52; ++i) {
        out += "000000";
        out += Eol;
    }
    static const int order[12] = {86, 79, 78, 29, 28, 27, 26, 19, 18, 17, 16, 15};
    for (int n : order) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02X%02X%02X", static_cast<unsigned>(n),
                      static_cast<unsigned>(PresetValues[n][ColourGreen][ModeSsb]),
                      static_cast<unsigned>(PresetValues[n][ColourGreen][ModeCw]));
        out += buf;
        out += Eol;
    }
    return out;
}

bool TParams::WriteXparamsDat(const std::string& path)
{
    if (writeFileAtomically(path, XparamsDatText())) return true;
    lastError_ = "Cannot write the file:  " + path;
    appMessages().warning(lastError_);
    return false;
}

bool TParams::SaveParams(bool backup)
{
    const std::string user = backup ? changeFileExt(UserParamPath, ".BAK") : UserParamPath;
    const std::string extra = backup ? changeFileExt(XparamsPath, ".BAK") : XparamsPath;
    // The three files belong together: all are prepared before any replaces its old
    // copy, so a folder that cannot be written leaves the old set whole.
    const std::vector<FileWrite> files = {
        {user, ParamFileText(false)}, {extra, ParamFileText(true)}, {XparamsDatPath, XparamsDatText()}};
    std::string failed, why;
    if (writeFilesTogether(files, &failed, &why)) return true;
    lastError_ = "Cannot write the file:  " + failed + (why.empty() ? "" : " (" + why + ")");
    appMessages().warning(lastError_);
    return false;
}

// Takes one table entry from each line, the hex digits in its third and fourth characters: "001F"
// gives 31. Blank lines are not skipped here but refused, and lines past the table's size are
// ignored. Entries read before a bad line have already replaced the old ones.
bool TParams::ParseAd603Text(const std::string& text)
{
    size_t pos = 0;
    for (int i = 0; i < Ad603TableSize; ++i) {
        if (pos >= text.size()) {
            LogError(12, Ad603Path, "line missing", i);
            return false;
        }
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
        long v = 0;
        // The length test must come first, as substr(2, 2) throws on a line shorter than two
        // characters. The trimmed size refuses a single digit followed by a blank, which
        // parseParamInt would accept.
        if (line.size() < 4 || !parseParamInt("$" + line.substr(2, 2), v) ||
            trimField(line.substr(2, 2)).size() != 2) {
            LogError(12, Ad603Path, line.substr(0, 40), i);
            return false;
        }
        Ad603Table[i] = mod256(v);
    }
    return true;
}

// Failures go to the error log only; no message is raised and lastError_ keeps its earlier text.
bool TParams::LoadAd603Table()
{
    std::string text;
    const FileReadResult r = readFileCapped(Ad603Path, 1 << 20, text);
    if (!r.ok()) {
        LogError(12, Ad603Path, r.status == ReadStatus::TooLarge ? "file too large" : "cannot open");
        return false;
    }
    return ParseAd603Text(text);
}

void TParams::DeriveParam65(int colour)
{
    if (colour < 1 || colour > 3) return;
    const unsigned v63 = PresetValues[63][colour][ModeSsb];
    // A 63 of 80 gives 60 + 45 = 105. Even 255 gives only 191 + 45 = 236, so the result fits the
    // byte. The CW preset of 65 is left alone.
    PresetValues[65][colour][ModeSsb] = static_cast<uint8_t>((v63 * 75 / 100 + 45) & 0xFF);
}

// Lays the table out as ten sections, each 13 "#", a CR and one byte per parameter from
// ParamImageFirst on, closed by 8 "#". Nothing names a section, so their order is the format. A
// value of 35 is the same byte as "#", so searching for "#" does not reliably find a section
// start.
std::vector<uint8_t> TParams::BuildParamImage() const
{
    std::vector<uint8_t> img;
    img.reserve(ParamImageSize);
    auto section = [&](auto value) {
        img.insert(img.end(), 13, '#');
        img.push_back(0x0D);
        for (int n = ParamImageFirst; n <= ParamLast; ++n) img.push_back(value(n));
    };
    section([&](int n) { return PresetValues[n][ColourGreen][ModeSsb]; });
    section([&](int n) { return PresetValues[n][ColourYellow][ModeSsb]; });
    section([&](int n) { return PresetValues[n][ColourRed][ModeSsb]; });
    section([&](int n) { return MaxValue[n]; });
    section([&](int n) { return MinValue[n]; });
    section([&](int n) { return PresetValues[n][ColourGreen][ModeCw]; });
    section([&](int n) { return PresetValues[n][ColourYellow][ModeCw]; });
    section([&](int n) { return PresetValues[n][ColourRed][ModeCw]; });
    // Only the last digit of the user number goes out: 27 is sent as 7.
    section([&](int n) { return static_cast<uint8_t>(UserNo[n] % 10); });
    section([&](int n) { return Multiplier[n]; });
    img.insert(img.end(), 8, '#');
    return img;
}

// Reads the files afresh, so unsaved changes in the table are lost. An empty result can only mean
// that loading failed, as a built image has at least its "#" marks.
std::vector<uint8_t> TParams::ParamImageFromFiles()
{
    if (!LoadParams()) return {};
    for (int c = ColourGreen; c <= ColourRed; ++c) DeriveParam65(c);
    return BuildParamImage();
}

bool TParams::SendParamsUsb(TUsb& usb)
{
    const std::vector<uint8_t> img = ParamImageFromFiles();
    if (img.empty()) return false;
    return SendParamImageUsb(usb, img);
}

bool sendParamImageUsb(TUsb& usb, const std::vector<uint8_t>& img)
{
    Clock& clock = appClock();
    for (size_t off = 0; off < img.size(); off += ParamPieceSize) {
        // The last piece may be shorter than ParamPieceSize.
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(ParamPieceSize, img.size() - off));
        if (!usb.WriteBlock(img.data() + off, n)) return false;
        clock.pause(20);
    }
    // Nothing answers the image: only the device can say whether its last bytes left.
    return usb.WritesDelivered();
}

bool TParams::SendParamImageUsb(TUsb& usb, const std::vector<uint8_t>& img)
{
    if (sendParamImageUsb(usb, img)) return true;
    lastError_ = "DSP params transmission failed";
    return false;
}

// The block needs ten "#" and then one byte per parameter from ParamImageFirst to ParamLast. The
// marks are checked before the table is touched. colour and mode index the table directly, so they
// have to be valid.
bool TParams::StoreUploadBlock(const uint8_t* block, int colour, int mode)
{
    for (int i = 0; i < 10; ++i)
        if (block[i] != '#') return false;
    for (int n = ParamImageFirst; n <= ParamLast; ++n)
        PresetValues[n][colour][mode] = block[10 + (n - ParamImageFirst)];
    return true;
}

// Reads one block per mode and colour and stops at the first that is missing or malformed. A block
// carries no mode or colour, only its place in the sequence, so reading on past a gap would assign
// presets wrongly. The blocks before it are still returned along with the error.
std::vector<std::vector<uint8_t>> readParamUpload(TUsb& usb, std::string& error)
{
    std::vector<std::vector<uint8_t>> blocks;
    error.clear();
    appClock().pause(200);
    for (int i = 0; i < (ModeCw - ModeSsb + 1) * (ColourRed - ColourGreen + 1); ++i) {
        std::vector<uint8_t> block(ParamUploadBlockSize);
        if (!usb.ReadBlock(block.data(), ParamUploadBlockSize)) {
            error = "A parameter block did not arrive";
            return blocks;
        }
        if (std::count(block.begin(), block.begin() + 10, uint8_t('#')) != 10) {
            error = "A parameter block did not begin with its 10 \"#\"";
            return blocks;
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

bool TParams::takeParamUpload(const std::vector<std::vector<uint8_t>>& blocks, const std::string& readError,
                              bool loaded, const std::string& loadError)
{
    // The blocks that came are taken, in their order, up to one that did not.
    size_t i = 0;
    // The same order as the transfer: green, yellow and red for SSB, then for CW, so the fourth
    // block is green CW.
    for (int mode = ModeSsb; mode <= ModeCw; ++mode)
        for (int colour = ColourGreen; colour <= ColourRed; ++colour)
            if (i < blocks.size()) StoreUploadBlock(blocks[i++].data(), colour, mode);
    // A read error is reported ahead of a load failure, and either one prevents saving; the
    // presets already stored stay in the table.
    if (!readError.empty()) {
        lastError_ = readError;
        return false;
    }
    if (!loaded) {
        // Sound form: writing the files from a table that was not read from them
        // would replace good files with lines missing (or none at all).
        lastError_ = "Presets received, but not saved: " + loadError;
        return false;
    }
    return SaveParams(false);
}

bool TParams::UploadParams(TUsb& usb)
{
    // Loaded first because the blocks bring presets only: names, limits, multipliers and pages
    // must come from the files before they can be written again. A failed load does not stop the
    // reading, so the presets still reach the table.
    const bool loaded = LoadParams();
    const std::string loadError = lastError_;
    std::string readError;
    const auto blocks = readParamUpload(usb, readError);
    return takeParamUpload(blocks, readError, loaded, loadError);
}

bool TParams::SendDirectParam(ValeComPort& port, uint8_t number, uint8_t value)
{
    const uint8_t bytes[3] = {0x7E, number, value};
    bool ok = true;
    for (uint8_t b : bytes) {
        appClock().pause(2);
        // The write stands before "&& ok" so that a failed byte does not keep the remaining ones
        // from being sent.
        ok = port.writeByte(b) && ok;
    }
    return ok;
}

bool TParams::SendParamsDirect(ValeComPort& port, const std::string& portName)
{
    if (!LoadParams()) return false;
    return SendLoadedParamsDirect(port, portName);
}

// Sends only the green SSB presets, as they are in the table. A failed write does not stop the
// sequence; it only makes the final result false.
bool TParams::SendLoadedParamsDirect(ValeComPort& port, const std::string& portName)
{
    if (!port.isOpen() && !port.open(portName)) {
        lastError_ = "Failed to open serial port " + portName;
        appMessages().error(lastError_);
        return false;
    }
    Clock& clock = appClock();
    bool ok = true;
    clock.pause(50);
    ok = SendDirectParam(port, 108, 1) && ok;
    clock.pause(50);
    for (int n = 1; n <= 9; ++n) {
        // The pause comes before the test, so unset presets cost time as well: 9 times 400 ms, 3.6
        // s in all.
        clock.pause(400);
        const uint8_t v = PresetValues[n][ColourGreen][ModeSsb];
        if (v != PresetNotSet) ok = SendDirectParam(port, static_cast<uint8_t>(n), v) && ok;
    }
    // Must run before the loop reaches 65; green alone is enough, since no other colour is sent
    // here.
    DeriveParam65(ColourGreen);
    for (int n = 10; n <= ParamLast; ++n) {
        const uint8_t v = PresetValues[n][ColourGreen][ModeSsb];
        if (v < PresetUseBackup)
            ok = SendDirectParam(port, static_cast<uint8_t>(n), v) && ok;
        else if (v == PresetUseBackup)  // the backup value: the green SSB preset itself
            ok = SendDirectParam(port, static_cast<uint8_t>(n),
                                 PresetValues[n][ColourGreen][ModeSsb]) && ok;
    }
    clock.pause(50);
    // Sent even after failed writes, so the 1 sent for 108 at the start is still followed by its
    // 0.
    ok = SendDirectParam(port, 108, 0) && ok;
    // Closes the port even when the caller had opened it, so it must be opened again before
    // further use.
    port.close();
    if (!ok) lastError_ = "Not every parameter byte was taken by the serial port " + portName;
    return ok;
}

}  // namespace tarvik

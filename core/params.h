#pragma once
// TParams: the DSP parameter set. Up to 99 numbered parameters, each with
// a name, display information (minimum, maximum, multiplier, page) and six presets
// (colour green/yellow/red x mode SSB/CW); the 42-entry AD603 gain table. Reads and
// writes the user parameter file and the extra-parameter file, writes
// "Filters/xparams.dat", reads "Filters/AD603.dat", builds the 1048-byte parameter
// image, reads the six preset blocks back from the controller and sends the green
// SSB presets straight to the DSP over the COM port.
//
// Indexing keeps the natural numbers: parameter numbers 1..99 (index 0 unused), colours
// 1..3 (index 0 unused), modes 1..2 (index 0 unused), Ad603Table 0..41.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class SettingsStore;
class TUsb;
class ValeComPort;
struct PlatformPlaces;

constexpr int ParamFirst = 1;
constexpr int ParamLast = 99;

// Colour sets (1 green, 2 yellow, 3 red) and modes (1 SSB, 2 CW).
constexpr int ColourGreen = 1;
constexpr int ColourYellow = 2;
constexpr int ColourRed = 3;
constexpr int ModeSsb = 1;
constexpr int ModeCw = 2;

// Preset values with a meaning of their own.
constexpr uint8_t PresetNotSet = 255;
constexpr uint8_t PresetUseBackup = 254;

// The image and the upload blocks.
constexpr int ParamImageFirst = 10;                   // parameters 10..99 are sent
constexpr int ParamImageCount = 90;
constexpr int ParamImageSectionSize = 104;            // 13 "#" + CR + 90 values
constexpr int ParamImageSize = 10 * 104 + 8;          // 1048
constexpr int ParamUploadBlockSize = 100;             // 10 "#" + 90 values
constexpr int ParamPieceSize = 64;

// Buffer sizes; a file outside them is refused.
constexpr size_t ParamFileBufferSize = 32768;         // "10000 bytes or more"
constexpr size_t ParamLineMax = 200;

constexpr int Ad603TableSize = 42;

// ExtraParamSet: 15, 16, 17, 18, 19, 26, 27, 28, 29, 78, 79, 86; kept in the
// extra-parameter file, all others in the user parameter file.
extern const std::array<int, 12> ExtraParamSet;
bool isExtraParam(int number);

// The exact first two lines of a parameter file.
extern const char* const ParamFileHeader;
extern const char* const ParamFileUnderline;

// The "x" column: text -> hundredths (halves to even) and back (".50", "1", "1.50").
bool parseMultiplier(const std::string& text, uint8_t& hundredths, int& errorNumber);
std::string formatMultiplier(uint8_t hundredths);

// Integers as the files write them: decimal, or hexadecimal after a leading "$"
// (also "0x"), optional sign; false when the text is not such a number.
bool parseParamInt(const std::string& text, long& value);

// Trims blanks and control characters at both ends.
std::string trimField(const std::string& s);

// Replaces the extension of the file name (the ".BAK" backups).
std::string changeFileExt(const std::string& path, const std::string& ext);

class TParams {
public:
    using PresetSet = std::array<std::array<uint8_t, 3>, 4>;  // [colour 1..3][mode 1..2]

    // Reads the main settings and kvx.ini and builds the four paths.
    TParams(const SettingsStore& settings, const PlatformPlaces& places);
    // The four paths from a Vale folder and the ParamsFile name of kvx.ini.
    TParams(const std::string& valeFolder, const std::string& paramsFile);

    // ---- The table (read directly by the DSP panel) ----
    std::array<std::string, 100> ParamNames{};
    std::array<uint8_t, 100> UserNo{};
    std::array<PresetSet, 100> PresetValues{};  // PresetValues[n][colour][mode]
    std::array<uint8_t, 100> MinValue{};
    std::array<uint8_t, 100> MaxValue{};
    std::array<uint8_t, 100> Multiplier{};      // hundredths: 0.50 is 50
    std::array<uint8_t, 100> Page{};
    uint8_t MaxPage = 1;
    std::array<uint8_t, Ad603TableSize> Ad603Table{};

    // ---- Paths, fixed at construction ----
    std::string ValeFolder;
    std::string UserParamPath;   // Vale folder + ParamsFile
    std::string XparamsPath;     // Vale folder + "Filters/xparams.kvx"
    std::string XparamsDatPath;  // Vale folder + "Filters/xparams.dat"
    std::string Ad603Path;       // Vale folder + "Filters/AD603.dat"

    // Convenience accessors (bounds-checked; out of range reads give 255 / no-op).
    uint8_t preset(int number, int colour, int mode) const;
    void setPreset(int number, int colour, int mode, uint8_t value);
    // The value the DSP uses: 254 in yellow/red means the green value of that mode.
    uint8_t effectivePreset(int number, int colour, int mode) const;

    // ---- Operations ----
    // True when both files were read and parsed. Missing file: warning
    // "Cannot find your parameter file:  " + path. A file outside the format (too
    // large, a line over 200 characters, a number outside 1..99): a warning naming
    // the file and the reason, false.
    bool LoadParams();
    // Writes the user file, the extra-parameter file (to ".BAK" when backup) and
    // xparams.dat together: all three temporaries are written before any is renamed
    // over its file, so a failure leaves the old set. False when a write failed
    // (reported).
    bool SaveParams(bool backup);
    // Fills Ad603Table from "Filters/AD603.dat"; failures: LogError 12. True when
    // all 42 lines were read.
    bool LoadAd603Table();
    // After the loader sent "$$$DSP_P": LoadParams, derive 65, build the image, send
    // it in 64-byte pieces with 20 ms after each.
    bool SendParamsUsb(TUsb& usb);
    // The pieces of an image already built (ParamImageFromFiles): the loader reads and
    // checks the files before its first command, then sends what it checked.
    bool SendParamImageUsb(TUsb& usb, const std::vector<uint8_t>& image);
    // After the loader sent "$$$DSP_S": LoadParams, 200 ms, six 100-byte blocks,
    // SaveParams(false). Sound form: when LoadParams failed, the presets are read
    // into memory but no file is written and the result is false (lastError()).
    bool UploadParams(TUsb& usb);
    // The upload's halves around the wire (readParamUpload): what the blocks that came
    // are taken into, the files written only when they were read (loaded) before.
    // readError is the read's failure ("" when all six came and began with "#").
    bool takeParamUpload(const std::vector<std::vector<uint8_t>>& blocks, const std::string& readError,
                         bool loaded, const std::string& loadError);
    // Green SSB presets straight to the DSP over the COM port, framed by
    // parameter 108 = 1 / 0. Opens the port on portName when closed; closes it.
    // False when nothing or not all of it went out (files unreadable, port not
    // opened, a write refused), so the loader does not report the set as sent.
    bool SendParamsDirect(ValeComPort& port, const std::string& portName);
    // The same from the table as it stands (after a LoadParams the caller checked).
    bool SendLoadedParamsDirect(ValeComPort& port, const std::string& portName);
    // "~", number, value; 2 ms before each byte. False when a byte was refused.
    bool SendDirectParam(ValeComPort& port, uint8_t number, uint8_t value);
    // SSB preset of 65 in colour := SSB preset of 63 * 75 / 100 + 45.
    void DeriveParam65(int colour);

    // ---- Building blocks (tests, the loader, tarvik-cli, the fuzzers) ----
    // LoadParams step 2: every preset 255, UserNo/Min/Max/Page 0, Multiplier 1,
    // names empty, MaxPage 1.
    void ResetTable();
    // Parses one file's text into the table (header, underline, lines, END FILE).
    // Field errors go through LogError and the parse goes on; a line with fewer than
    // 12 commas fails without a message; a refusal sets lastError() and warns when
    // warn is true.
    bool ParseParamFile(const std::string& text, const std::string& fileName = "",
                        bool warn = true);
    // Reads one file into the table through the file buffer (size check included).
    bool LoadParamFile(const std::string& path);
    // One written parameter line (without CR LF).
    std::string ParamLine(int number) const;
    // The whole text WriteParamFile writes (sets green presets of 1..9 to 0 first).
    std::string ParamFileText(bool extra);
    bool WriteParamFile(const std::string& path, bool extra);
    // "Filters/xparams.dat": 52 lines "000000", then the extra set from 86 down.
    std::string XparamsDatText() const;
    bool WriteXparamsDat(const std::string& path);
    // The 1048-byte image of the current table (no LoadParams, no DeriveParam65).
    std::vector<uint8_t> BuildParamImage() const;
    // LoadParams, DeriveParam65 for 1..3, BuildParamImage; empty on failure.
    std::vector<uint8_t> ParamImageFromFiles();
    // Parses the AD603 file text (42 lines, characters 3 and 4 hexadecimal).
    bool ParseAd603Text(const std::string& text);
    // Stores one received upload block; false when its 10 "#" are missing.
    bool StoreUploadBlock(const uint8_t* block, int colour, int mode);
    // True when the table holds at least one named parameter.
    bool hasNames() const;

    // What the last failed operation reported, for labels and tarvik-cli.
    const std::string& lastError() const { return lastError_; }

private:
    void buildPaths(const std::string& valeFolder, const std::string& paramsFile);
    std::string lastError_;
};

// The parameter image after its "$$$DSP_P", in pieces of ParamPieceSize with 20 ms
// after each; true when every byte left the device.
bool sendParamImageUsb(TUsb& usb, const std::vector<uint8_t>& image);
// The preset upload's read after its "$$$DSP_S": 200 ms, then six blocks of
// ParamUploadBlockSize (SSB green, yellow, red, then CW), each beginning with ten "#".
// Stops at the first that does not come or does not begin so; error says which.
std::vector<std::vector<uint8_t>> readParamUpload(TUsb& usb, std::string& error);

}  // namespace tarvik

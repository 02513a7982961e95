#pragma once
// The controller's EEMEM settings image and its mirror, "QueltaEemem.ini" in the Vale
// folder. The file is the master copy on the PC and the user's editing surface: the
// frame reads it at start, every change to the image is written through at once, and
// every transfer to the controller starts from a fresh read.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/file_io.h"

namespace tarvik {

// One frequency-and-mode memory ("F+M slot").
struct FmSlot {
    int32_t Freq = 0;    // Hz
    int32_t Mode = 0;    // mode code
    int32_t Filter = 0;  // filter-width code
    int32_t IP3 = 0;     // IP3/NF choice
    int32_t Colour = 0;  // DSP parameter colour
    bool operator==(const FmSlot&) const = default;
};

// One of the eight PCA9555 I/O-port tasks.
struct IniPCAtask_type {
    uint8_t Operation = 0;  // index into PcaOperationNames
    uint8_t Address = 0;    // pins A2 A1 A0 as a number 0 to 7
    uint8_t Group = 0;      // 0 none, else the radio group 1 to 4
    uint16_t Dataword = 0;  // bit 15 to bit 0 of the port
    std::string Label;      // the soft-key or touch-pad label (the controller shows 11)
    bool operator==(const IniPCAtask_type&) const = default;
};

constexpr int PcaOperationCount = 15;
extern const std::array<const char*, PcaOperationCount> PcaOperationNames;
// Exact, case-sensitive match against entries 1 to 14; anything else is 0 ("no_action").
uint8_t OperationIndex(const std::string& text);

// Band order of the band stacks: 160, 80, 40, 30, 20, 17, 15, 12, 10 and 6 m.
constexpr int BandCount = 10;
extern const std::array<const char*, BandCount> BandNames;  // "160m" ... "6m"

struct EememIniData_type {
    int32_t ddsclock = 0;
    int32_t lsboffset = 0;
    int32_t usboffset = 0;
    int32_t cwoffset = 0;
    int32_t cwoffsetenable = 0;
    int32_t encoder1 = 0, encoder2 = 0, encoder3 = 0, encoder4 = 0;
    int32_t encoder5 = 0, encoder6 = 0, encoder7 = 0, encoder8 = 0;
    int32_t potA = 0, potB = 0;
    std::array<int32_t, 26> rxbuttonassign{};    // buttons 'A' to 'Z': index letter - 'A'
    std::array<int32_t, 26> txbuttonassign{};
    std::array<int32_t, 15> rxtouchpadassign{};  // touch pads 1 to 15: index pad - 1
    std::array<int32_t, 15> txtouchpadassign{};
    int32_t CWmode44 = 0, SoftwareFlywheel = 0, Autodim = 0, ParamResetMode = 0;
    int32_t DisplayBright = 0, DisplayDimmed = 0, AutoDimSeconds = 0, DisplayKeyValue = 0;
    int32_t DSPDDSKeysDisplay = 0, MenuTimeout = 0, MoxTimeout = 0;
    int32_t TouchCalLeft = 0, TouchCalRight = 0, TouchCalTop = 0, TouchCalBottom = 0;
    std::array<FmSlot, BandCount> bandlast{};  // index 0 = 160 m ... 9 = 6 m
    std::array<FmSlot, BandCount> bandssb{};
    std::array<FmSlot, BandCount> bandcw{};
    std::array<FmSlot, 6> mem67{}, mem68{}, mem69{}, mem60{};
    FmSlot poweron;
    std::array<FmSlot, 7> vfo{};
    std::array<IniPCAtask_type, 8> PCA9555tasks{};
    int32_t PCA9555BpfType = 0;
    int32_t PCA9555BpfAddress = 0;
    int32_t RooferAddress = 0, SquarerAddress = 0, MixerAddress = 0;
    int32_t MixerEnable = 0, RooferSwitchEnable = 0;
    int32_t MixerDAC = 0, SquarerDAC = 0;
    int32_t EnablePCA9555 = 0;
    std::string LocalTimeOffset;  // hours as decimal text, converted only when sent

    bool operator==(const EememIniData_type&) const = default;
};

std::string eememIniPath(const std::string& valeFolder);

// A key whose value is there but is not what the key holds (a number, or an
// operation's name), so its default was taken.
struct EememFallback {
    std::string section, key;
    std::string held;  // the value in the file
    std::string used;  // the default taken, as the file would hold it
    bool operator==(const EememFallback&) const = default;
};

// What reading QueltaEemem.ini found besides the image.
struct EememIniRead {
    std::string path;
    FileReadResult file;                   // Ok, Missing, or why the file could not be read
    std::vector<EememFallback> fallbacks;  // in key order
    bool missing() const { return file.status == ReadStatus::Missing; }
    // The image was set: from the file, or from the defaults when there is none.
    bool read() const { return file.ok() || missing(); }
    // "Cannot read <path>: it is not a file", for a file that is there but unreadable.
    std::string failureText() const;
};

// Every field from its key, or from the key's default when the key is missing or its
// number is empty or not an integer (decimal, or hexadecimal after "0x"); the keys
// whose values were there but did not parse are listed. A missing file gives every
// default and creates nothing. A file that is there but cannot be read (a folder, a
// FIFO, over IniFileMax, no permission) leaves the image as it was.
EememIniRead ReadEememIni(const std::string& valeFolder, EememIniData_type& d);
// The same, from the text of a file (the fuzz target and tests).
std::vector<EememFallback> ReadEememIniText(const std::string& text, EememIniData_type& d);
// One line per fallback: [section] key = "what the file holds" -> the default used.
// What the file holds is shown with its control bytes escaped and cut at 40 characters.
std::string eememFallbackLines(const std::vector<EememFallback>& fallbacks, const std::string& eol);
// Writes every key, keeping whatever else the file holds (comments, unknown keys and
// sections, their order, the line endings). The file is written beside and renamed
// over, so it is never left half written, and a file that is there but cannot be read
// is never replaced. On failure the error box "Unable to write to <path>" (with the
// reason the file could not be read, when that was why) is shown and false returned;
// the file is as it was.
bool WriteEememIni(const std::string& valeFolder, const EememIniData_type& d);
// A window's change to the image: applied over a fresh read of the file, so hand edits
// made to other keys while the program runs are kept, then written. The image holds
// the result either way; false (after the error box) when the file was not written.
bool UpdateEememIni(const std::string& valeFolder, EememIniData_type& image,
                    const std::function<void(EememIniData_type&)>& change);
// The file's text after writing d into the given text.
std::string WriteEememIniText(const std::string& text, const EememIniData_type& d);

// An integer as the INI reader takes it: optional sign and decimal digits in the
// int32 range, or "0x" and one to eight hexadecimal digits (a 32-bit pattern).
bool parseIniInt(const std::string& text, int32_t& value);

}  // namespace tarvik

#pragma once
// CalRecord: one power calibration, 848 bytes little-endian, signed 32-bit integers.
// It is the whole content of a ".fwd" (forward) or ".ref" (reflected) file and the
// calibration window's two working copies.
//
//   offset size  content
//        0    4  threshold step s (hundredths of a watt; table A steps 10 s, table B s)
//        4    4  power meter full scale, whole watts
//        8    4  reflected mismatch time, seconds
//       12    4  reflected mismatch power, tenths of a watt
//       16  256  comment: a length byte, then up to 255 characters (ANSI)
//      272  256  32 points: ADC reading, power in hundredths of a watt
//      528  128  normalised power at ADC 0, 32 ... 992 (hundredths of a watt)
//      656   96  threshold table A, 24 ADC readings
//      752   96  threshold table B, 24 ADC readings
//
// The comment's 256 bytes are kept as they stand, so a record read and written again
// is the same bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvik {

enum class CalChannel { Forward = 0, Reflected = 1 };

struct CalPoint {
    int32_t Adc = 0;
    int32_t Power = 0;  // hundredths of a watt
    bool operator==(const CalPoint&) const = default;
};

struct CalRecord {
    static constexpr size_t Size = 848;
    static constexpr int PointCount = 32;
    static constexpr int TableSize = 24;
    using Bytes = std::array<uint8_t, Size>;

    int32_t Step = 0;
    int32_t FullScale = 0;
    int32_t MismatchTime = 0;
    int32_t MismatchPower = 0;
    std::array<uint8_t, 256> Comment{};
    std::array<CalPoint, PointCount> Point{};       // Point[0] is the window's point 1
    std::array<int32_t, PointCount> Normalised{};  // written by the normalisation only
    std::array<int32_t, TableSize> TableA{};
    std::array<int32_t, TableSize> TableB{};

    Bytes encode() const;
    static CalRecord decode(const uint8_t* bytes);  // exactly Size bytes

    // The comment's characters (at most 255, in the file's ANSI code page).
    std::string comment() const;
    // Cuts to 255 characters; the bytes after the text are cleared.
    void setComment(const std::string& text);

    bool operator==(const CalRecord&) const = default;
};

// Reads the first record of a calibration file. False (record untouched) when the
// file cannot be opened or holds fewer than 848 bytes; why says which, as a clause
// ("it holds only 9 of the 848 bytes of a calibration").
bool readCalFile(const std::string& path, CalRecord& record, std::string* why = nullptr);
// Writes the 848 bytes through a temporary file, so a failed write leaves the old
// file as it was.
bool writeCalFile(const std::string& path, const CalRecord& record);

// A power typed in watts as the record keeps it: converted to single precision, times
// 100, truncated toward zero, so 1.15 W becomes 114. Out-of-range values are held at
// the 32-bit limits.
int32_t wattsToHundredths(double watts);

// The channel a file's extension stands for: ".fwd" or ".ref", in any case.
std::optional<CalChannel> channelOfFile(const std::string& path);

}  // namespace tarvik

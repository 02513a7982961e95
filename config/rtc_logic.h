#pragma once
// The real-time clock as the PC sees it: which chip is fitted (from the hardware
// block), the 7-byte date-and-time block, the one-byte registers and their units, and
// the date arithmetic of the window's spin buttons. No widgets.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvik {

// 0 unknown (read failed or a code the window does not know), 1 no clock, 2 ISL1220,
// 3 PCF8563 / RTC-8564, 4 DS3231 / DS3232.
enum RtcKind : int { RtcUnknown = 0, RtcNone = 1, RtcIsl1220 = 2, RtcPcf8563 = 3, RtcDs3231 = 4 };

// Bits 0 to 3 of hardware byte 80: 0..3 give kinds 1..4, anything else 0.
RtcKind rtcKindFromByte(uint8_t hardwareByte80);
// "RTC: ..." for the kind label.
const char* rtcKindText(RtcKind kind);
// The frequency-output list of a kind (empty for kinds without one).
const std::vector<const char*>& rtcFoutItems(RtcKind kind);

// The date-and-time block, binary (not BCD):
//   0 second 0..59, 1 minute, 2 hour 0..23, 3 day 1..31, 4 month 1..12,
//   5 year - 2000 (the low 8 bits of year + 48), 6 day of week, 0 = Sunday.
struct RtcDateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    static constexpr int Size = 7;
    void encode(uint8_t* out) const;  // day of week computed from the date
    static RtcDateTime decode(const uint8_t* in);
    bool operator==(const RtcDateTime&) const = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
bool validDate(int year, int month, int day);
// 0 = Sunday.
int dayOfWeek(int year, int month, int day);

// Checks "Send" makes before anything goes out; empty when the block may be sent.
// "Year must be between 2000 and 2099", then "Invalid date" (also for a time of day
// outside its range).
std::string rtcSendError(const RtcDateTime& t);

// The spin buttons: one step of a unit with carry. A month or year step keeps the day
// of the month or takes the last day of a shorter month. Edits that do not hold a valid
// date start from 1 January 2011 at the time shown. A result outside 2000..2099 gives
// nothing (the edits stay as they are).
enum class RtcUnit { Year, Month, Day, Hour, Minute, Second };
std::optional<RtcDateTime> rtcStep(const RtcDateTime& shown, RtcUnit unit, int direction);

// ISL1220 analogue trimming: 12.5 + 0.25 n pF, n a 6-bit two's complement number.
constexpr double AtrMinPf = 4.5, AtrMaxPf = 20.25;
uint8_t atrByteFromPf(double pf);  // n = (C - 12.5) x 4 truncated, sent as n AND 0x3F
double atrPfFromByte(uint8_t b);   // bits 6 and 7 ignored, bit 5 the sign
// DS3231 aging register: signed tenths of a ppm (approximately).
constexpr double AgingMinPpm = -12.8, AgingMaxPpm = 12.7;
uint8_t agingByteFromPpm(double ppm);
double agingPpmFromByte(uint8_t b);
// Local time offset from UTC: signed half hours.
constexpr double OffsetMinHours = -12, OffsetMaxHours = 12;
uint8_t offsetByteFromHours(double hours);
double offsetHoursFromByte(uint8_t b);

// Numbers as the window shows them: two decimals for pF, one for ppm and hours.
std::string fixedText(double v, int decimals);

}  // namespace tarvik

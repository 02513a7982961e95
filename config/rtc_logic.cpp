/*
 * Holds the clock window's rules without any widgets: chip names and output choices, the date
 * checks, the seven-byte time record, stepping a shown time up or down, and the signed trim and
 * offset bytes. Day, hour, minute and second steps and the weekday go through a count of days
 * since 1970, while year and month steps work on the calendar fields and shorten the day if
 * needed. The functions share no changing state and can be called in any order.
 */
#include "config/rtc_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/decimal.h"

namespace tarvik {

RtcKind rtcKindFromByte(uint8_t b)
{
    // Only the low four bits choose the chip: 0x13 gives 3, a DS3231, and 4 to 15 count as
    // unknown.
    switch (b & 0x0F) {
    case 0: return RtcNone;
    case 1: return RtcIsl1220;
    case 2: return RtcPcf8563;
    case 3: return RtcDs3231;
    default: return RtcUnknown;
    }
}

const char* rtcKindText(RtcKind kind)
{
    switch (kind) {
    case RtcNone: return "RTC: No RTC selected";
    case RtcIsl1220: return "RTC: ISL1220";
    case RtcPcf8563: return "RTC: PCF8563 / RTC-8564";
    case RtcDs3231: return "RTC: DS3231 / DS3232";
    case RtcUnknown: break;
    }
    return "RTC: Hardware read failed";
}

// The lists are static, so the returned reference stays valid. No chip and an unknown chip both
// get the empty list.
const std::vector<const char*>& rtcFoutItems(RtcKind kind)
{
    // The ISL1220 list ends in an empty item (index 16), as the window has it.
    static const std::vector<const char*> isl = {
        "O  = no output", "32768", "4096", "1024", "64", "32", "16", "8", "4", "2", "1",
        "1/2", "1/4", "1/8", "1/16", "1/32", ""};
    static const std::vector<const char*> pcf = {"O  = no output", "32768 Hz", "1024 Hz",
                                                 "32 Hz", "1 Hz"};
    static const std::vector<const char*> ds = {"1 Hz", "1024 Hz", "4096 Hz", "8192 Hz"};
    static const std::vector<const char*> none;
    switch (kind) {
    case RtcIsl1220: return isl;
    case RtcPcf8563: return pcf;
    case RtcDs3231: return ds;
    default: return none;
    }
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The 0 for a bad month also guards the array index below.
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

bool validDate(int y, int m, int d) { return m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m); }

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the very end.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted first to round down to its
    // 400-year block.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before it: 0 for March, 31 for
    // April, 306 for January.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the days in 400 years and 719468 the days from 0000-03-01 to 1970-01-01, so that
    // date comes out as 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The three corrections take out the leap days, so the division by 365 gives the right year
    // even on the last day of a leap year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}
}  // namespace

int dayOfWeek(int y, int m, int d)
{
    // 1970-01-01 was a Thursday (4).
    const int64_t days = daysFromCivil(y, m, d);
    // The added 7 keeps the remainder positive before 1970: day -1 gives (-1 + 7 + 4) % 7 = 3, a
    // Wednesday. Sunday is 0.
    return int(((days % 7) + 7 + 4) % 7);
}

void RtcDateTime::encode(uint8_t* out) const
{
    out[0] = uint8_t(second);
    out[1] = uint8_t(minute);
    out[2] = uint8_t(hour);
    out[3] = uint8_t(day);
    out[4] = uint8_t(month);
    // For 2000 to 2099 this equals the year less 2000, as 2048 is a multiple of 256: 2026 + 48 =
    // 2074, and its low byte is 26.
    out[5] = uint8_t((year + 48) & 0xFF);
    out[6] = uint8_t(dayOfWeek(year, month, day));
}

// Reads six bytes and checks no range. The weekday byte is left out because encode works it out
// from the date.
RtcDateTime RtcDateTime::decode(const uint8_t* in)
{
    RtcDateTime t;
    t.second = in[0];
    t.minute = in[1];
    t.hour = in[2];
    t.day = in[3];
    t.month = in[4];
    t.year = in[5] + 2000;
    return t;
}

// An empty text means the time may be sent.
std::string rtcSendError(const RtcDateTime& t)
{
    if (t.year < 2000 || t.year > 2099) return "Year must be between 2000 and 2099";
    if (!validDate(t.year, t.month, t.day) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 59)
        return "Invalid date";
    return {};
}

std::optional<RtcDateTime> rtcStep(const RtcDateTime& shown, RtcUnit unit, int direction)
{
    RtcDateTime t = shown;
    t.hour = std::clamp(t.hour, 0, 23);
    t.minute = std::clamp(t.minute, 0, 59);
    t.second = std::clamp(t.second, 0, 59);
    // A date that does not exist cannot be stepped, so it is replaced by 2011-01-01 and the step
    // is taken from there.
    if (!validDate(t.year, t.month, t.day)) {
        t.year = 2011;
        t.month = 1;
        t.day = 1;
    }
    const int step = direction < 0 ? -1 : 1;
    switch (unit) {
    case RtcUnit::Year:
        t.year += step;
        // 29 February 2024 stepped up a year becomes 28 February 2025.
        t.day = std::min(t.day, daysInMonth(t.year, t.month));
        break;
    case RtcUnit::Month: {
        // m counts from 0. January stepped down gives -1, so the year drops and the month becomes
        // 12; December stepped up gives 12, so the year rises and the month becomes 1.
        int m = t.month - 1 + step;
        t.year += m < 0 ? -1 : m / 12;
        t.month = (m % 12 + 12) % 12 + 1;
        t.day = std::min(t.day, daysInMonth(t.year, t.month));
        break;
    }
    default: {
        const int64_t unitSeconds = unit == RtcUnit::Day      ? 86400
                                    : unit == RtcUnit::Hour   ? 3600
                                    : unit == RtcUnit::Minute ? 60
                                                              : 1;
        // Carries come out of the sum: 2024-02-28 23:59:59 plus one second is 2024-02-29 00:00:00.
        // The 64-bit day count keeps the product from overflowing an int.
        int64_t s = daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 +
                    t.minute * 60 + t.second + step * unitSeconds;
        // Rounds down for times before 1970 too, so the rest stays within 0 to 86399.
        int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
        int64_t rest = s - days * 86400;
        civilFromDays(days, t.year, t.month, t.day);
        t.hour = int(rest / 3600);
        t.minute = int(rest / 60 % 60);
        t.second = int(rest % 60);
        break;
    }
    }
    if (t.year < 2000 || t.year > 2099) return std::nullopt;
    return t;
}

namespace {
// Truncation toward zero of a value that is meant to land on a step: a step value
// computed in binary floating point may come out a hair below the whole number.
int truncSteps(double v)
{
    const double r = std::round(v);
    // 2.9999999999 counts as 3, while 2.7 gives 2 and -2.7 gives -2.
    if (std::fabs(v - r) < 1e-9) return int(r);
    return int(std::trunc(v));
}
}  // namespace

uint8_t atrByteFromPf(double pf)
{
    // Quarter-pF steps around 12.5 in six-bit two's complement, limited to 4.5 to 20.25 pF: 12.25
    // gives -1, stored as 0x3F.
    const int n = std::clamp(truncSteps((pf - 12.5) * 4), -32, 31);
    return uint8_t(n & 0x3F);
}

double atrPfFromByte(uint8_t b)
{
    int n = b & 0x3F;
    // Bit 5 is the sign: 0x3F is 63, less 64 is -1, which gives 12.25 pF.
    if (n & 0x20) n -= 64;
    return 12.5 + 0.25 * n;
}

uint8_t agingByteFromPpm(double ppm)
{
    // Tenths of a ppm in a signed byte, limited to -12.8 to 12.7: -0.1 is stored as 0xFF.
    return uint8_t(int8_t(std::clamp(truncSteps(ppm * 10), -128, 127)));
}

double agingPpmFromByte(uint8_t b) { return int8_t(b) / 10.0; }

uint8_t offsetByteFromHours(double hours)
{
    // Half hours in a signed byte, limited to -64 to 63.5: -3.5 hours is -7, stored as 0xF9.
    return uint8_t(int8_t(std::clamp(truncSteps(hours * 2), -128, 127)));
}

double offsetHoursFromByte(uint8_t b) { return int8_t(b) / 2.0; }

std::string fixedText(double v, int decimals)
{
    // "-0.0" reads oddly beside the spin edits.
    std::string s = fixedDecimal(v, decimals);
    // Only a text made up of zeros, a point and a minus loses its sign: "-0.0" becomes "0.0", but
    // "-0.5" stays.
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
    return s;
}

}  // namespace tarvik

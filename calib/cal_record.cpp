/*
 * Converts a calibration between its in-memory record and the fixed 848-byte image, and moves that
 * image to and from files. Reading checks only the length and decoding accepts any values, so
 * range checks are left to the code that uses the numbers. Encode and decode repeat the same
 * offsets and must be changed together, or existing files stop reading back correctly.
 */
#include "calib/cal_record.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/file_io.h"
#include "common/ini_file.h"

namespace tarvik {

namespace {

void put32(uint8_t* p, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t get32(const uint8_t* p)
{
    // The top byte is widened to unsigned before its shift, since shifted as an int it could run
    // into the sign bit; the lower three fit.
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
}

template <size_t N>
void putArray(uint8_t* p, const std::array<int32_t, N>& a)
{
    for (size_t i = 0; i < N; ++i) put32(p + 4 * i, a[i]);
}

template <size_t N>
void getArray(const uint8_t* p, std::array<int32_t, N>& a)
{
    for (size_t i = 0; i < N; ++i) a[i] = get32(p + 4 * i);
}

}  // namespace

CalRecord::Bytes CalRecord::encode() const
{
    Bytes b{};
    put32(&b[0], Step);
    put32(&b[4], FullScale);
    put32(&b[8], MismatchTime);
    put32(&b[12], MismatchPower);
    std::memcpy(&b[16], Comment.data(), Comment.size());
    for (size_t i = 0; i < Point.size(); ++i) {
        put32(&b[272 + 8 * i], Point[i].Adc);
        put32(&b[276 + 8 * i], Point[i].Power);
    }
    putArray(&b[528], Normalised);
    putArray(&b[656], TableA);
    // The last table ends the image exactly: 752 + 24 * 4 = 848.
    putArray(&b[752], TableB);
    return b;
}

// The caller must supply all 848 bytes, as no length is passed or checked here.
CalRecord CalRecord::decode(const uint8_t* b)
{
    CalRecord r;
    r.Step = get32(b);
    r.FullScale = get32(b + 4);
    r.MismatchTime = get32(b + 8);
    r.MismatchPower = get32(b + 12);
    std::memcpy(r.Comment.data(), b + 16, r.Comment.size());
    for (size_t i = 0; i < r.Point.size(); ++i) {
        r.Point[i].Adc = get32(b + 272 + 8 * i);
        r.Point[i].Power = get32(b + 276 + 8 * i);
    }
    getArray(b + 528, r.Normalised);
    getArray(b + 656, r.TableA);
    getArray(b + 752, r.TableB);
    return r;
}

std::string CalRecord::comment() const
{
    // The length byte is at most 255, so the text stays inside the 256-byte array whatever a file
    // holds.
    return std::string(reinterpret_cast<const char*>(Comment.data()) + 1, Comment[0]);
}

void CalRecord::setComment(const std::string& text)
{
    Comment.fill(0);
    // The length has to fit in the one byte in front of the text: 300 characters are stored as
    // 255.
    const size_t n = std::min<size_t>(text.size(), 255);
    Comment[0] = static_cast<uint8_t>(n);
    std::memcpy(Comment.data() + 1, text.data(), n);
}

bool readCalFile(const std::string& path, CalRecord& record, std::string* why)
{
    // A regular file only, read by its first record whatever its length, as the format
    // has it: a FIFO or a device chosen in the file dialog is refused instead of waited
    // on, and a long file costs no more than its first 848 bytes.
    std::string text;
    const FileReadResult r = readFileHead(path, CalRecord::Size, text);
    if (!r.ok()) {
        if (why) *why = r.status == ReadStatus::Missing ? "it cannot be opened" : readFailureReason(r, CalRecord::Size);
        return false;
    }
    CalRecord::Bytes b{};
    if (text.size() < b.size()) {
        if (why) *why = "it holds only " + std::to_string(text.size()) + " of the 848 bytes of a calibration";
        return false;
    }
    std::memcpy(b.data(), text.data(), b.size());
    // The record is assigned only once the full length is present, which is what leaves it
    // untouched on failure.
    record = CalRecord::decode(b.data());
    return true;
}

bool writeCalFile(const std::string& path, const CalRecord& record)
{
    const CalRecord::Bytes b = record.encode();
    // The string is built with an explicit size because the image contains zero bytes.
    return writeFileAtomically(path, std::string(reinterpret_cast<const char*>(b.data()), b.size()));
}

int32_t wattsToHundredths(double watts)
{
    // NaN fails both comparisons below and would reach the integer cast, where its result is
    // undefined.
    if (std::isnan(watts)) return 0;
    // The limit lies just under the 32-bit range: 2.1e7 W gives 2,100,000,000 hundredths, below
    // 2,147,483,647, so the cast below always fits.
    if (watts > 2.1e7) return INT32_MAX;
    if (watts < -2.1e7) return INT32_MIN;
    // Single precision holds 1.15 as slightly less than 1.15, so the product is just under 115 and
    // truncation gives 114.
    return static_cast<int32_t>(std::trunc(static_cast<double>(static_cast<float>(watts)) * 100.0));
}

std::optional<CalChannel> channelOfFile(const std::string& path)
{
    if (path.size() < 4) return std::nullopt;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".fwd") return CalChannel::Forward;
    if (ext == ".ref") return CalChannel::Reflected;
    return std::nullopt;
}

}  // namespace tarvik

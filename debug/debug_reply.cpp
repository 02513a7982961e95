/*
 * Turns the bytes of a debug listing into rows and judges how the reply ended. parseDebugReply()
 * settles the length to parse, then calls ParseDebugRecord() with a running position until an END
 * record or a malformed one stops it; parseDebugInteger() reads the END count that is compared
 * with the rows. debugTableRows() cuts the rows to the table widths, and DebugFailureCounters
 * decides when a repeated failure is due a message.
 */
#include "debug/debug_reply.h"

#include <algorithm>

namespace tarvik {

namespace {

constexpr uint8_t CR = 13, LF = 10;

std::string fieldText(const uint8_t* b, size_t from, size_t to)
{
    // A field holds at most 40 characters; the rest of a longer one is dropped.
    to = std::min(to, from + DebugFieldMax);
    return std::string(reinterpret_cast<const char*>(b + from), to - from);
}

std::string cut(const std::string& s, size_t width) { return s.size() > width ? s.substr(0, width) : s; }

std::string bump(uint32_t& count, DebugOutcome outcome)
{
    if (++count > 5) {
        count = 0;
        return debugFailureMessage(outcome);
    }
    return {};
}

}  // namespace

bool ParseDebugRecord(const uint8_t* b, size_t n, size_t& p, std::array<std::string, 4>& fields)
{
    // The caller reuses one array for all records, so a line with two fields would otherwise keep
    // the third and fourth of the line before.
    for (std::string& f : fields) f.clear();
    for (size_t k = 0; k < 4; ++k) {
        size_t t = p;
        while (t < n && b[t] != ',' && b[t] != CR) ++t;
        // The field's end needs a byte after it (the LF of a CR, or the next field).
        if (t + 2 > n) return false;
        fields[k] = fieldText(b, p, t);
        if (b[t] == CR) {
            if (b[t + 1] != LF) return false;
            p = t + 2;
            return true;
        }
        // p moves only past a finished field: for "A,1" with its CR LF it goes from 0 to 2 here,
        // then to 5 at the line end.
        p = t + 1;
    }
    // After a fourth field's comma the next record begins.
    return true;
}

DebugReply parseDebugReply(const uint8_t* data, size_t n)
{
    DebugReply r;
    r.Received = n;
    if (n < DebugShortestReply) {
        r.Outcome = DebugOutcome::ShortReply;
        return r;
    }
    size_t len = n;
    if (len > DebugBufferSize) {
        // Only what fits the buffer is read, and only up to its last complete line:
        // a row cut in the middle would show a value the controller never sent.
        r.Cut = true;
        len = 0;
        // i is a length to keep, tried from the buffer size downwards: a CR LF at offsets 4998 and
        // 4999 gives 5000. When no line end is found, len stays 0.
        for (size_t i = DebugBufferSize; i >= 2; --i)
            if (data[i - 2] == CR && data[i - 1] == LF) {
                len = i;
                break;
            }
    }
    size_t p = 0;
    int32_t record = 0;
    std::array<std::string, 4> f;
    for (;;) {
        ++record;
        const bool ok = ParseDebugRecord(data, len, p, f);
        // Tested before ok, so an END line that breaks off still ends the listing: "END,3" without
        // its CR LF leaves f[1] empty, which is no number, and gives CountMismatch.
        if (f[0] == "END") {
            int64_t count = 0;
            const bool matches = parseDebugInteger(f[1], count) &&
                                 count == static_cast<int64_t>(r.Rows.size());
            r.Outcome = matches ? DebugOutcome::Complete : DebugOutcome::CountMismatch;
            return r;
        }
        // Added before ok is looked at, so a record that broke off is listed too, with the fields
        // it got before the break.
        r.Rows.emplace_back(record, f[0], f[1], f[2], f[3]);
        if (!ok) {
            r.Outcome = DebugOutcome::Unterminated;
            return r;
        }
    }
}

bool parseDebugInteger(const std::string& s, int64_t& out)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t digitsFrom = i;
    int64_t v = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        if (v > 4294967295LL) return false;  // also keeps v far from overflowing
        ++i;
    }
    // A lone sign or blank text has no digits and is refused; out is written only on success.
    if (i == digitsFrom) return false;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i != n) return false;
    if (negative) {
        if (v > 2147483648LL) return false;
        v = -v;
    }
    out = v;
    return true;
}

std::string DebugFailureCounters::record(DebugOutcome outcome)
{
    switch (outcome) {
    case DebugOutcome::EmptyQueue:
        return bump(EmptyQueueCount, outcome);
    case DebugOutcome::ShortReply:
        EmptyQueueCount = 0;
        return bump(ShortReplyCount, outcome);
    case DebugOutcome::CountMismatch:
        EmptyQueueCount = 0;
        ShortReplyCount = 0;
        return bump(CountMismatchCount, outcome);
    case DebugOutcome::Complete:
    case DebugOutcome::Unterminated:
        EmptyQueueCount = 0;
        ShortReplyCount = 0;
        return {};
    // Closing the window tells nothing about the controller, so no counter changes.
    case DebugOutcome::Closed:
        break;
    }
    return {};
}

std::string debugFailureMessage(DebugOutcome outcome)
{
    const std::string first = "Debug data requested from Quelta.\r\n";
    switch (outcome) {
    case DebugOutcome::EmptyQueue: return first + "Input queue remains empty after 4 seconds.";
    case DebugOutcome::ShortReply: return first + "Less than 10 chars received.";
    case DebugOutcome::CountMismatch: return first + "Count of received items doesn't match checksum.";
    default: return {};
    }
}

std::vector<DebugTableRow> debugTableRows(const std::vector<TVarDataObj>& rows)
{
    std::vector<DebugTableRow> t;
    t.reserve(rows.size());
    // Parsed fields hold at most 40 characters, so a value fits its 64 whole, while a name of 30
    // loses its last 6 and a type keeps its first 3.
    for (const TVarDataObj& r : rows)
        t.push_back({r.ID, cut(r.Name, DebugNameWidth), cut(r.Value, DebugValueWidth),
                     cut(r.VarType, DebugTypeWidth), cut(r.ShowAs, DebugShowAsWidth)});
    return t;
}

}  // namespace tarvik

#pragma once
// The controller's debug listing: its answer to "$$$DBG_V" (the variables and
// registers the firmware publishes) and to "$$$DBG_P" (the I/O port registers),
// parsed record by record into rows, and the three failure counters of the monitor.
//
// A reply, ASCII, every line ended by CR LF:
//   name,value,type,showas      one data line per row; fewer fields are allowed
//   ...
//   END,count                   count = the number of data lines, decimal
// Anything after the END line is ignored.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// The receive buffer: replies longer than this are cut (see parseDebugReply).
constexpr size_t DebugBufferSize = 5004;
// A field keeps at most this many characters.
constexpr size_t DebugFieldMax = 40;
// "END,0" with its CR LF: the shortest complete reply.
constexpr size_t DebugShortestReply = 7;
// How long the monitor waits for the first byte of a reply.
constexpr int DebugReplyWaitMs = 4000;

// One received row: its position in the reply (from 1) and its four fields.
struct TVarDataObj {
    TVarDataObj(int32_t id, std::string name, std::string value, std::string type,
                std::string showAs)
        : ID(id), Name(std::move(name)), Value(std::move(value)), VarType(std::move(type)),
          ShowAs(std::move(showAs))
    {
    }
    int32_t ID;
    std::string Name;
    std::string Value;
    std::string VarType;
    std::string ShowAs;
};

// One record from b[p] on (n bytes received): up to four fields, each ended by ',' or
// CR LF; a CR LF ends the record, and so does the fourth field whatever ended it.
// Returns false when a field has no end with a byte after it, or a CR is not followed
// by LF; the fields read so far keep their text. On success p is past the record.
bool ParseDebugRecord(const uint8_t* b, size_t n, size_t& p, std::array<std::string, 4>& fields);

enum class DebugOutcome {
    Complete,       // the END line's count matched the rows
    CountMismatch,  // the END line's count did not (or was not a number)
    Unterminated,   // no END line, or a malformed line end: the rows read so far
    ShortReply,     // fewer than 7 bytes came
    EmptyQueue,     // no byte within 4 seconds
    Closed,         // the window closed while waiting
};

struct DebugReply {
    DebugOutcome Outcome = DebugOutcome::EmptyQueue;
    // The rows of this reply (Complete, CountMismatch, Unterminated); otherwise empty
    // and the grid keeps what it showed.
    std::vector<TVarDataObj> Rows;
    size_t Received = 0;  // bytes read
    bool Cut = false;     // the reply did not fit the buffer
};

// A reply as read from the device: the short-reply test, the copy into the buffer and
// the records up to the END line.
DebugReply parseDebugReply(const uint8_t* data, size_t n);

// A decimal integer as the monitor reads numbers: blanks around it, an optional sign,
// digits. Anything that fits 32 bits, signed or unsigned (-2147483648 to 4294967295).
bool parseDebugInteger(const std::string& s, int64_t& out);

// The three failure counters: each failure counts on its own counter, and its
// warning is due on every sixth. A byte arriving clears the empty-queue count, seven
// bytes the short-reply count; the count-mismatch count clears only when shown.
struct DebugFailureCounters {
    uint32_t EmptyQueueCount = 0;
    uint32_t ShortReplyCount = 0;
    uint32_t CountMismatchCount = 0;
    // Counts one outcome; returns the warning's text when it is due, else "".
    std::string record(DebugOutcome outcome);
};

// The warning of a failure, two lines.
std::string debugFailureMessage(DebugOutcome outcome);

// A row of the grids' in-memory tables: the texts cut to the tables' widths.
constexpr size_t DebugNameWidth = 24, DebugValueWidth = 64, DebugTypeWidth = 3, DebugShowAsWidth = 3;
struct DebugTableRow {
    int32_t ID = 0;
    std::string VARNAME, VARVALUE, VARTYPE, SHOWAS;
};
std::vector<DebugTableRow> debugTableRows(const std::vector<TVarDataObj>& rows);

}  // namespace tarvik

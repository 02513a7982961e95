/*
 * Turns a rigctl client's bytes into requests and answers into reply text. LineReader::feed keeps
 * an unfinished line between calls, so input may arrive cut at any point; parseRigctlLine takes
 * one finished line, and formatRigctlReply needs the resulting request again, because its
 * separator and arguments shape the reply. Apart from the reader's buffer and fault, no state
 * outlives a call.
 */
#include "cat/rigctl_protocol.h"

#include <cstdio>

namespace tarvik {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool isPrintable(unsigned char c) { return c >= 0x20 && c < 0x7F; }
}  // namespace

LineReader::Fault LineReader::feed(std::string_view bytes, std::vector<std::string>& lines)
{
    for (char ch : bytes) {
        // The fault is kept in the object, so later calls stop here too; lines completed before it
        // stay in `lines`.
        if (fault_ != Fault::None) break;
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            if (!buf_.empty() && buf_.back() == '\r') buf_.pop_back();
            lines.push_back(std::move(buf_));
            // A moved-from string has unspecified contents, so the next line needs this explicit
            // reset.
            buf_.clear();
        } else if (isPrintable(c) || c == '\t' || c == '\r') {
            buf_.push_back(ch);
            // A trailing '\r' counts as well: 512 bytes before the '\n' pass, and the 513th faults
            // at once, without waiting for the line to end.
            if (buf_.size() > MaxLine) fault_ = Fault::Overlong;
        } else {
            fault_ = Fault::Binary;
        }
    }
    if (fault_ != Fault::None) buf_.clear();
    return fault_;
}

std::optional<RigctlRequest> parseRigctlLine(std::string_view line)
{
    size_t b = 0, e = line.size();
    while (b < e && isSpace(line[b])) ++b;
    while (e > b && isSpace(line[e - 1])) --e;
    line = line.substr(b, e - b);
    if (line.empty() || line[0] == '#') return std::nullopt;  // '#' starts a comment

    RigctlRequest r;
    // A leading punctuation character asks for the extended response form; '+' gives one
    // record per line, the others become the record separator. '\' starts a long name,
    // '?' and '_' are commands of their own.
    const char c0 = line[0];
    const bool punct = (c0 >= '!' && c0 <= '/') || (c0 >= ':' && c0 <= '@') ||
                       (c0 >= '[' && c0 <= '`') || (c0 >= '{' && c0 <= '~');
    if (punct && c0 != '\\' && c0 != '?' && c0 != '_') {
        r.separator = c0 == '+' ? '\n' : c0;
        line.remove_prefix(1);
        if (line.empty()) return std::nullopt;
    }

    std::string_view rest;
    if (line[0] == '\\') {
        r.longForm = true;
        size_t n = 1;
        while (n < line.size() && !isSpace(line[n])) ++n;
        r.command = std::string(line.substr(1, n - 1));
        rest = line.substr(n);
    } else {
        // A one-letter command; its arguments may follow with or without a blank.
        r.command = std::string(1, line[0]);
        // "F 14074000" and "F14074000" both give the command "F" with the single argument
        // "14074000".
        rest = line.substr(1);
    }
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && isSpace(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !isSpace(rest[j])) ++j;
        if (j > i) r.args.emplace_back(rest.substr(i, j - i));
        i = j;
    }
    return r;
}

std::string formatRigctlReply(const RigctlRequest& req, std::string_view longName,
                              const CatAnswer& a, bool reportAfterValues)
{
    // Codes are positive in CatAnswer and negative on the wire: Protocol (8) becomes "RPRT -8".
    const std::string rprt = "RPRT " + std::to_string(a.error == 0 ? 0 : -a.error);
    if (!req.extended()) {
        // A failure drops any values, and a success without values still sends "RPRT 0", so the
        // reply is never empty.
        if (a.error != rigerr::Ok || a.values.empty()) return rprt + "\n";
        std::string out;
        for (const auto& v : a.values) out += v.second + "\n";
        return reportAfterValues ? out + rprt + "\n" : out;
    }
    std::vector<std::string> records;
    std::string head = std::string(longName) + ":";
    for (const std::string& arg : req.args) head += " " + arg;
    records.push_back(std::move(head));
    if (a.error == rigerr::Ok)
        for (const auto& [key, value] : a.values)
            records.push_back(key.empty() ? value : key + ": " + value);
    records.push_back(rprt);
    std::string out;
    // The separator stands only between records and the last one ends in '\n': with ';', a
    // successful set_freq gives "set_freq: 14074000;RPRT 0" and a newline.
    for (size_t i = 0; i < records.size(); ++i)
        out += records[i] + (i + 1 < records.size() ? req.separator : '\n');
    return out;
}

std::string printableText(std::string_view s, size_t maxLen)
{
    std::string out;
    const size_t n = std::min(s.size(), maxLen);
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Doubled, so a backslash the client typed cannot be mistaken for the start of a \xNN
        // escape.
        if (c == '\\') {
            out += "\\\\";
        } else if (isPrintable(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    // maxLen counts input bytes; the output can be four times as long, plus the dots.
    if (s.size() > maxLen) out += "...";
    return out;
}

}  // namespace tarvik

/*
 * Parses INI text into a vector of lines, each holding its raw text beside a lower-case section
 * and key, so lookups compare stored strings and text() can rebuild the document from the raw
 * parts. load() passes what it read to setText(), which also records the byte-order mark, line
 * ending and final-ending flag that text() and save() write back. value() and setValue() find
 * their line through findKey() and parse its raw text again for the value. Changed and added lines
 * are built by makeLine(), which keeps the derived fields in step with raw.
 */
#include "common/ini_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace tarvik {

namespace {
std::string lower(std::string s)
{
    // std::tolower is undefined for negative values, so each char passes through unsigned char
    // first; bytes above 127 are negative where char is signed.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s)
{
    // b and e bound a half-open range. For text that is all white space the first loop runs b up
    // to e, the second stops at once, and the result is empty.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// "[name]" gives name; anything else gives false.
bool sectionName(const std::string& raw, std::string& name)
{
    std::string t = trim(raw);
    if (t.size() < 2 || t.front() != '[') return false;
    // Text after the first closing bracket is ignored, so "[Main] ; note" gives "Main". "[]" is
    // still a header, with an empty name.
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

bool keyValue(const std::string& raw, std::string& key, std::string& value)
{
    std::string t = trim(raw);
    // A line starting with '[' is never a key line, even without its closing bracket: "[x=1" is
    // neither header nor key.
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return false;
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". "=x" succeeds with
    // an empty key, which findKey() passes over.
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    // The profile calls drop one pair of surrounding quotes.
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                              (value.front() == '\'' && value.back() == '\'')))
        value = value.substr(1, value.size() - 2);
    return true;
}
}  // namespace

bool IniFile::load(const std::string& path)
{
    std::string text;
    lastRead_ = readFileCapped(path, IniFileMax, text);
    // A failed read also replaces the lines, so nothing of an earlier document remains.
    setText(lastRead_.ok() ? text : std::string());
    return lastRead_.ok();
}

IniFile::Line IniFile::makeLine(const std::string& raw, const std::string& section)
{
    // section must already be lower case, because findKey() compares it as it stands; only the key
    // is lowered here.
    Line l{raw, section, {}, false, trim(raw).empty()};
    std::string name, k, v;
    if (sectionName(raw, name))
        l.header = true;
    else if (keyValue(raw, k, v))
        l.key = lower(k);
    return l;
}

void IniFile::setText(const std::string& whole)
{
    lines_.clear();
    // A UTF-8 byte-order mark, as some Windows editors put before the first section
    // header, is no part of the first line; it is written back as it was.
    bom_ = whole.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string_view text = std::string_view(whole).substr(bom_ ? 3 : 0);
    // Lines end in CR LF, LF, or (in a file without any LF) CR alone.
    const bool crOnly = text.find('\n') == std::string::npos && text.find('\r') != std::string::npos;
    const char lineEnd = crOnly ? '\r' : '\n';
    if (crOnly)
        eol_ = "\r";
    else if (text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos)
        eol_ = "\r\n";
    else
        eol_ = "\n";
    // Remembers whether the last line was terminated: "a\nb" gives false, and text() then adds
    // nothing after "b". Empty text counts as terminated.
    finalEol_ = text.empty() || text.back() == lineEnd;
    std::string current;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find(lineEnd, pos);
        std::string raw(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
        // Splitting at LF leaves the CR of a CR LF pair on the line. It must go, or text() would
        // write it in addition to eol_.
        if (!crOnly && !raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string name;
        // current changes before the line is stored, so a header belongs to the section it opens;
        // setValue() relies on this to find it.
        if (sectionName(raw, name)) current = lower(name);
        lines_.push_back(makeLine(raw, current));
        // The last line had no ending. Text that does end in one leaves the loop through its
        // condition instead, so "a\n" gives one line and no empty second one.
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
}

std::string IniFile::text() const
{
    std::string out = bom_ ? "\xEF\xBB\xBF" : "";
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        if (i + 1 < lines_.size() || finalEol_) out += eol_;
    }
    return out;
}

int IniFile::findKey(const std::string& section, const std::string& key) const
{
    const std::string s = lower(section), k = lower(key);
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        // The first match wins when a key is repeated, for reading and for changing alike. Lines
        // without a key are skipped, so an empty key finds nothing.
        if (!l.key.empty() && l.key == k && l.section == s) return static_cast<int>(i);
    }
    return -1;
}

bool IniFile::hasKey(const std::string& section, const std::string& key) const
{
    return findKey(section, key) >= 0;
}

std::string IniFile::value(const std::string& section, const std::string& key,
                           const std::string& def) const
{
    int i = findKey(section, key);
    // def stands in only for an absent key; a line "k=" gives an empty value.
    if (i < 0) return def;
    std::string kk, vv;
    keyValue(lines_[static_cast<size_t>(i)].raw, kk, vv);
    return vv;
}

void IniFile::setValue(const std::string& section, const std::string& key,
                       const std::string& value)
{
    const std::string s = lower(section);
    int i = findKey(section, key);
    if (i >= 0) {
        std::string kk, vv;
        Line& l = lines_[static_cast<size_t>(i)];
        keyValue(l.raw, kk, vv);
        // kk keeps the key's spelling in the file, but the spacing is not kept: "Gain = 3" set to
        // 5 becomes "Gain=5".
        l = makeLine(kk + "=" + value, s);
        return;
    }
    // Last line of the section that is not blank, so the key joins its section's block.
    int header = -1, last = -1;
    for (size_t j = 0; j < lines_.size(); ++j) {
        if (lines_[j].section != s) continue;
        if (lines_[j].header && header < 0) header = static_cast<int>(j);
        // The header itself counts, so in an empty section the key lands right below it. With
        // "[A]", "x=1", a blank line and "[B]", last is 1 and the new key goes in at index 2,
        // before the blank line.
        if (header >= 0 && !lines_[j].blank) last = static_cast<int>(j);
    }
    if (header < 0) {
        if (!lines_.empty() && !finalEol_) finalEol_ = true;
        // The file gets the caller's spelling of the section, while the stored name is the
        // lower-case one used for lookups.
        lines_.push_back(makeLine("[" + section + "]", s));
        lines_.push_back(makeLine(key + "=" + value, s));
        finalEol_ = true;
        return;
    }
    lines_.insert(lines_.begin() + last + 1, makeLine(key + "=" + value, s));
}

bool IniFile::save(const std::string& path) const { return writeFileAtomically(path, text()); }

}  // namespace tarvik

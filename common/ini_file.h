#pragma once
// A Windows-style INI file that keeps every line it does not change: comments, blank
// lines, unknown sections and keys, their order, the file's line endings (CR LF, LF or
// CR alone) and a UTF-8 byte-order mark before the first line. Section
// and key names compare without regard to case, as the Windows profile calls do.
#include <string>
#include <vector>

#include "common/file_io.h"

namespace tarvik {

// INI files are a few lines; anything larger is not one of ours.
constexpr size_t IniFileMax = 256 * 1024;

class IniFile {
public:
    // A missing file gives an empty document and false; so does a file that cannot be
    // read (not a regular file, larger than IniFileMax, unreadable): lastRead() says
    // which, so a caller never writes over a file it could not read.
    bool load(const std::string& path);
    const FileReadResult& lastRead() const { return lastRead_; }
    void setText(const std::string& text);
    std::string text() const;

    bool hasKey(const std::string& section, const std::string& key) const;
    std::string value(const std::string& section, const std::string& key,
                      const std::string& def = std::string()) const;
    // Replaces the value in place, adds the key at the end of its section, or adds
    // the section at the end of the file.
    void setValue(const std::string& section, const std::string& key, const std::string& value);

    // Writes beside the file and renames over it (writeFileAtomically), so a failed
    // write leaves the old file.
    bool save(const std::string& path) const;

private:
    struct Line {
        std::string raw;      // without the line ending
        std::string section;  // section this line belongs to (lower case)
        std::string key;      // its key in lower case; empty when it is no key line
        bool header = false;  // a section header
        bool blank = false;
    };
    // A line with what lookups need parsed once, so a file of several hundred keys
    // is read and written without parsing every line for every key.
    static Line makeLine(const std::string& raw, const std::string& section);
    int findKey(const std::string& section, const std::string& key) const;
    std::vector<Line> lines_;
    std::string eol_ = "\r\n";
    bool finalEol_ = true;
    bool bom_ = false;  // the text began with a UTF-8 byte-order mark
    FileReadResult lastRead_;
};

}  // namespace tarvik

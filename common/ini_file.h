#pragma once
// A Windows-style INI file that keeps every line it does not change: comments, blank
// lines, unknown sections and keys, their order and the file's line endings. Section
// and key names compare without regard to case, as the Windows profile calls do.
#include <string>
#include <vector>

namespace tarvik {

class IniFile {
public:
    // A missing file gives an empty document and false; a read error likewise.
    bool load(const std::string& path);
    void setText(const std::string& text);
    std::string text() const;

    bool hasKey(const std::string& section, const std::string& key) const;
    std::string value(const std::string& section, const std::string& key,
                      const std::string& def = std::string()) const;
    // Replaces the value in place, adds the key at the end of its section, or adds
    // the section at the end of the file.
    void setValue(const std::string& section, const std::string& key, const std::string& value);

    // Writes beside the file and renames over it, so a failed write leaves the old file.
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
};

// Writes data to path through a temporary file in the same folder and a rename.
bool writeFileAtomically(const std::string& path, const std::string& data);

}  // namespace tarvik

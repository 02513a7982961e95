#pragma once
// Writing RTF. rtf::write (rtf_document.h) turns a whole Document into RTF text; the
// generated reports (the calibration summary, the project printout) are written line
// by line instead, through LineDocument, with text escaped by appendText. Both share
// one way of writing characters beyond ASCII: \'hh for what code page 1252 has, \uN?
// for the rest. No Qt here.
#include <fstream>
#include <string>
#include <string_view>

#include "reports/rtf_document.h"

namespace tarvik::rtf {

// The colour table of the generated reports, RTF colours 1 to 9 (colour 0 is the
// reader's automatic colour).
inline constexpr Colour ReportColours[] = {{210, 0, 0},  {0, 135, 0},   {0, 0, 195},
                                           {0, 120, 120}, {150, 75, 30}, {180, 0, 135},
                                           {0, 150, 75},  {0, 0, 90},    {0, 0, 0}};

// Text of our own as RTF: "\", "{" and "}" get a backslash; a control character other
// than CR and LF becomes \'hh (never a raw byte in the document; CR and LF are left as
// they are); a character of code page 1252 beyond ASCII \'hh, any other \uN?.
void appendText(std::string& out, std::u16string_view text);
std::string escapeText(std::u16string_view text);

// "\fsN " for a size in points.
std::string sizeWord(int points);

// A generated report: written line by line into one file, every line ending in CR LF.
// Writes after a failed open go nowhere; finish says whether every write reached the
// file.
class LineDocument {
public:
    // Creates (overwrites) the file.
    bool open(const std::string& path);
    bool isOpen() const { return out_.is_open(); }
    bool good() const { return !out_.fail(); }

    // The report header: ANSI code page 1252, British English, font 0 the given one and
    // font 1 Courier New, the colour table of ReportColours. The caller writes the line
    // that starts the body.
    void header(const std::string& fontName);
    // Text that the next line continues.
    void text(std::string_view t);
    // The text so far, t and the line end.
    void line(std::string_view t);
    // The closing "\par }" line (when the file is open); true when the file is complete.
    bool finish();

private:
    std::ofstream out_;
    std::string pending_;
    bool opened_ = false;
};

}  // namespace tarvik::rtf

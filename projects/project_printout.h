#pragma once
// The project printout: one project of the database as a one-page RTF document (the
// printout window shows it; tarvik-cli writes it with `projects printout`). Lines end
// in CR LF; the document's code page is 1252. Written through the report layer's line
// document, so built only with reports/.
#include <QString>
#include <optional>
#include <string>

#include "reports/rtf_writer.h"

namespace tarvik {

// One project as the printout reads it: texts as stored (dates already in the
// system's short date format, empty when not given), the six codes as numbers.
struct ProjectPrintData {
    QString title, username, name, callsign;
    QString startdate, qsodate;
    QString description, comments;
    QString roofer, mixer, url;
    std::optional<qint64> controller, valepcbs, display, bpf, encoder, encoders8;
};

inline constexpr const char* ProjectPrintoutTitle = "TARVIK database - project printout";

// The printout builder. Each operation writes its lines to the open document;
// CloseDocument says whether every write reached the file.
class TDBRichText {
public:
    std::string FontName = "Ariel";
    int FontSize = 9;  // points

    // Creates (overwrites) the file and writes the header with the colour table.
    bool OpenDocument(const std::string& path);
    void WriteTitle(const std::string& title, const QString& date);
    void WriteProject(const ProjectPrintData& p);
    bool CloseDocument();

    // "\fs" + twice (FontSize + 2) for the large size, twice FontSize for the normal.
    std::string sizeCode(bool large) const;

private:
    rtf::LineDocument doc_;
};

// Text for the document (rtf::escapeText): "\", "{" and "}" get a backslash; characters
// of code page 1252 beyond ASCII become \'hh, any other character \uN? (the reader's own
// form, so no name is lost whatever the document's code page).
std::string RtfText(const QString& text);
// Description and comments: every LF dropped, every CR a paragraph ("\par "), the rest
// as RtfText; one more "\par " unless the text ends with an LF.
std::string ConvertToRtfText(const QString& text);

}  // namespace tarvik

/*
 * Writes one project as an RTF document, line by line, through the single line document that the
 * builder's methods share. The calls must run in order: OpenDocument, WriteTitle, WriteProject if
 * there is a project, then CloseDocument. Project texts pass through RtfText() or
 * ConvertToRtfText() before they are joined to control words, so a brace or backslash in them
 * cannot act as markup.
 */
#include "projects/project_printout.h"

#include "projects/project_codes.h"

namespace tarvik {

std::string RtfText(const QString& text)
{
    return rtf::escapeText(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

// For example, a CR LF b becomes a, paragraph, b, paragraph, while a CR LF gives just one
// paragraph after a, because the closing LF rules out the extra one.
std::string ConvertToRtfText(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()) + 16);
    for (QChar c : text) {
        if (c == u'\n') continue;
        if (c == u'\r') {
            out += "\\par ";
        } else {
            const char16_t u = c.unicode();
            rtf::appendText(out, std::u16string_view(&u, 1));
        }
    }
    if (!text.endsWith(u'\n')) out += "\\par ";
    return out;
}

// RTF counts font sizes in half points: with FontSize 9 the normal size is 18 and the large one
// 22.
std::string TDBRichText::sizeCode(bool large) const { return rtf::sizeWord(FontSize + (large ? 2 : 0)); }

bool TDBRichText::OpenDocument(const std::string& path)
{
    if (!doc_.open(path)) return false;
    doc_.header(FontName);
    // The uc1 word tells readers that one substitute character follows each Unicode escape, which
    // matches the question mark RtfText() writes.
    doc_.line("\\viewkind4\\uc1\\f0");
    return doc_.good();
}

void TDBRichText::WriteTitle(const std::string& title, const QString& date)
{
    doc_.line("\\cf0 " + sizeCode(true) + "\\b " + title + "\\b0");
    doc_.line(sizeCode(false) + "     " + RtfText(date) + sizeCode(false) + "\\par \\par");
}

void TDBRichText::WriteProject(const ProjectPrintData& p)
{
    // The column must be one that codeTableOf() knows, because its result is dereferenced
    // directly.
    auto code = [](const char* column, const std::optional<qint64>& v) {
        return RtfText(printoutCodeText(*codeTableOf(column), v));
    };
    auto field = [](const char* label, const std::string& value) {
        return std::string("\\tab ") + label + ":  \\b " + value + "\\b0 ";
    };
    auto line = [this](const std::string& text) { doc_.line(text); };
    line("Project title:  \\b " + RtfText(p.title) + "\\b0");
    line("\\par \\par");
    // Each block starts with pard, which clears the previous block's tab stops, and then sets its
    // own in twips, 1440 to the inch.
    line("\\pard\\tx2000 \\tx5200 \\tx9200");
    // The name runs on into the call sign's line.
    line("Username:  \\b " + RtfText(p.username) + "\\b0 \\tab Name:  \\b " + RtfText(p.name) + "\\b0" +
         field("Callsign", RtfText(p.callsign)));
    line("\\par \\par");
    line("\\pard\\tx200\\tx2800 \\tx5600");
    line(field("Build start date", RtfText(p.startdate)));
    line(field("First qso date", RtfText(p.qsodate)));
    line("\\par \\par ");
    line("\\pard\\tx200\\tx3200 \\tx6200 \\tx9200");
    line(field("Controller", code("controller", p.controller)));
    line(field("Vale PCBs", code("valepcbs", p.valepcbs)));
    line(field("Display", code("display", p.display)));
    line("\\par ");
    line(field("BPF", code("bpf", p.bpf)));
    line(field("Encoder", code("encoder", p.encoder)));
    line(field("Encoders8", code("encoders8", p.encoders8)));
    line("\\par ");
    line(field("Roofer", RtfText(p.roofer)));
    line(field("Mixer", RtfText(p.mixer)));
    line("\\par \\par \\pard ");
    // An empty text leaves out its heading too. The bold switched on before the body is ended by
    // the b0 after it.
    if (!p.description.isEmpty()) {
        line("Description \\par ");
        line("\\pard \\fi280 \\b ");
        line(ConvertToRtfText(p.description));
        line("\\par \\pard \\b0 ");
    }
    if (!p.comments.isEmpty()) {
        line("Comments \\par ");
        line("\\pard \\fi280 \\b ");
        line(ConvertToRtfText(p.comments));
        line("\\par \\pard \\b0 ");
    }
    if (!p.url.isEmpty()) line("\\par URL:  \\b " + RtfText(p.url) + "\\b0 \\par ");
}

bool TDBRichText::CloseDocument() { return doc_.finish(); }

}  // namespace tarvik

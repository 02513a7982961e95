#include "projects/project_printout.h"

#include "projects/project_codes.h"

namespace tarvik {

namespace {

struct Rgb {
    int r, g, b;
};
// RTF colours 1 to 9 (the calibration summary's table); the printout itself uses only
// colour 0, the reader's automatic colour.
constexpr Rgb DocumentColours[] = {{210, 0, 0},  {0, 135, 0},   {0, 0, 195},
                                   {0, 120, 120}, {150, 75, 30}, {180, 0, 135},
                                   {0, 150, 75},  {0, 0, 90},    {0, 0, 0}};

// Code page 1252 at 0x80-0x9F (0 where it has no character); 0xA0-0xFF is Latin-1.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int cp1252Byte(char16_t c)
{
    if (c >= 0xA0 && c <= 0xFF) return c;
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == c && c != 0) return 0x80 + i;
    return -1;
}

void appendHexByte(std::string& out, int b)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\'";
    out += hex[b >> 4];
    out += hex[b & 15];
}

void appendChar(std::string& out, char16_t c)
{
    if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += char(c);
    } else if (c < 0x20 && c != '\r' && c != '\n') {
        // A control character from the database is written as the character it is, never
        // as a raw byte in the document (line ends are the document's own).
        appendHexByte(out, c);
    } else if (c < 0x80) {
        out += char(c);
    } else if (const int b = cp1252Byte(c); b >= 0) {
        appendHexByte(out, b);
    } else {
        // \uN takes a signed 16-bit number; "?" is what a reader without Unicode shows.
        out += "\\u" + std::to_string(int(int16_t(c))) + "?";
    }
}

}  // namespace

std::string RtfText(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar c : text) appendChar(out, c.unicode());
    return out;
}

std::string ConvertToRtfText(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()) + 16);
    for (QChar c : text) {
        if (c == u'\n') continue;
        if (c == u'\r')
            out += "\\par ";
        else
            appendChar(out, c.unicode());
    }
    if (!text.endsWith(u'\n')) out += "\\par ";
    return out;
}

std::string TDBRichText::sizeCode(bool large) const
{
    return "\\fs" + std::to_string(2 * (FontSize + (large ? 2 : 0))) + " ";
}

void TDBRichText::line(const std::string& text)
{
    std::string l = text + "\r\n";
    out_.write(l.data(), std::streamsize(l.size()));
}

bool TDBRichText::OpenDocument(const std::string& path)
{
    out_.open(path, std::ios::binary | std::ios::trunc);
    ok_ = out_.is_open();
    if (!ok_) return false;
    line("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fnil\\fcharset0 " + FontName +
         ";}{\\f1\\fnil\\fcharset0 Courier New;}}");
    line("{\\colortbl ;");
    for (const Rgb& c : DocumentColours)
        line("\\red" + std::to_string(c.r) + "\\green" + std::to_string(c.g) + "\\blue" +
             std::to_string(c.b) + ";");
    line("}");
    line("\\viewkind4\\uc1\\f0");
    return !out_.fail();
}

void TDBRichText::WriteTitle(const std::string& title, const QString& date)
{
    line("\\cf0 " + sizeCode(true) + "\\b " + title + "\\b0");
    line(sizeCode(false) + "     " + RtfText(date) + sizeCode(false) + "\\par \\par");
}

void TDBRichText::WriteProject(const ProjectPrintData& p)
{
    auto code = [](const char* column, const std::optional<qint64>& v) {
        return RtfText(printoutCodeText(*codeTableOf(column), v));
    };
    auto field = [](const char* label, const std::string& value) {
        return std::string("\\tab ") + label + ":  \\b " + value + "\\b0 ";
    };
    line("Project title:  \\b " + RtfText(p.title) + "\\b0");
    line("\\par \\par");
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

bool TDBRichText::CloseDocument()
{
    if (out_.is_open()) {
        line("\\par }");
        out_.close();
    }
    const bool ok = ok_ && !out_.fail();
    ok_ = false;
    return ok;
}

}  // namespace tarvik

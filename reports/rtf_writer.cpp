// RTF writer: the header, font and colour tables, then each paragraph with its full
// set of paragraph words and the character words that change from run to run; and the
// line-by-line documents of the generated reports.
#include "reports/rtf_writer.h"

#include "reports/rtf_codepages.h"
#include "reports/rtf_document.h"

namespace tarvik::rtf {

namespace {

void appendInt(std::string& out, const char* word, long long v)
{
    out += word;
    out += std::to_string(v);
}

void appendHexByte(std::string& out, int b)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\'";
    out += hex[(b >> 4) & 0xF];
    out += hex[b & 0xF];
}

// A character from space up: ASCII as it is, beyond it \'hh where code page 1252 has
// the character (and the font reads that page), else \uN?.
void appendPrintable(std::string& out, char16_t c, bool ansiFont)
{
    if (c < 0x80) {
        out += char(c);
        return;
    }
    const int b = ansiFont ? encode1252(c) : -1;
    if (b >= 0) {
        appendHexByte(out, b);
        return;
    }
    // \uN takes a signed 16-bit number; "?" is the fallback for readers without Unicode.
    appendInt(out, "\\u", static_cast<int16_t>(c));
    out += '?';
}

// One UTF-16 unit as RTF text; fonts of another code page than 1252 get Unicode
// escapes for everything beyond ASCII, so no reader decodes a byte in the wrong page.
void appendChar(std::string& out, char16_t c, bool ansiFont)
{
    switch (c) {
    case u'\\': out += "\\\\"; return;
    case u'{': out += "\\{"; return;
    case u'}': out += "\\}"; return;
    case u'\t': out += "\\tab "; return;
    case u'\u2028': out += "\\line "; return;
    case u'\u00A0': out += "\\~"; return;
    default: break;
    }
    if (c < 0x20) return;
    appendPrintable(out, c, ansiFont);
}

void appendUtf8(std::string& out, const std::string& utf8, bool ansiFont)
{
    // Font names are UTF-8 in the document model.
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        int len = 1;
        if (b >= 0xF0 && i + 3 < utf8.size()) {
            c = ((b & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) |
                (utf8[i + 3] & 0x3F);
            len = 4;
        } else if (b >= 0xE0 && i + 2 < utf8.size()) {
            c = ((b & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            len = 3;
        } else if (b >= 0xC0 && i + 1 < utf8.size()) {
            c = ((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            len = 2;
        }
        i += size_t(len);
        if (c > 0xFFFF) {
            c -= 0x10000;
            appendChar(out, char16_t(0xD800 + (c >> 10)), ansiFont);
            appendChar(out, char16_t(0xDC00 + (c & 0x3FF)), ansiFont);
        } else {
            appendChar(out, char16_t(c), ansiFont);
        }
    }
}

const char* numberingWord(ListKind k)
{
    switch (k) {
    case ListKind::UpperAlpha: return "\\pnucltr";
    case ListKind::LowerAlpha: return "\\pnlcltr";
    case ListKind::UpperRoman: return "\\pnucrm";
    case ListKind::LowerRoman: return "\\pnlcrm";
    default: return "\\pndec";
    }
}

class Writer {
public:
    explicit Writer(const Document& d) : d_(d), fonts_(d), symbolFont_(findSymbolFont(d)) {}

    std::string run()
    {
        out_.reserve(size_t(d_.characterCount()) * 2 + 512);
        out_ += "{\\rtf1\\ansi\\ansicpg1252";
        appendInt(out_, "\\deff", d_.defaultFont);
        appendInt(out_, "\\deftab", d_.defaultTabTw);
        fontTable();
        colourTable();
        out_ += "\\viewkind4\\uc1\r\n";
        state_.font = d_.defaultFont;
        for (size_t i = 0; i < d_.paragraphs.size(); ++i) {
            const Paragraph& p = d_.paragraphs[i];
            paragraph(p);
            // A last paragraph with text goes without \par, or readers would add an empty
            // one after it; an empty one needs its \par to be there at all.
            if (i + 1 < d_.paragraphs.size() || p.runs.empty()) out_ += "\\par\r\n";
        }
        out_ += "}\r\n";
        return std::move(out_);
    }

private:
    void fontTable()
    {
        out_ += "{\\fonttbl";
        for (const Font& f : d_.fonts) {
            appendInt(out_, "{\\f", f.number);
            out_ += f.fixedPitch ? "\\fmodern" : "\\fnil";
            appendInt(out_, "\\fcharset", f.charset);
            if (f.fixedPitch) out_ += "\\fprq1";
            out_ += ' ';
            appendUtf8(out_, f.name, true);
            out_ += ";}";
        }
        out_ += "}\r\n";
    }

    void colourTable()
    {
        out_ += "{\\colortbl ;";
        for (size_t i = 1; i < d_.colours.size(); ++i) {
            if (const auto& c = d_.colours[i]) {
                appendInt(out_, "\\red", c->r);
                appendInt(out_, "\\green", c->g);
                appendInt(out_, "\\blue", c->b);
            }
            out_ += ';';
        }
        out_ += "}\r\n";
    }

    void paragraph(const Paragraph& p)
    {
        const ParaFormat& f = p.format;
        out_ += "\\pard";
        if (f.pageBreakBefore) out_ += "\\pagebb";
        if (f.list != ListKind::None) listGroups(f.list);
        for (const TabStop& t : f.tabs) {
            if (t.kind == TabKind::Right) out_ += "\\tqr";
            else if (t.kind == TabKind::Center) out_ += "\\tqc";
            else if (t.kind == TabKind::Decimal) out_ += "\\tqdec";
            appendInt(out_, "\\tx", t.twips);
        }
        if (f.leftTw) appendInt(out_, "\\li", f.leftTw);
        if (f.rightTw) appendInt(out_, "\\ri", f.rightTw);
        if (f.firstTw) appendInt(out_, "\\fi", f.firstTw);
        if (f.spaceBeforeTw) appendInt(out_, "\\sb", f.spaceBeforeTw);
        if (f.spaceAfterTw) appendInt(out_, "\\sa", f.spaceAfterTw);
        switch (f.align) {
        case Align::Center: out_ += "\\qc"; break;
        case Align::Right: out_ += "\\qr"; break;
        case Align::Justify: out_ += "\\qj"; break;
        case Align::Left: break;
        }
        delimit_ = true;
        for (const Run& r : p.runs) {
            charFormat(r.format);
            const Font* font = fonts_.find(r.format.font < 0 ? d_.defaultFont : r.format.font);
            const bool ansi = !font || font->charset == 0 || font->charset == 1;
            for (char16_t c : r.text) appendChar(out_, c, ansi);
            delimit_ = false;
        }
        // An empty line keeps the height of its own format.
        if (p.runs.empty()) charFormat(p.endFormat);
    }

    // Old-style numbering, as simple word processors write it: the marker as text for
    // readers without lists, then the numbering description.
    void listGroups(ListKind k)
    {
        const int symbol = symbolFont_;
        if (k == ListKind::Bullet) {
            appendInt(out_, "{\\pntext\\f", symbol);
            out_ += "\\'b7\\tab}";
            appendInt(out_, "{\\*\\pn\\pnlvlblt\\pnf", symbol);
            out_ += "\\pnindent0{\\pntxtb\\'b7}}";
        } else {
            out_ += "{\\*\\pn\\pnlvlbody";
            out_ += numberingWord(k);
            out_ += "\\pnstart1\\pnindent0{\\pntxta.}}";
        }
    }

    static int findSymbolFont(const Document& d)
    {
        for (const Font& f : d.fonts)
            if (f.name == "Symbol") return f.number;
        return d.defaultFont;
    }

    void charFormat(const CharFormat& c)
    {
        const size_t before = out_.size();
        const int font = c.font < 0 ? d_.defaultFont : c.font;
        if (font != state_.font) appendInt(out_, "\\f", font);
        if (c.halfPoints != state_.halfPoints) appendInt(out_, "\\fs", c.halfPoints);
        if (c.bold != state_.bold) out_ += c.bold ? "\\b" : "\\b0";
        if (c.italic != state_.italic) out_ += c.italic ? "\\i" : "\\i0";
        if (c.underline != state_.underline) out_ += c.underline ? "\\ul" : "\\ulnone";
        if (c.strike != state_.strike) out_ += c.strike ? "\\strike" : "\\strike0";
        if (c.colour != state_.colour) appendInt(out_, "\\cf", c.colour);
        if (c.background != state_.background) appendInt(out_, "\\highlight", c.background);
        if (c.vertical != state_.vertical)
            out_ += c.vertical > 0 ? "\\super" : c.vertical < 0 ? "\\sub" : "\\nosupersub";
        state_ = c;
        state_.font = font;
        // A blank ends the last control word before the text.
        const char last = out_.back();
        const bool endsInWord = (last >= 'a' && last <= 'z') || (last >= '0' && last <= '9');
        if (out_.size() != before || (delimit_ && endsInWord)) out_ += ' ';
        delimit_ = false;
    }

    const Document& d_;
    const FontIndex fonts_;
    const int symbolFont_;
    std::string out_;
    CharFormat state_;
    bool delimit_ = false;  // the output ends in a control word
};

}  // namespace

std::string write(const Document& doc)
{
    return Writer(doc).run();
}

void appendText(std::string& out, std::u16string_view text)
{
    for (const char16_t c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 && c != u'\r' && c != u'\n') {
            // Line ends are the document's own; any other control character is written as
            // the character it is, never as a raw byte.
            appendHexByte(out, c);
        } else {
            appendPrintable(out, c, true);
        }
    }
}

std::string escapeText(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendText(out, text);
    return out;
}

std::string sizeWord(int points) { return "\\fs" + std::to_string(2 * points) + " "; }

bool LineDocument::open(const std::string& path)
{
    out_.open(path, std::ios::binary | std::ios::trunc);
    opened_ = out_.is_open();
    pending_.clear();
    return opened_;
}

void LineDocument::header(const std::string& fontName)
{
    line("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fnil\\fcharset0 " + fontName +
         ";}{\\f1\\fnil\\fcharset0 Courier New;}}");
    line("{\\colortbl ;");
    for (const Colour& c : ReportColours)
        line("\\red" + std::to_string(c.r) + "\\green" + std::to_string(c.g) + "\\blue" + std::to_string(c.b) +
             ";");
    line("}");
}

void LineDocument::text(std::string_view t) { pending_ += t; }

void LineDocument::line(std::string_view t)
{
    pending_ += t;
    pending_ += "\r\n";
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

bool LineDocument::finish()
{
    if (out_.is_open()) {
        line("\\par }");
        out_.close();
    }
    const bool ok = opened_ && !out_.fail();
    opened_ = false;
    return ok;
}

}  // namespace tarvik::rtf

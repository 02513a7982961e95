// RTF reader: one pass over the bytes with a stack of group states. What it does not
// know it skips; what it knows it applies to the group it is in, as RTF scopes it.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "reports/rtf_codepages.h"
#include "reports/rtf_document.h"

namespace tarvik::rtf {

TabStops::TabStops(std::initializer_list<TabStop> stops)
{
    // An empty list allocates nothing: list_ stays null, which push_back takes as the starting
    // point for a first stop.
    if (stops.size() > 0) list_ = std::make_shared<const std::vector<TabStop>>(stops);
}

// Each added stop copies the whole list, so building one costs the square of its length; the
// reader stops at MaxTabs. In return, copying a ParaFormat with its tabs at every opening brace
// only shares a pointer.
void TabStops::push_back(const TabStop& t)
{
    // The list may be shared: the changed one is a list of its own.
    auto next = list_ ? std::make_shared<std::vector<TabStop>>(*list_) : std::make_shared<std::vector<TabStop>>();
    next->push_back(t);
    list_ = std::move(next);
}

bool TabStops::operator==(const TabStops& o) const
{
    // Two formats that share one list are equal without looking at the stops. Otherwise the stops
    // are compared in order, so the same stops in another order count as different.
    return list_ == o.list_ || std::equal(begin(), end(), o.begin(), o.end());
}

// The index keeps pointers into d.fonts, so the document must outlive it and its font list must
// not change meanwhile. When a number occurs twice, emplace keeps the first entry, the same one
// that Document::font finds.
FontIndex::FontIndex(const Document& d)
{
    byNumber_.reserve(d.fonts.size());
    for (const Font& f : d.fonts) byNumber_.emplace(f.number, &f);
}

const Font* FontIndex::find(int number) const
{
    const auto it = byNumber_.find(number);
    return it == byNumber_.end() ? nullptr : it->second;
}

const Font* Document::font(int number) const
{
    for (const Font& f : fonts)
        if (f.number == number) return &f;
    return nullptr;
}

// Index 0 stands for no colour of its own, and so does anything past the table, since \cf and \cb
// are stored unchecked against it. An entry inside the table can also be empty, see the colour
// table in textByte.
std::optional<Colour> Document::colour(int index) const
{
    if (index <= 0 || index >= int(colours.size())) return std::nullopt;
    return colours[size_t(index)];
}

// Counts UTF-16 units plus one for each break between paragraphs; the last paragraph adds none.
// Two paragraphs "ab" and "c" give 1 + 2 + 1 = 4.
int64_t Document::characterCount() const
{
    int64_t n = paragraphs.empty() ? 0 : int64_t(paragraphs.size()) - 1;
    for (const Paragraph& p : paragraphs)
        for (const Run& r : p.runs) n += int64_t(r.text.size());
    return n;
}

// Up to 64 leading blanks are tolerated. i never passes the end of the string, so compare cannot
// throw, and a short or empty input simply does not match.
bool looksLikeRtf(const std::string& bytes)
{
    size_t i = 0;
    while (i < bytes.size() && i < 64 && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' ||
                                          bytes[i] == '\t'))
        ++i;
    return bytes.compare(i, 5, "{\\rtf") == 0;
}

namespace {

// Deeper groups than this are counted but share the state of the deepest one: a file
// of nothing but opening braces must not grow the stack without bound.
constexpr size_t MaxDepth = 200;
constexpr int MaxLengthTw = 31680;  // 22 inches: anything beyond is a broken value
constexpr size_t MaxTabs = 64;
// A list level is \ilvl0 to \ilvl8: levels after the ninth are never used.
constexpr size_t MaxListLevels = 9;
constexpr size_t MaxFonts = 4096;

// Where the text of the current group goes. addChar and endParagraph act only in Text, so table
// contents never reach the body.
enum class Dest { Text, Skip, FontTable, ColourTable, ListTable, ListOverrides, Pn };
// What a group stands for inside a table, acted on when it closes.
enum class Role { None, List, ListLevel, ListOverride, Pn };

// Everything RTF scopes to a group. open() saves a copy and close() brings it back, so a field
// belongs here only if a closing brace must undo it; what has to outlive the group is a member of
// Reader.
struct GroupState {
    Dest dest = Dest::Text;
    Role role = Role::None;
    CharFormat chr;
    ParaFormat para;
    int uc = 1;
    bool ignorable = false;  // after \*: an unknown destination word skips the group
    // Set by \tqr, \tqc or \tqdec and used up by the next \tx, because RTF writes a stop's kind
    // before its position.
    TabKind pendingTab = TabKind::Left;
};

enum class Kw {
    // destinations
    FontTable, ColourTable, SkipDest, ListTable, ListOverrideTable, List, ListLevel,
    ListOverride, Pn,
    // document
    Ansi, AnsiCpg, Mac, Pc, Pca, Deff, DefTab, Uc, U, Bin,
    // fonts and colours in their tables
    FCharset, FPrq, FModern, Red, Green, Blue,
    // lists
    LevelNfc, ListId, Ls, Ilvl, PnLvlBlt, PnLvlBody, PnLvl, PnDec, PnUcLtr, PnLcLtr, PnUcRm,
    PnLcRm,
    // characters
    Plain, B, I, Ul, UlNone, Strike, F, Fs, Cf, Cb, Super, Sub, NoSuperSub,
    // paragraphs
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Tx, Tqr, Tqc, Tqdec, PageBB,
    // text
    Par, Line, Tab, Cell, Row, Page, Char,
};

struct KwEntry {
    Kw kw;
    char16_t ch = 0;  // for Kw::Char
};

// Built once, on first use. The keys are views of string literals, which live as long as the
// program; a key made from a temporary string would dangle. Lookup is case-sensitive, as RTF
// control words are.
const std::unordered_map<std::string_view, KwEntry>& keywords()
{
    static const std::unordered_map<std::string_view, KwEntry> map = [] {
        std::unordered_map<std::string_view, KwEntry> m = {
            {"fonttbl", {Kw::FontTable}}, {"colortbl", {Kw::ColourTable}},
            {"listtable", {Kw::ListTable}}, {"listoverridetable", {Kw::ListOverrideTable}},
            {"list", {Kw::List}}, {"listlevel", {Kw::ListLevel}},
            {"listoverride", {Kw::ListOverride}}, {"pn", {Kw::Pn}},
            {"ansi", {Kw::Ansi}}, {"ansicpg", {Kw::AnsiCpg}}, {"mac", {Kw::Mac}},
            {"pc", {Kw::Pc}}, {"pca", {Kw::Pca}}, {"deff", {Kw::Deff}},
            {"deftab", {Kw::DefTab}}, {"uc", {Kw::Uc}}, {"u", {Kw::U}}, {"bin", {Kw::Bin}},
            {"fcharset", {Kw::FCharset}}, {"fprq", {Kw::FPrq}}, {"fmodern", {Kw::FModern}},
            {"red", {Kw::Red}}, {"green", {Kw::Green}}, {"blue", {Kw::Blue}},
            {"levelnfc", {Kw::LevelNfc}}, {"levelnfcn", {Kw::LevelNfc}},
            {"listid", {Kw::ListId}}, {"ls", {Kw::Ls}}, {"ilvl", {Kw::Ilvl}},
            {"pnlvlblt", {Kw::PnLvlBlt}}, {"pnlvlbody", {Kw::PnLvlBody}},
            {"pnlvl", {Kw::PnLvl}}, {"pndec", {Kw::PnDec}}, {"pnucltr", {Kw::PnUcLtr}},
            {"pnlcltr", {Kw::PnLcLtr}}, {"pnucrm", {Kw::PnUcRm}}, {"pnlcrm", {Kw::PnLcRm}},
            {"plain", {Kw::Plain}}, {"b", {Kw::B}}, {"i", {Kw::I}},
            {"ul", {Kw::Ul}}, {"ulnone", {Kw::UlNone}}, {"strike", {Kw::Strike}},
            {"striked", {Kw::Strike}}, {"f", {Kw::F}}, {"fs", {Kw::Fs}}, {"cf", {Kw::Cf}},
            {"cb", {Kw::Cb}}, {"highlight", {Kw::Cb}}, {"chcbpat", {Kw::Cb}},
            {"super", {Kw::Super}}, {"sub", {Kw::Sub}}, {"nosupersub", {Kw::NoSuperSub}},
            {"pard", {Kw::Pard}}, {"ql", {Kw::Ql}}, {"qc", {Kw::Qc}}, {"qr", {Kw::Qr}},
            {"qj", {Kw::Qj}}, {"qd", {Kw::Qj}}, {"li", {Kw::Li}}, {"lin", {Kw::Li}},
            {"ri", {Kw::Ri}}, {"rin", {Kw::Ri}}, {"fi", {Kw::Fi}}, {"sb", {Kw::Sb}},
            {"sa", {Kw::Sa}}, {"tx", {Kw::Tx}}, {"tqr", {Kw::Tqr}}, {"tqc", {Kw::Tqc}},
            {"tqdec", {Kw::Tqdec}}, {"pagebb", {Kw::PageBB}},
            {"par", {Kw::Par}}, {"line", {Kw::Line}}, {"tab", {Kw::Tab}},
            {"cell", {Kw::Cell}}, {"nestcell", {Kw::Cell}}, {"row", {Kw::Row}},
            {"nestrow", {Kw::Row}}, {"page", {Kw::Page}},
            {"emdash", {Kw::Char, u'\u2014'}}, {"endash", {Kw::Char, u'\u2013'}},
            {"bullet", {Kw::Char, u'\u2022'}}, {"lquote", {Kw::Char, u'\u2018'}},
            {"rquote", {Kw::Char, u'\u2019'}}, {"ldblquote", {Kw::Char, u'\u201C'}},
            {"rdblquote", {Kw::Char, u'\u201D'}}, {"emspace", {Kw::Char, u'\u2003'}},
            {"enspace", {Kw::Char, u'\u2002'}}, {"qmspace", {Kw::Char, u'\u2005'}},
            {"zwj", {Kw::Char, u'\u200D'}}, {"zwnj", {Kw::Char, u'\u200C'}},
            {"zwbo", {Kw::Char, u'\u200B'}},
        };
        // Destinations whose text is not part of the body.
        for (const char* d :
             {"stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
              "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "fldinst",
              "pntext", "listtext", "xe", "tc", "txe", "bkmkstart", "bkmkend", "shp", "shpinst",
              "nonshppict", "shppict", "template", "revtbl", "rsidtbl", "filetbl", "generator",
              "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl",
              "mmathPr", "pgdsctbl", "userprops", "docvar", "ftnsep", "ftnsepc", "aftnsep",
              "aftnsepc", "atnid", "atnauthor", "atrfstart", "atrfend", "objdata", "result",
              "listname", "leveltext", "levelnumbers", "pntxta", "pntxtb", "panose", "falt",
              "fontemb", "fontfile", "listpicture", "pnseclvl", "author", "operator", "title",
              "subject", "keywords", "comment", "doccomm", "company", "category", "manager",
              "hlinkbase", "creatim", "revtim", "printim", "buptim", "wgrffmtfilter",
              "passwordhash", "xmlopen", "xmlclose", "ud", "sp", "sn", "sv", "do"})
            m.emplace(d, KwEntry{Kw::SkipDest});
        return m;
    }();
    return map;
}

struct ListDef {
    int id = 0;
    std::vector<ListKind> levels;
};

// A number format without a case of its own still numbers its items, as decimal.
ListKind kindOfNfc(int nfc)
{
    switch (nfc) {
    case 0: return ListKind::Decimal;
    case 1: return ListKind::UpperRoman;
    case 2: return ListKind::LowerRoman;
    case 3: return ListKind::UpperAlpha;
    case 4: return ListKind::LowerAlpha;
    case 23:
    case 255: return ListKind::Bullet;
    default: return ListKind::Decimal;
    }
}

// Three bytes are enough because the caller passes a single char16_t. U+20AC gives 0xE0 | 2, 0x80
// | 0x02 and 0x80 | 0x2C, that is E2 82 AC.
void appendUtf8(std::string& s, char32_t c)
{
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// Indents may be negative, as in a hanging first line, so the limit holds on both sides.
int clampTw(int v) { return std::clamp(v, -MaxLengthTw, MaxLengthTw); }

// Works through the input once: run() hands braces to open() and close(), backslashes to
// control(), and other bytes to textByte(), which decodes them for addChar(). Text gathers in cur_
// until endParagraph() moves it to the document. A Reader serves for one run() only, since the
// result is moved out, and the input string must outlive it.
class Reader {
public:
    Reader(const std::string& in, int64_t maxChars) : in_(in), maxChars_(maxChars)
    {
        // Without \deffN the default font is font 0.
        st_.chr.font = 0;
    }

    ReadResult run()
    {
        const size_t n = in_.size();
        while (pos_ < n && !stop_) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                open();
            } else if (c == '}') {
                ++pos_;
                close();
            } else if (c == '\\') {
                ++pos_;
                control();
            } else if (c == '\r' || c == '\n' || c == '\0') {
                ++pos_;
            } else if (c == '\t') {
                ++pos_;
                addChar(u'\t');
            } else {
                ++pos_;
                textByte(static_cast<unsigned char>(c));
            }
        }
        // Input that ran out with groups still open is unbalanced. When reading stopped at the
        // character limit, open groups are expected and say nothing about the file.
        if (!stop_ && !stack_.empty()) res_.unbalanced = true;
        if (!cur_.runs.empty()) {
            // Text after the last \par still makes a paragraph. Its closing brace has already
            // restored the outer state, so st_.para is no longer its format: in {\rtf1\qc Hi} only
            // curFormat_ still knows that "Hi" is centred.
            cur_.format = curFormat_;
            cur_.endFormat = st_.chr;
            resolveList(cur_.format);
            if (pageBreakNext_) cur_.format.pageBreakBefore = true;
            res_.doc.paragraphs.push_back(std::move(cur_));
        }
        return std::move(res_);
    }

private:
    Document& doc() { return res_.doc; }

    // ---- groups ----

    void open()
    {
        skipFallback_ = 0;
        if (stack_.size() >= MaxDepth) {
            ++overflow_;
            return;
        }
        // The new group inherits the formats and the destination, so the inner groups of a font
        // table still feed that table. Role must not be inherited, or a nested group's closing
        // brace would store the list or level a second time.
        stack_.push_back(st_);
        st_.role = Role::None;
        st_.ignorable = false;
    }

    void close()
    {
        skipFallback_ = 0;
        // Groups past MaxDepth saved no state, so their closing braces are matched first and
        // restore nothing.
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.empty()) {
            // A closing brace with no group open: the document is already over.
            res_.unbalanced = true;
            stop_ = true;
            return;
        }
        // The closing group's state is kept aside because the Pn case below copies from it into
        // the restored outer state.
        const GroupState inner = st_;
        st_ = stack_.back();
        stack_.pop_back();
        switch (inner.role) {
        case Role::List:
            // A later list of the same number takes its place; one without levels
            // describes nothing.
            if (!list_.levels.empty()) lists_[list_.id] = list_.levels;
            break;
        case Role::ListLevel:
            // Levels are stored in the order they close, so the position in the vector is the
            // number that \ilvl refers to.
            if (list_.levels.size() < MaxListLevels) list_.levels.push_back(levelKind_);
            break;
        case Role::ListOverride:
            // The last override of a number is the one that counts.
            if (overrideLs_ > 0) overrides_[overrideLs_] = overrideListId_;
            break;
        case Role::Pn:
            // The old-style numbering group describes the paragraph it stands in.
            st_.para.list = inner.para.list;
            st_.para.listId = inner.para.listId;
            st_.para.listLevel = inner.para.listLevel;
            break;
        case Role::None:
            break;
        }
        // The outermost group closed: that is the end of the document.
        if (stack_.empty()) stop_ = true;
    }

    // The rest of a group whose text is not read: braces counted, escaped braces and
    // binary data passed over, until the group closes.
    void skipGroup()
    {
        // The group's own opening brace was consumed before the call, so counting starts inside
        // it.
        int depth = 1;
        const size_t n = in_.size();
        while (pos_ < n) {
            const char c = in_[pos_];
            if (c == '\\') {
                // Raw data after \bin may contain any byte, braces included, and must be jumped by
                // its length rather than scanned. The check on the next character keeps longer
                // words that merely begin with "bin" from matching.
                if (in_.compare(pos_ + 1, 3, "bin") == 0 &&
                    (pos_ + 4 >= n || !isalpha(static_cast<unsigned char>(in_[pos_ + 4])))) {
                    pos_ += 4;
                    const long long count = readNumber();
                    if (pos_ < n && in_[pos_] == ' ') ++pos_;
                    skipBytes(count);
                    continue;
                }
                // Passes over the backslash and the character after it, so \{ and \} do not change
                // the depth. A backslash as the last byte leaves pos_ one past the end, which the
                // pos_ < n tests here and in run() also take as the end.
                pos_ += 2;
                continue;
            }
            ++pos_;
            if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                // Steps back onto the brace so that close() sees it and restores the state saved
                // for this group.
                --pos_;
                return;  // the main loop closes the group
            }
        }
    }

    // Zero and negative counts skip nothing, and a count larger than the rest of the input ends at
    // its end. pos_ must not be past the end on entry, or the subtraction would wrap round.
    void skipBytes(long long count)
    {
        if (count <= 0) return;
        const size_t left = in_.size() - pos_;
        pos_ += size_t(std::min<long long>(count, static_cast<long long>(left)));
    }

    long long readNumber()
    {
        const size_t n = in_.size();
        bool neg = false;
        if (pos_ < n && in_[pos_] == '-') {
            neg = true;
            ++pos_;
        }
        long long v = 0;
        int digits = 0;
        while (pos_ < n && isdigit(static_cast<unsigned char>(in_[pos_]))) {
            // Digits after the tenth are consumed but not added, so v cannot overflow. Eleven
            // nines become 9999999999 here and 2147483647 below; with either sign the result fits
            // an int.
            if (digits < 10) v = v * 10 + (in_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        v = std::min<long long>(v, 2147483647LL);
        return neg ? -v : v;
    }

    // ---- control words and symbols ----

    void control()
    {
        const size_t n = in_.size();
        if (pos_ >= n) return;
        const unsigned char c = static_cast<unsigned char>(in_[pos_]);
        if (!isalpha(c)) {
            ++pos_;
            symbol(char(c));
            return;
        }
        const size_t start = pos_;
        while (pos_ < n && isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
        // Words are cut to 32 letters for the lookup, though all their letters are consumed. The
        // words in the table are shorter than that, so a cut one is simply unknown.
        std::string_view word(in_.data() + start, std::min<size_t>(pos_ - start, 32));
        bool hasParam = false;
        long long param = 0;
        if (pos_ < n && (in_[pos_] == '-' || isdigit(static_cast<unsigned char>(in_[pos_])))) {
            const size_t before = pos_;
            param = readNumber();
            // A minus sign without digits is consumed but is no parameter: after \b- pos_ is
            // exactly before + 1, so the word counts as plain \b.
            hasParam = pos_ > before + (in_[before] == '-' ? 1 : 0);
            if (!hasParam) param = 0;
        }
        // One space after a control word only ends it and is not text. In "\b  x" the second space
        // belongs to the document.
        if (pos_ < n && in_[pos_] == ' ') ++pos_;
        keyword(word, hasParam, int(param));
    }

    void symbol(char c)
    {
        switch (c) {
        case '\'': {
            int v = 0;
            for (int k = 0; k < 2; ++k) {
                if (pos_ >= in_.size()) return;
                const char h = in_[pos_];
                int d = -1;
                if (h >= '0' && h <= '9') d = h - '0';
                else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
                else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
                // At a character that is no hex digit the escape yields nothing, and that
                // character stays for the main loop: \'4g drops the 4 and reads g as text.
                if (d < 0) return;
                v = v * 16 + d;
                ++pos_;
            }
            // The byte takes the same way as a literal one, so the current font's code page
            // decides what it means: \'e9 is 14 * 16 + 9 = 233, which is é in code page 1252.
            textByte(static_cast<unsigned char>(v));
            break;
        }
        case '\\':
        case '{':
        case '}':
            textByte(static_cast<unsigned char>(c));
            break;
        case '~':
            addChar(u'\u00A0');
            break;
        case '_':
            addChar(u'\u2011');
            break;
        case '*':
            // Holds until the next control word; keyword() reads it and clears it.
            st_.ignorable = true;
            break;
        case '\r':
        case '\n':
            // A backslash before a line break means the same as \par.
            endParagraph();
            break;
        case '\t':
            addChar(u'\t');
            break;
        default:
            break;  // \- (optional hyphen), \| and \: leave no text
        }
    }

    void keyword(std::string_view word, bool hasParam, int param)
    {
        const auto& table = keywords();
        const auto it = table.find(word);
        // Taken and cleared before the lookup, because \* speaks only of the one word that follows
        // it.
        const bool ignorable = st_.ignorable;
        st_.ignorable = false;
        if (it == table.end()) {
            // An unknown word marked by \* opens a destination whose text must not leak into the
            // body. Without the mark only the word is ignored and the group's text is kept.
            if (ignorable) skipThisGroup();
            return;
        }
        const Kw kw = it->second.kw;
        // Toggles come as \b or \b1 for on and \b0 for off.
        const bool on = !hasParam || param != 0;
        if (st_.dest == Dest::Skip) return;
        switch (kw) {
        case Kw::SkipDest:
            skipThisGroup();
            break;
        case Kw::FontTable:
            st_.dest = Dest::FontTable;
            break;
        case Kw::ColourTable:
            st_.dest = Dest::ColourTable;
            colourPending_ = false;
            pending_ = {};
            break;
        case Kw::ListTable:
            st_.dest = Dest::ListTable;
            break;
        case Kw::ListOverrideTable:
            st_.dest = Dest::ListOverrides;
            break;
        case Kw::List:
            if (st_.dest == Dest::ListTable) {
                st_.role = Role::List;
                list_ = {};
            }
            break;
        case Kw::ListLevel:
            if (st_.dest == Dest::ListTable) {
                st_.role = Role::ListLevel;
                levelKind_ = ListKind::Decimal;
            }
            break;
        case Kw::ListOverride:
            if (st_.dest == Dest::ListOverrides) {
                st_.role = Role::ListOverride;
                overrideLs_ = 0;
                overrideListId_ = 0;
            }
            break;
        case Kw::Pn:
            if (st_.dest == Dest::Text) {
                st_.dest = Dest::Pn;
                st_.role = Role::Pn;
                st_.para.list = ListKind::Decimal;
                // Negative ids mark old-style numbering, which has no entry in the list tables: -1
                // here and for bullets, -2 for \pnlvlbody, -3 for \pnlvl. Since list is already
                // set, resolveList() leaves both as they are.
                st_.para.listId = -1;
            } else {
                skipThisGroup();
            }
            break;
        case Kw::Ansi: docCodePage_ = 1252; break;
        case Kw::AnsiCpg: if (hasParam && param > 0) docCodePage_ = param; break;
        case Kw::Mac: docCodePage_ = 10000; break;
        case Kw::Pc: docCodePage_ = 437; break;
        case Kw::Pca: docCodePage_ = 850; break;
        case Kw::Deff:
            doc().defaultFont = std::max(param, 0);
            // Text that follows without an \f or \plain of its own must also get the default font,
            // so the current format changes too.
            st_.chr.font = doc().defaultFont;
            break;
        case Kw::DefTab:
            if (param > 0) doc().defaultTabTw = std::min(param, MaxLengthTw);
            break;
        case Kw::Uc: st_.uc = std::clamp(param, 0, 10); break;
        case Kw::U: {
            const int v = param < 0 ? param + 65536 : param;
            if (v >= 0 && v <= 0xFFFF) addChar(char16_t(v));
            skipFallback_ = st_.uc;
            break;
        }
        case Kw::Bin:
            skipBytes(param);
            break;
        case Kw::FCharset:
            if (st_.dest == Dest::FontTable && fontEntry_ >= 0) {
                doc().fonts[size_t(fontEntry_)].charset = param;
                // Text read after this may need another code page, so the one remembered by
                // currentCodePage() is no longer valid.
                ++fontsChanged_;
            }
            break;
        case Kw::FPrq:
            if (st_.dest == Dest::FontTable && fontEntry_ >= 0) doc().fonts[size_t(fontEntry_)].fixedPitch = param == 1;
            break;
        case Kw::FModern:
            if (st_.dest == Dest::FontTable && fontEntry_ >= 0) doc().fonts[size_t(fontEntry_)].fixedPitch = true;
            break;
        case Kw::Red: pending_.r = uint8_t(std::clamp(param, 0, 255)); colourPending_ = true; break;
        case Kw::Green: pending_.g = uint8_t(std::clamp(param, 0, 255)); colourPending_ = true; break;
        case Kw::Blue: pending_.b = uint8_t(std::clamp(param, 0, 255)); colourPending_ = true; break;
        case Kw::LevelNfc: levelKind_ = kindOfNfc(param); break;
        case Kw::ListId:
            // The same word names a list inside the list table and refers to one inside an
            // override; close() joins the two through the override's \ls number.
            if (st_.dest == Dest::ListTable) list_.id = param;
            else if (st_.dest == Dest::ListOverrides) overrideListId_ = param;
            break;
        case Kw::Ls:
            if (st_.dest == Dest::ListOverrides) overrideLs_ = param;
            else st_.para.listId = param;  // resolved at the paragraph's end
            break;
        case Kw::Ilvl: st_.para.listLevel = std::clamp(param, 0, 8); break;
        case Kw::PnLvlBlt: st_.para.list = ListKind::Bullet; st_.para.listId = -1; break;
        case Kw::PnLvlBody: st_.para.listId = -2; break;
        // \pnlvl counts from 1 and listLevel from 0, so \pnlvl3 becomes 2.
        case Kw::PnLvl: st_.para.listId = -3; st_.para.listLevel = std::clamp(param - 1, 0, 8); break;
        // Once the group is known to be a bullet, this and the following number formats do not
        // change it.
        case Kw::PnDec: if (st_.para.list != ListKind::Bullet) st_.para.list = ListKind::Decimal; break;
        case Kw::PnUcLtr: if (st_.para.list != ListKind::Bullet) st_.para.list = ListKind::UpperAlpha; break;
        case Kw::PnLcLtr: if (st_.para.list != ListKind::Bullet) st_.para.list = ListKind::LowerAlpha; break;
        case Kw::PnUcRm: if (st_.para.list != ListKind::Bullet) st_.para.list = ListKind::UpperRoman; break;
        case Kw::PnLcRm: if (st_.para.list != ListKind::Bullet) st_.para.list = ListKind::LowerRoman; break;
        case Kw::Plain: {
            CharFormat fresh;
            fresh.font = doc().defaultFont;
            st_.chr = fresh;
            break;
        }
        case Kw::B: st_.chr.bold = on; break;
        case Kw::I: st_.chr.italic = on; break;
        case Kw::Ul: st_.chr.underline = on; break;
        case Kw::UlNone: st_.chr.underline = false; break;
        case Kw::Strike: st_.chr.strike = on; break;
        case Kw::F:
            // Font numbers are never negative; a broken one means font 0.
            if (st_.dest == Dest::FontTable) {
                // An entry starts at \f rather than at a brace, so a table that writes its fonts
                // without inner groups is read as well.
                if (doc().fonts.size() < MaxFonts) {
                    doc().fonts.push_back(Font{std::max(param, 0), {}, 0, false});
                    fontEntry_ = int(doc().fonts.size()) - 1;
                    fontNameDone_ = false;
                    // For a repeated number emplace keeps the first entry, in step with
                    // Document::font.
                    fontIndex_.emplace(doc().fonts.back().number, fontEntry_);
                    ++fontsChanged_;
                }
            } else {
                st_.chr.font = std::max(param, 0);
            }
            break;
        case Kw::Fs:
            // \fs0 or \fs without a number leaves the size as it was.
            if (param > 0) st_.chr.halfPoints = std::clamp(param, 2, 2000);
            break;
        case Kw::Cf: st_.chr.colour = std::max(param, 0); break;
        case Kw::Cb: st_.chr.background = std::max(param, 0); break;
        case Kw::Super: st_.chr.vertical = on ? 1 : 0; break;
        case Kw::Sub: st_.chr.vertical = on ? -1 : 0; break;
        case Kw::NoSuperSub: st_.chr.vertical = 0; break;
        case Kw::Pard:
            // Also clears the list fields and the tab stops, so a paragraph after \pard is no list
            // item unless it says so again.
            st_.para = ParaFormat{};
            st_.pendingTab = TabKind::Left;
            break;
        case Kw::Ql: st_.para.align = Align::Left; break;
        case Kw::Qc: st_.para.align = Align::Center; break;
        case Kw::Qr: st_.para.align = Align::Right; break;
        case Kw::Qj: st_.para.align = Align::Justify; break;
        case Kw::Li: st_.para.leftTw = clampTw(param); break;
        case Kw::Ri: st_.para.rightTw = clampTw(param); break;
        case Kw::Fi: st_.para.firstTw = clampTw(param); break;
        case Kw::Sb: st_.para.spaceBeforeTw = std::clamp(param, 0, MaxLengthTw); break;
        case Kw::Sa: st_.para.spaceAfterTw = std::clamp(param, 0, MaxLengthTw); break;
        case Kw::Tx:
            if (st_.para.tabs.size() < MaxTabs)
                st_.para.tabs.push_back({std::clamp(param, 0, MaxLengthTw), st_.pendingTab});
            // Reset even when the stop was dropped at the limit, since the kind applies to one \tx
            // only.
            st_.pendingTab = TabKind::Left;
            break;
        case Kw::Tqr: st_.pendingTab = TabKind::Right; break;
        case Kw::Tqc: st_.pendingTab = TabKind::Center; break;
        case Kw::Tqdec: st_.pendingTab = TabKind::Decimal; break;
        case Kw::PageBB: st_.para.pageBreakBefore = on; break;
        // A table row becomes one paragraph and each \cell a tab, so "a\cell b\cell\row" reads as
        // a, tab, b, tab.
        case Kw::Par:
        case Kw::Row:
            endParagraph();
            break;
        case Kw::Page:
            // The order matters: endParagraph() consumes pageBreakNext_, so setting it first would
            // put the break before the paragraph that ends here instead of the one that follows.
            endParagraph();
            pageBreakNext_ = true;
            break;
        case Kw::Line: addChar(u'\u2028'); break;
        case Kw::Tab:
        case Kw::Cell:
            addChar(u'\t');
            break;
        case Kw::Char: addChar(it->second.ch); break;
        }
    }

    void skipThisGroup()
    {
        // The destination lasts until the group's closing brace, where close() restores the outer
        // one.
        st_.dest = Dest::Skip;
        skipGroup();
    }

    // ---- text ----

    // The code page of the current font, looked up again only when the font, the font
    // table or the document's code page has changed since the last text byte.
    int currentCodePage()
    {
        if (st_.chr.font != cpFont_ || fontsChanged_ != cpFontsChanged_ || docCodePage_ != cpDoc_) {
            cpFont_ = st_.chr.font;
            cpFontsChanged_ = fontsChanged_;
            cpDoc_ = docCodePage_;
            const auto it = fontIndex_.find(cpFont_);
            // A font number missing from the table falls back to the document's code page.
            cp_ = it == fontIndex_.end() ? docCodePage_
                                         : codePageOfCharset(doc().fonts[size_t(it->second)].charset, docCodePage_);
        }
        return cp_;
    }

    void textByte(unsigned char b)
    {
        switch (st_.dest) {
        case Dest::Text:
            addChar(decodeByte(b, currentCodePage()));
            break;
        case Dest::FontTable:
            // Between the semicolon that ends a name and the next \f, text belongs to no font.
            if (fontEntry_ < 0 || fontNameDone_) break;
            if (b == ';') {
                fontNameDone_ = true;
                std::string& name = doc().fonts[size_t(fontEntry_)].name;
                while (!name.empty() && name.back() == ' ') name.pop_back();
            } else if (!(b == ' ' && doc().fonts[size_t(fontEntry_)].name.empty())) {
                const Font& f = doc().fonts[size_t(fontEntry_)];
                // The name is decoded by the charset of the font it names, not by that of the
                // current text font, so \fcharset takes effect only on the name bytes after it.
                const char16_t ch = decodeByte(b, codePageOfCharset(f.charset, docCodePage_));
                if (doc().fonts[size_t(fontEntry_)].name.size() < 256)
                    appendUtf8(doc().fonts[size_t(fontEntry_)].name, ch);
            }
            break;
        case Dest::ColourTable:
            // Each semicolon ends an entry, also one without any component, which is stored empty
            // to keep the numbering. In "{\colortbl;\red255;}" entry 0 is empty and entry 1 is
            // red.
            if (b == ';') {
                if (doc().colours.size() < 4096)
                    doc().colours.push_back(colourPending_ ? std::optional<Colour>(pending_) : std::nullopt);
                pending_ = {};
                colourPending_ = false;
            }
            break;
        default:
            break;
        }
    }

    void addChar(char16_t ch)
    {
        if (st_.dest != Dest::Text) return;
        // Fallback characters are dropped before the limit is checked and do not count towards it.
        if (skipFallback_ > 0) {
            --skipFallback_;
            return;
        }
        // Checked before adding, so a document of exactly maxChars_ characters is complete; only
        // one more marks it as truncated.
        if (chars_ >= maxChars_) {
            res_.truncated = true;
            stop_ = true;
            return;
        }
        // Every character counts towards the limit, also those dropped below: a body of
        // nothing but control characters ends at the limit like any other.
        ++chars_;
        // A paragraph separator would split the block behind the reader's back; other
        // control characters are no text.
        if (ch == u'\u2029') ch = u'\u2028';
        if (ch < 0x20 && ch != u'\t') return;
        // Remembered at the first character for a paragraph that never meets its \par; see the end
        // of run().
        if (cur_.runs.empty()) curFormat_ = st_.para;
        // Text of one format stays in one run; a new run starts only where the format really
        // differs, so groups that change nothing do not split it.
        if (cur_.runs.empty() || !(cur_.runs.back().format == st_.chr)) cur_.runs.push_back(Run{st_.chr, {}});
        cur_.runs.back().text += ch;
    }

    void endParagraph()
    {
        if (st_.dest != Dest::Text) return;
        if (chars_ >= maxChars_) {
            res_.truncated = true;
            stop_ = true;
            return;
        }
        // The paragraph break counts as one character, so a body of nothing but \par also ends at
        // the limit.
        ++chars_;
        // The format in force at \par applies to the whole paragraph: "\ql a\qc b\par" is centred.
        // An empty paragraph is kept too, as a blank line.
        cur_.format = st_.para;
        cur_.endFormat = st_.chr;
        resolveList(cur_.format);
        if (pageBreakNext_) {
            cur_.format.pageBreakBefore = true;
            pageBreakNext_ = false;
        }
        doc().paragraphs.push_back(std::move(cur_));
        // After the move cur_ is valid but unspecified, and addChar() relies on its runs being
        // empty at the start of a paragraph.
        cur_ = Paragraph{};
    }

    // A \lsN paragraph takes its kind from the list and override tables.
    void resolveList(ParaFormat& p) const
    {
        // Done here are paragraphs whose kind \pn has already set and those without a positive \ls
        // number; the latter get id 0, so no stray number is left on a plain paragraph.
        if (p.list != ListKind::None || p.listId <= 0) {
            if (p.list == ListKind::None) p.listId = 0;
            return;
        }
        // Stays a bullet when the number leads to no override or no list: the paragraph is known
        // to be a list item, but its kind is not.
        p.list = ListKind::Bullet;
        const auto o = overrides_.find(p.listId);
        if (o == overrides_.end()) return;
        const auto l = lists_.find(o->second);
        if (l == lists_.end()) return;
        // A level deeper than the list describes takes the last one: level 3 in a list of two
        // levels uses index 1. size() - 1 cannot wrap, because close() stores only lists that have
        // levels, and listLevel is clamped to 0 to 8 where it is set.
        p.list = l->second[std::min<size_t>(size_t(p.listLevel), l->second.size() - 1)];
    }

    const std::string& in_;
    size_t pos_ = 0;
    const int64_t maxChars_;
    ReadResult res_;
    GroupState st_;
    std::vector<GroupState> stack_;
    // Open groups beyond MaxDepth; above 0 only while stack_ is full.
    int overflow_ = 0;
    bool stop_ = false;
    int docCodePage_ = 1252;
    int skipFallback_ = 0;
    int64_t chars_ = 0;
    Paragraph cur_;
    ParaFormat curFormat_;
    bool pageBreakNext_ = false;
    // An index rather than a pointer, because the font vector moves its entries as it grows; -1
    // until the first entry.
    int fontEntry_ = -1;
    bool fontNameDone_ = false;
    std::unordered_map<int, int> fontIndex_;  // \fN -> its first entry in the table
    uint64_t fontsChanged_ = 0;
    // Font numbers are never negative, so this value matches none and the first text byte is sure
    // to look its code page up.
    int cpFont_ = INT_MIN;
    uint64_t cpFontsChanged_ = 0;
    int cpDoc_ = 0;
    int cp_ = 1252;
    Colour pending_;
    bool colourPending_ = false;
    std::unordered_map<int, std::vector<ListKind>> lists_;  // \listidN -> its levels
    ListDef list_;
    ListKind levelKind_ = ListKind::Decimal;
    int overrideLs_ = 0;
    int overrideListId_ = 0;
    std::unordered_map<int, int> overrides_;  // \lsN -> \listidM
};

}  // namespace

ReadResult read(const std::string& bytes, int64_t maxChars)
{
    return Reader(bytes, maxChars).run();
}

}  // namespace tarvik::rtf

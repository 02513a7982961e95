#pragma once
// The RTF layer's own picture of a document: paragraphs of formatted runs with the
// document's font and colour tables. The reader fills it from RTF text, the writer
// turns it into RTF text, and rtf_qt.h moves it into and out of a QTextDocument. No Qt
// here, so the reader can be fuzzed and tested alone.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik::rtf {

// The editor's limit; the reader stops there.
constexpr int MaxDocumentChars = 1000000;
// Files larger than this are not opened at all (the window and tarvik-cli rtf-text).
constexpr size_t MaxFileBytes = size_t(256) << 20;

enum class Align { Left, Center, Right, Justify };
enum class TabKind { Left, Center, Right, Decimal };
enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

struct TabStop {
    int twips = 0;
    TabKind kind = TabKind::Left;
    bool operator==(const TabStop&) const = default;
};

// A paragraph's tab stops. Copies share one list until one of them changes it, so a
// million paragraphs under one ruler hold the ruler once.
class TabStops {
public:
    TabStops() = default;
    TabStops(std::initializer_list<TabStop> stops);
    void push_back(const TabStop& t);
    size_t size() const { return list_ ? list_->size() : 0; }
    bool empty() const { return size() == 0; }
    const TabStop* begin() const { return list_ ? list_->data() : nullptr; }
    const TabStop* end() const { return begin() + size(); }
    const TabStop& operator[](size_t i) const { return (*list_)[i]; }
    bool operator==(const TabStops& o) const;

private:
    std::shared_ptr<const std::vector<TabStop>> list_;
};

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

struct Font {
    int number = 0;       // the \fN that names it
    std::string name;     // UTF-8
    int charset = 0;      // \fcharsetN
    bool fixedPitch = false;
};

// Character attributes of a run. Sizes in half points (RTF's \fs), colours as indices
// into the colour table (0: automatic).
struct CharFormat {
    int font = -1;  // a Font::number; -1 when the document named none
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int colour = 0;
    int background = 0;
    int vertical = 0;  // 1 superscript, -1 subscript
    bool operator==(const CharFormat&) const = default;
};

// Paragraph attributes; lengths in twips (1/20 point) as RTF has them. The left indent
// applies to every line, the first-line indent is added to it on the first line.
struct ParaFormat {
    Align align = Align::Left;
    int leftTw = 0;
    int rightTw = 0;
    int firstTw = 0;
    int spaceBeforeTw = 0;
    int spaceAfterTw = 0;
    TabStops tabs;
    ListKind list = ListKind::None;
    int listId = 0;     // paragraphs of one list share it
    int listLevel = 0;
    bool pageBreakBefore = false;
    bool operator==(const ParaFormat&) const = default;
};

struct Run {
    CharFormat format;
    std::u16string text;  // tabs as '\t', line breaks as U+2028
};

struct Paragraph {
    ParaFormat format;
    std::vector<Run> runs;
    CharFormat endFormat;  // the format at its \par: an empty line takes its height from it
};

struct Document {
    std::vector<Font> fonts;
    // Index n is RTF colour n; entry 0 and ";" entries are automatic (no value).
    std::vector<std::optional<Colour>> colours;
    int defaultFont = 0;
    int defaultTabTw = 720;
    std::vector<Paragraph> paragraphs;

    const Font* font(int number) const;
    std::optional<Colour> colour(int index) const;
    // Characters as the editor counts them: the text and one per paragraph break.
    int64_t characterCount() const;
};

// The fonts by number, for callers that look a font up for every run: the first font
// of a number wins, as Document::font finds it.
class FontIndex {
public:
    explicit FontIndex(const Document& d);
    const Font* find(int number) const;

private:
    std::unordered_map<int, const Font*> byNumber_;
};

struct ReadResult {
    Document doc;
    bool truncated = false;  // more text than MaxDocumentChars; the rest was not read
    bool unbalanced = false; // groups left open or closed too often (read as far as it goes)
};

// True when the bytes start like an RTF document ("{\rtf", blanks allowed before).
bool looksLikeRtf(const std::string& bytes);

// Reads RTF text, best effort: unknown control words and destinations are skipped,
// unbalanced braces end or restart nothing, nothing is read past MaxDocumentChars.
// Every character of the body counts towards that limit, also the control characters
// that are dropped as no text. Time is linear in the input and memory bounded by the
// limit, whatever the bytes: tables are looked up by number, formats are shared.
ReadResult read(const std::string& bytes, int64_t maxChars = MaxDocumentChars);

// Writes the document as RTF (ANSI code page 1252, Unicode escapes for the rest, CR LF
// line ends), in the form common word processors open with the same look.
std::string write(const Document& doc);

}  // namespace tarvik::rtf

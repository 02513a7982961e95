// The RTF layer without Qt: every attribute written and read back, the summary builder's
// output, a document written by another word processor, and damaged input.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include "reports/rtf_document.h"
#include "tests/reports/rtf_shapes.h"
#include "tests/reports/summary_fixture.h"

using namespace tarvik;
using namespace tarvik::rtf;
using tarvik::test::summaryRtf;
using tarvik::test::SummaryValues;

namespace {

std::u16string u16(const char* utf8) { return QString::fromUtf8(utf8).toStdU16String(); }

std::string utf8(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

std::string paragraphText(const Paragraph& p)
{
    std::u16string s;
    for (const Run& r : p.runs) s += r.text;
    return utf8(s);
}

std::string allText(const Document& d)
{
    std::string s;
    for (const Paragraph& p : d.paragraphs) s += paragraphText(p) + "\n";
    return s;
}

Document baseDocument()
{
    Document d;
    d.fonts = {Font{0, "Arial", 0, false}, Font{1, "Courier New", 0, true}, Font{2, "Symbol", 2, false}};
    d.colours = {std::nullopt, Colour{210, 0, 0}, Colour{0, 0, 195}, Colour{255, 255, 0}};
    return d;
}

Paragraph para(const std::u16string& text, CharFormat c = {}, ParaFormat p = {})
{
    if (c.font < 0) c.font = 0;
    Paragraph out;
    out.format = p;
    out.runs.push_back(Run{c, text});
    out.endFormat = c;
    return out;
}

std::string fixtureFile(const char* name)
{
    QFile f(QStringLiteral(TARVIK_REPORTS_DATA "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().toStdString();
}

}  // namespace

// Each row changes one attribute of a paragraph next to a plain one; writing and reading
// must give back exactly the same document.
TEST(RtfRoundTrip, EachAttributeSurvivesWriteAndRead)
{
    struct Row {
        const char* name;
        CharFormat c;
        ParaFormat p;
        std::u16string text;
    };
    auto ch = [](auto change) {
        CharFormat c;
        c.font = 0;
        change(c);
        return c;
    };
    auto pa = [](auto change) {
        ParaFormat p;
        change(p);
        return p;
    };
    const std::vector<Row> rows = {
        {"bold", ch([](CharFormat& c) { c.bold = true; }), {}, u"bold"},
        {"italic", ch([](CharFormat& c) { c.italic = true; }), {}, u"italic"},
        {"underline", ch([](CharFormat& c) { c.underline = true; }), {}, u"under"},
        {"strike", ch([](CharFormat& c) { c.strike = true; }), {}, u"strike"},
        {"size 9.5 pt", ch([](CharFormat& c) { c.halfPoints = 19; }), {}, u"small"},
        {"font", ch([](CharFormat& c) { c.font = 1; }), {}, u"mono"},
        {"colour", ch([](CharFormat& c) { c.colour = 2; }), {}, u"blue"},
        {"background", ch([](CharFormat& c) { c.background = 3; }), {}, u"marked"},
        {"superscript", ch([](CharFormat& c) { c.vertical = 1; }), {}, u"up"},
        {"subscript", ch([](CharFormat& c) { c.vertical = -1; }), {}, u"down"},
        {"centre", {}, pa([](ParaFormat& p) { p.align = Align::Center; }), u"c"},
        {"right", {}, pa([](ParaFormat& p) { p.align = Align::Right; }), u"r"},
        {"justify", {}, pa([](ParaFormat& p) { p.align = Align::Justify; }), u"j"},
        {"indents", {}, pa([](ParaFormat& p) {
             p.leftTw = 1200;
             p.firstTw = -1080;
             p.rightTw = 567;
         }), u"indented"},
        {"spacing", {}, pa([](ParaFormat& p) {
             p.spaceBeforeTw = 120;
             p.spaceAfterTw = 240;
         }), u"spaced"},
        {"tab stops", {}, pa([](ParaFormat& p) {
             p.tabs = {{1200, TabKind::Left}, {2400, TabKind::Right}, {3600, TabKind::Center},
                       {4800, TabKind::Decimal}};
         }), u"a\tb\tc\td"},
        {"page break", {}, pa([](ParaFormat& p) { p.pageBreakBefore = true; }), u"next page"},
        {"ANSI and Unicode text", {}, {}, u16("Ünïcödé € – Ω ж 😀")},
        {"escaped characters", {}, {}, u16("a\\b {c} d\u2028e\u00A0f")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Document d = baseDocument();
        d.paragraphs.push_back(para(u"plain before"));
        d.paragraphs.push_back(para(row.text, row.c, row.p));
        d.paragraphs.push_back(para(u"plain after"));
        const ReadResult r = read(write(d));
        EXPECT_FALSE(r.truncated);
        EXPECT_FALSE(r.unbalanced);
        ASSERT_EQ(r.doc.paragraphs.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r.doc.paragraphs[i].format, d.paragraphs[i].format) << i;
            ASSERT_EQ(r.doc.paragraphs[i].runs.size(), 1u) << i;
            EXPECT_EQ(r.doc.paragraphs[i].runs[0].format, d.paragraphs[i].runs[0].format) << i;
            EXPECT_EQ(r.doc.paragraphs[i].runs[0].text, d.paragraphs[i].runs[0].text) << i;
        }
        if (row.c.colour) {
            EXPECT_EQ(r.doc.colour(row.c.colour), d.colour(row.c.colour));
        }
    }
}

TEST(RtfRoundTrip, ListsAndEmptyLinesKeepTheirKindAndHeight)
{
    Document d = baseDocument();
    ParaFormat bullet;
    bullet.list = ListKind::Bullet;
    bullet.listId = 1;
    bullet.leftTw = 720;
    bullet.firstTw = -360;
    ParaFormat numbered = bullet;
    numbered.list = ListKind::Decimal;
    numbered.listId = 2;
    d.paragraphs = {para(u"one", {}, bullet), para(u"two", {}, bullet), para(u"first", {}, numbered)};
    Paragraph empty;
    empty.endFormat.font = 0;
    empty.endFormat.halfPoints = 40;
    d.paragraphs.push_back(empty);
    d.paragraphs.push_back(para(u"end"));
    const ReadResult r = read(write(d));
    ASSERT_EQ(r.doc.paragraphs.size(), 5u);
    EXPECT_EQ(r.doc.paragraphs[0].format.list, ListKind::Bullet);
    EXPECT_EQ(r.doc.paragraphs[1].format.list, ListKind::Bullet);
    EXPECT_EQ(r.doc.paragraphs[2].format.list, ListKind::Decimal);
    EXPECT_EQ(r.doc.paragraphs[0].format.leftTw, 720);
    EXPECT_EQ(r.doc.paragraphs[0].format.firstTw, -360);
    // The marker text written for readers without lists is not read as text.
    EXPECT_EQ(paragraphText(r.doc.paragraphs[0]), "one");
    EXPECT_TRUE(r.doc.paragraphs[3].runs.empty());
    EXPECT_EQ(r.doc.paragraphs[3].endFormat.halfPoints, 40);
}

// The builder's document: text, colours of the columns, the table's tab stop and indents.
TEST(RtfSummary, ReadsTheBuildersDocument)
{
    SummaryValues v;
    const ReadResult r = read(summaryRtf(v, true, 60));
    ASSERT_FALSE(r.unbalanced);
    const Document& d = r.doc;
    EXPECT_EQ(d.font(0)->name, "Ariel");
    EXPECT_EQ(d.font(1)->name, "Courier New");
    ASSERT_EQ(d.colours.size(), 10u);
    EXPECT_EQ(d.colour(1), (Colour{210, 0, 0}));
    EXPECT_EQ(d.colour(8), (Colour{0, 0, 90}));
    EXPECT_EQ(d.colour(9), (Colour{0, 0, 0}));

    const std::string text = allText(d);
    EXPECT_NE(text.find("Quelta SWR calibration summary"), std::string::npos);
    EXPECT_NE(text.find("Forward full scale watts  =  150.00"), std::string::npos);
    EXPECT_NE(text.find("Reflected mismatch watts  =  30.0"), std::string::npos);
    EXPECT_NE(text.find("Reflected mismatch seconds  =  6.0"), std::string::npos);

    // The title is bold at 13 pt (size code "E" of 9 pt).
    const rtf::Run& title = d.paragraphs[0].runs[0];
    EXPECT_TRUE(title.format.bold);
    EXPECT_EQ(title.format.halfPoints, 26);

    // Row 6 of the table: ADC columns in colour 6, watts in colour 3, the table format.
    const std::string row6 = std::to_string(v.fwdAdc[5]) + "    \t\t" + test::fixed(v.fwdWatts[5], 1);
    const Paragraph* row = nullptr;
    for (const Paragraph& p : d.paragraphs)
        if (paragraphText(p).rfind(row6, 0) == 0) row = &p;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->format.leftTw, 1200);
    EXPECT_EQ(row->format.firstTw, -1080);
    ASSERT_EQ(row->format.tabs.size(), 1u);
    EXPECT_EQ(row->format.tabs[0].twips, 1200);
    EXPECT_EQ(row->runs[0].format.colour, 6);
    EXPECT_EQ(utf8(row->runs[0].text), std::to_string(v.fwdAdc[5]) + "    \t\t");
    EXPECT_EQ(row->runs[1].format.colour, 3);
    EXPECT_EQ(paragraphText(*row).find(test::fixed(v.refNorm[5], 1)) != std::string::npos, true);

    // Black and white: every run in the automatic colour, the table still there.
    const ReadResult bw = read(summaryRtf(v, false, 60));
    for (const Paragraph& p : bw.doc.paragraphs)
        for (const rtf::Run& run : p.runs) EXPECT_EQ(run.format.colour, 0);
    EXPECT_EQ(bw.doc.colours.size(), 10u);
}

// A document the word processor wrote from an HTML page (tests/reports/data): fonts,
// colours, bold, a bulleted list, an indented paragraph and text beyond ASCII.
TEST(RtfForeign, ReadsTheWordProcessorsDocument)
{
    const ReadResult r = read(fixtureFile("libreoffice_fixture.rtf"));
    ASSERT_FALSE(r.unbalanced);
    const Document& d = r.doc;
    std::vector<const Paragraph*> ps;
    for (const Paragraph& p : d.paragraphs)
        if (!p.runs.empty()) ps.push_back(&p);
    ASSERT_EQ(ps.size(), 5u) << allText(d);

    EXPECT_EQ(paragraphText(*ps[0]), "Bold title");
    EXPECT_TRUE(ps[0]->runs[0].format.bold);
    EXPECT_EQ(ps[0]->runs[0].format.halfPoints, 28);
    ASSERT_NE(d.font(ps[0]->runs[0].format.font), nullptr);
    EXPECT_EQ(d.font(ps[0]->runs[0].format.font)->name, "DejaVu Serif");

    EXPECT_EQ(paragraphText(*ps[1]), "Red words and italic and underlined.");
    EXPECT_EQ(d.colour(ps[1]->runs[0].format.colour), (Colour{192, 0, 0}));
    bool italic = false, underline = false;
    for (const rtf::Run& run : ps[1]->runs) {
        italic = italic || (run.format.italic && utf8(run.text) == "italic");
        underline = underline || (run.format.underline && utf8(run.text) == "underlined");
        EXPECT_FALSE(run.format.bold);
    }
    EXPECT_TRUE(italic);
    EXPECT_TRUE(underline);

    for (int i : {2, 3}) {
        EXPECT_EQ(ps[size_t(i)]->format.list, ListKind::Bullet) << i;
        EXPECT_GT(ps[size_t(i)]->format.leftTw, 0) << i;
    }
    EXPECT_EQ(paragraphText(*ps[2]), "First bullet");
    EXPECT_EQ(ps[2]->format.listId, ps[3]->format.listId);

    EXPECT_EQ(ps[4]->format.list, ListKind::None);
    EXPECT_EQ(ps[4]->format.leftTw, 1440);
    EXPECT_EQ(paragraphText(*ps[4]), "Indented paragraph with Ünïcödé: Ω ж €");
}

TEST(RtfCodePages, BytesAndUnicodeEscapesDecodeInTheirCodePage)
{
    struct Row {
        const char* name;
        const char* rtf;
        const char* text;
    };
    const Row rows[] = {
        {"ANSI 1252", R"({\rtf1\ansi \'e9\'80\'96})", "é€–"},
        {"document code page 1251", R"({\rtf1\ansi\ansicpg1251 \'e0\'e1})", "аб"},
        {"font character set 238", R"({\rtf1\ansi{\fonttbl{\f1\fcharset238 X;}}\f1 \'b9\'9c})", "ąś"},
        {"Unicode with one fallback", R"({\rtf1 \u937?\u-1240?x})", "Ω\uFB28x"},
        {"two fallback characters", R"({\rtf1 {\uc2\u8364\'80\'80y}z})", "€yz"},
        {"no fallback", R"({\rtf1 \uc0\u1078 abc})", "жabc"},
        {"surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", "😀"},
        {"symbols", R"({\rtf1 a\~b\emdash c\{\}\\})", "a\u00A0b—c{}\\"},
        {"field result kept, instruction skipped",
         R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
        {"unknown destinations skipped", R"({\rtf1 {\*\foo hidden}{\info{\title t}}seen})", "seen"},
    };
    for (const Row& row : rows) {
        const ReadResult r = read(row.rtf);
        ASSERT_EQ(r.doc.paragraphs.size(), 1u) << row.name;
        EXPECT_EQ(paragraphText(r.doc.paragraphs[0]), row.text) << row.name;
    }
}

// Damaged input ends in a best-effort document, never a hang or a crash.
TEST(RtfDamaged, UnbalancedBinaryHugeAndDeepInputReadsAsFarAsItGoes)
{
    ReadResult open = read(R"({\rtf1 {\b bold text\par still open)");
    EXPECT_TRUE(open.unbalanced);
    EXPECT_EQ(allText(open.doc), "bold text\nstill open\n");

    ReadResult closedEarly = read(R"({\rtf1 first}} after the end)");
    EXPECT_EQ(allText(closedEarly.doc), "first\n");

    // \bin claims more bytes than there are.
    ReadResult bin = read(std::string("{\\rtf1 a{\\*\\pict\\bin999999999 ") + std::string(100, '\x01') + "} b}");
    EXPECT_EQ(paragraphText(bin.doc.paragraphs.at(0)), "a");

    // Binary garbage after the header.
    std::string garbage = "{\\rtf1 ";
    for (int i = 0; i < 200000; ++i) garbage += char((i * 7919) % 256);
    EXPECT_NO_THROW(read(garbage));

    // Nesting far beyond any real document.
    ReadResult deep = read("{\\rtf1 " + std::string(500000, '{') + "deep" + std::string(500000, '}') + " out}");
    EXPECT_EQ(allText(deep.doc), "deep out\n");

    // 50 MB: a picture to skip, then more text than the editor takes.
    std::string huge = "{\\rtf1 start{\\pict ";
    huge.append(40u << 20, 'a');
    huge += "}";
    while (huge.size() < (50u << 20)) huge += "0123456789 ";
    huge += "}";
    const ReadResult big = read(huge);
    EXPECT_TRUE(big.truncated);
    EXPECT_EQ(big.doc.characterCount(), MaxDocumentChars);
    EXPECT_EQ(paragraphText(big.doc.paragraphs.at(0)).substr(0, 10), "start01234");
}

// Control characters in the body are no text, but they are characters of the body:
// they count towards the limit, so a body of nothing else ends there.
TEST(RtfHostile, DroppedControlCharactersCountTowardsTheLimit)
{
    const ReadResult r = read("{\\rtf1 " + std::string(50, '\x01') + "abc}", 10);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(allText(r.doc), "");
    // Escaped ones alike.
    std::string escaped = "{\\rtf1 ";
    for (int i = 0; i < 20; ++i) escaped += "\\'01\\u2?";
    const ReadResult e = read(escaped + "abc}", 10);
    EXPECT_TRUE(e.truncated);
}

// Lists and fonts are found by their numbers as RTF scopes them: the last override of a
// number and the last list of an id with levels count; the first font of a number.
TEST(RtfHostile, TablesResolveByNumberAsWordProcessorsWriteThem)
{
    const ReadResult r = read(
        "{\\rtf1\\ansi{\\fonttbl{\\f3\\fcharset204 Cyr;}{\\f3\\fcharset161 Greek;}}"
        "{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc0}}{\\list\\listid7}"
        "{\\list\\listid8{\\listlevel\\levelnfc4}{\\listlevel\\levelnfc2}}}"
        "{\\*\\listoverridetable{\\listoverride\\listid8\\ls1}{\\listoverride\\listid7\\ls1}"
        "{\\listoverride\\listid8\\ls2}}"
        "\\f3 \\'e0\\par\\ls1 one\\par\\pard\\ls2\\ilvl1 two\\par\\pard\\ls9 three\\par}");
    ASSERT_EQ(r.doc.paragraphs.size(), 4u);
    EXPECT_EQ(paragraphText(r.doc.paragraphs[0]), "\u0430");  // 0xE0 of code page 1251
    EXPECT_EQ(r.doc.paragraphs[1].format.list, ListKind::Decimal);
    EXPECT_EQ(r.doc.paragraphs[2].format.list, ListKind::LowerRoman);
    EXPECT_EQ(r.doc.paragraphs[3].format.list, ListKind::Bullet);  // no such override
}

// Shapes that made the reader search its tables for every byte or paragraph, or copy a
// paragraph format into each paragraph, read in one pass: the reader takes seconds at
// most on them at a few megabytes (it took minutes to hours), and a million paragraphs
// under one ruler hold the ruler once.
TEST(RtfHostile, TableAndFormatShapesReadInOnePass)
{
    const ReadResult controls = read(test::fontsThenBytes(5000, 4u << 20, '\x01'));
    EXPECT_TRUE(controls.truncated);
    EXPECT_EQ(controls.doc.fonts.size(), 4096u);

    const ReadResult text = read(test::fontsThenBytes(5000, 2u << 20, 'a'));
    EXPECT_TRUE(text.truncated);
    EXPECT_EQ(text.doc.characterCount(), MaxDocumentChars);

    const ReadResult lists = read(test::overridesThenListParagraphs(4u << 20));
    ASSERT_GT(lists.doc.paragraphs.size(), 100000u);
    for (const Paragraph& p : lists.doc.paragraphs) ASSERT_EQ(p.format.list, ListKind::Bullet);

    const ReadResult tabs = read(test::tabStopsOnEveryParagraph(1u << 20));
    ASSERT_GT(tabs.doc.paragraphs.size(), 100000u);
    const TabStop* ruler = &tabs.doc.paragraphs.front().format.tabs[0];
    for (const Paragraph& p : tabs.doc.paragraphs) {
        ASSERT_EQ(p.format.tabs.size(), 64u);
        ASSERT_EQ(&p.format.tabs[0], ruler);
    }
}

// The RTF layer over QTextDocument: a document formatted through Qt's own editing calls
// saved and loaded again looks the same; indents map to the ruler's points.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

#include "reports/rtf_qt.h"
#include "tests/reports/summary_fixture.h"

using namespace tarvik;

namespace {

// What a reader sees of a character: family, size, style, colours.
struct Look {
    // The family after font resolution, so a family inherited from the document default equals the
    // same one set explicitly.
    QString family;
    double size;
    bool bold, italic, underline, strike;
    // An invalid QColor means no colour was set, which keeps an unset foreground distinct from
    // explicit black.
    QColor fg, bg;
    bool operator==(const Look&) const = default;
};

// Looks up the character at pos and resolves its font against the document's default font. Two
// documents that store different properties but display alike therefore compare equal.
Look lookAt(const QTextDocument& d, int pos)
{
    // QTextCursor takes a non-const document; the cursor here only reads.
    QTextCursor c(const_cast<QTextDocument*>(&d));
    // charFormat() reports the character before the cursor, so the cursor goes one past pos. With
    // pos itself, the first character of a run would show the format of the run before it.
    c.setPosition(pos + 1);
    const QTextCharFormat f = c.charFormat();
    const QFont font = f.font().resolve(d.defaultFont());
    return Look{font.family(),
                font.pointSizeF(),
                font.weight() >= QFont::DemiBold,
                font.italic(),
                font.underline(),
                font.strikeOut(),
                f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(),
                f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color() : QColor()};
}

}  // namespace

TEST(RtfQt, DocumentFormattedInQtLooksTheSameAfterSaveAndLoad)
{
    QTextDocument src;
    QTextCursor c(&src);
    QTextCharFormat plain;
    plain.setFontFamilies({"DejaVu Sans"});
    plain.setFontPointSize(10);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red = plain;
    red.setForeground(QColor(200, 10, 20));
    red.setFontItalic(true);
    QTextCharFormat mono = plain;
    mono.setFontFamilies({"DejaVu Sans Mono"});
    mono.setFontPointSize(13.5);
    mono.setFontUnderline(true);
    mono.setBackground(QColor(255, 255, 0));
    // The four runs start at positions 0, 6, 11 and 22, so the positions 0, 7, 13 and 24 compared
    // below fall one in each.
    c.insertText("plain ", plain);
    c.insertText("bold ", bold);
    c.insertText("red italic ", red);
    c.insertText("mono", mono);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // At 15 twips to the pixel these are whole twips (80 is 1200, 40 is 600, -24 is -360), so
    // nothing is lost to rounding.
    centred.setLeftMargin(80);
    centred.setRightMargin(40);
    centred.setTextIndent(-24);
    centred.setTabPositions({QTextOption::Tab(96, QTextOption::RightTab)});
    c.insertBlock(centred, plain);
    c.insertText(QString::fromUtf8("Ω €\tright"), plain);

    // An explicit empty format, since insertBlock() without one would carry the centring, margins
    // and tab stop into the list.
    c.insertBlock(QTextBlockFormat(), plain);
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    c.createList(lf);
    c.insertText("item one", plain);
    // Without arguments the new block copies the current block's format, list membership included,
    // so this becomes the second item of the same list.
    c.insertBlock();
    c.insertText("item two", plain);

    QTextDocument back;
    const rtf::LoadOutcome out = rtf::loadRtf(rtf::saveRtf(src), back);
    ASSERT_TRUE(out.ok);
    // Must hold before the looks are compared, because the same positions index both documents.
    ASSERT_EQ(back.toPlainText(), src.toPlainText());
    for (int pos : {0, 7, 13, 24})
        EXPECT_EQ(lookAt(back, pos), lookAt(src, pos)) << pos;

    const QTextBlockFormat b1 = back.findBlockByNumber(1).blockFormat();
    EXPECT_EQ(b1.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(b1.leftMargin(), 80);
    EXPECT_DOUBLE_EQ(b1.rightMargin(), 40);
    EXPECT_DOUBLE_EQ(b1.textIndent(), -24);
    ASSERT_EQ(b1.tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(b1.tabPositions()[0].position, 96);
    EXPECT_EQ(b1.tabPositions()[0].type, QTextOption::RightTab);

    const QTextBlock item1 = back.findBlockByNumber(2), item2 = back.findBlockByNumber(3);
    ASSERT_NE(item1.textList(), nullptr);
    // Compares the list objects: two separate lists with one bullet each would fail.
    EXPECT_EQ(item1.textList(), item2.textList());
    EXPECT_EQ(item1.textList()->format().style(), QTextListFormat::ListDisc);
    // The list stands where Qt put it: 40 pixels in.
    EXPECT_EQ(rtf::paragraphIndents(item1), rtf::paragraphIndents(src.findBlockByNumber(2)));
}

TEST(RtfQt, SummaryTableParagraphsHaveTheirIndentsAndTabStop)
{
    QTextDocument d;
    ASSERT_TRUE(rtf::loadRtf(test::summaryRtf(test::SummaryValues(), true, 60), d).ok);
    // Each block separator counts as one character in the plain text, so the index found there is
    // also a document position.
    const QTextBlock row = d.findBlock(d.toPlainText().indexOf("17    \t\t"));
    ASSERT_TRUE(row.isValid());
    // \li1200 \fi-1080 \tx1200: twips at 15 to the pixel.
    EXPECT_DOUBLE_EQ(row.blockFormat().leftMargin(), 80);
    EXPECT_DOUBLE_EQ(row.blockFormat().textIndent(), -72);
    EXPECT_DOUBLE_EQ(row.blockFormat().tabPositions().at(0).position, 80);
    // In ruler points: the first line 6 pt in, the others 54 pt further.
    EXPECT_EQ(rtf::paragraphIndents(row), (rtf::ParaIndents{6, 54, 0}));
    // At the start of a non-empty block charFormat() gives the first character's format, here the
    // colour of the row's first column.
    QTextCursor c(row);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(180, 0, 135));
}

TEST(RtfQt, IndentsSetFromTheRulerComeBackAsSet)
{
    QTextDocument d;
    QTextCursor c(&d);
    c.insertText("plain");
    c.insertBlock();
    c.insertText("listed");
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    c.createList(lf);
    // Block 0 is plain and block 1 a list item, whose list format adds its own indent; the ruler
    // values must come back alike for both.
    for (int n : {0, 1}) {
        QTextCursor bc(d.findBlockByNumber(n));
        // {36, 18, 12} puts the first line at 36 and the others at 54; {72, -36, 5} puts the
        // others left of the first, at 36. Zeros in between show that earlier values are replaced.
        for (const rtf::ParaIndents& p :
             {rtf::ParaIndents{36, 18, 12}, rtf::ParaIndents{0, 0, 0}, rtf::ParaIndents{72, -36, 5}}) {
            rtf::setParagraphIndents(bc, p);
            EXPECT_EQ(rtf::paragraphIndents(d.findBlockByNumber(n)), p) << n;
        }
    }
    // And they survive a save.
    rtf::ParaIndents p{30, 15, 9};
    QTextCursor bc(d.findBlockByNumber(1));
    rtf::setParagraphIndents(bc, p);
    QTextDocument back;
    ASSERT_TRUE(rtf::loadRtf(rtf::saveRtf(d), back).ok);
    EXPECT_EQ(rtf::paragraphIndents(back.findBlockByNumber(1)), p);
    // Matching indents alone would also pass for a plain paragraph, so list membership is checked
    // separately.
    EXPECT_NE(back.findBlockByNumber(1).textList(), nullptr);
}

TEST(RtfQt, NoRtfAtAllIsRefusedWithAMessage)
{
    QTextDocument d;
    // Existing content shows whether a refused load leaves the document untouched.
    d.setPlainText("kept");
    const rtf::LoadOutcome out = rtf::loadRtf("just words", d);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(d.toPlainText(), "kept");
}

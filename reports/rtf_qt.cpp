/*
 * Moves documents between the RTF layer's own structures and a QTextDocument, in both directions.
 * Loading checks the signature, parses the bytes and rebuilds the Qt document block by block.
 * Saving walks the blocks, numbers fonts, colours and lists as it meets them, and hands the result
 * to the RTF writer. Two further functions read and set paragraph indents in points. They share
 * the twip scale and the list indent property with loading and saving, so an indent set in the
 * editor is saved like a loaded one.
 */
#include "reports/rtf_qt.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cmath>
#include <map>
#include <unordered_map>

namespace tarvik::rtf {

namespace {

// Where a list paragraph keeps its RTF first-line indent: Qt draws the marker left of
// the text by itself, so the indent is not applied, only carried to the next save.
constexpr int FirstIndentTwProperty = QTextFormat::UserProperty + 1;

// An inch is 1440 twips and is taken as 96 pixels, hence 15 twips to a pixel: 720 twips become 48
// px.
double twToPx(int tw) { return tw / 15.0; }
// Rounding to the nearest twip makes a loaded length come back unchanged: 100 twips are 6.67 px
// and return as 100. Truncating could lose a twip at each save.
int pxToTw(double px) { return int(std::lround(px * 15.0)); }

QTextListFormat::Style listStyle(ListKind k)
{
    switch (k) {
    case ListKind::Decimal: return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha: return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha: return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman: return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
    }
}

// Styles without a counterpart, such as circle and square, become plain bullets and are saved as
// such.
ListKind listKind(QTextListFormat::Style s)
{
    switch (s) {
    case QTextListFormat::ListDecimal: return ListKind::Decimal;
    case QTextListFormat::ListLowerAlpha: return ListKind::LowerAlpha;
    case QTextListFormat::ListUpperAlpha: return ListKind::UpperAlpha;
    case QTextListFormat::ListLowerRoman: return ListKind::LowerRoman;
    case QTextListFormat::ListUpperRoman: return ListKind::UpperRoman;
    default: return ListKind::Bullet;
    }
}

QTextCharFormat charFormat(const Document& d, const FontIndex& fonts, const CharFormat& c)
{
    QTextCharFormat f;
    // A run that names no font has -1 and takes the document's default font. When the number is
    // not in the table either, no family is set and Qt falls back to its own default.
    const Font* font = fonts.find(c.font < 0 ? d.defaultFont : c.font);
    if (font && !font->name.empty()) f.setFontFamilies(QStringList{QString::fromStdString(font->name)});
    if (font && font->fixedPitch) {
        f.setFontFixedPitch(true);
        f.setFontStyleHint(QFont::TypeWriter);
    }
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    // Automatic colours have no value, so the brush stays unset. That lets the text follow the
    // window's palette, and colourless text is still recognised as automatic when it is saved.
    if (auto col = d.colour(c.colour)) f.setForeground(QColor(col->r, col->g, col->b));
    if (auto col = d.colour(c.background)) f.setBackground(QColor(col->r, col->g, col->b));
    if (c.vertical > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.vertical < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return f;
}

QTextBlockFormat blockFormat(const ParaFormat& p)
{
    QTextBlockFormat f;
    switch (p.align) {
    case Align::Left: f.setAlignment(Qt::AlignLeft); break;
    case Align::Center: f.setAlignment(Qt::AlignHCenter); break;
    case Align::Right: f.setAlignment(Qt::AlignRight); break;
    case Align::Justify: f.setAlignment(Qt::AlignJustify); break;
    }
    f.setLeftMargin(twToPx(p.leftTw));
    f.setRightMargin(twToPx(p.rightTw));
    if (p.list == ListKind::None) {
        f.setTextIndent(twToPx(p.firstTw));
    } else {
        f.setProperty(FirstIndentTwProperty, p.firstTw);
    }
    f.setTopMargin(twToPx(p.spaceBeforeTw));
    f.setBottomMargin(twToPx(p.spaceAfterTw));
    QList<QTextOption::Tab> tabs;
    for (const TabStop& t : p.tabs) {
        QTextOption::TabType type = QTextOption::LeftTab;
        QChar delim;
        if (t.kind == TabKind::Right) type = QTextOption::RightTab;
        if (t.kind == TabKind::Center) type = QTextOption::CenterTab;
        if (t.kind == TabKind::Decimal) {
            type = QTextOption::DelimiterTab;
            delim = QLatin1Char('.');
        }
        tabs.append(QTextOption::Tab(twToPx(t.twips), type, delim));
    }
    if (!tabs.isEmpty()) f.setTabPositions(tabs);
    if (p.pageBreakBefore) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return f;
}

// Left indent of a block's lines in pixels, lists' own indentation included.
double leftPx(const QTextBlock& b)
{
    const QTextDocument* doc = b.document();
    const QTextBlockFormat bf = b.blockFormat();
    // Block and list indents count in steps of the document's indent width. With a width of 40 px,
    // a margin of 10 px in a list of indent 1 gives 50 px, or 750 twips.
    double px = bf.leftMargin() + bf.indent() * doc->indentWidth();
    if (const QTextList* l = b.textList()) px += l->format().indent() * doc->indentWidth();
    return px;
}

// First-line indent in twips (relative to the other lines).
int firstTw(const QTextBlock& b, int leftTw)
{
    const QTextBlockFormat bf = b.blockFormat();
    if (!b.textList()) return pxToTw(bf.textIndent());
    // The test is for presence, not value, so a stored indent of 0 stays 0. Without a stored one,
    // a left indent of 720 gives -360 and one of 200 gives -200, which keeps the marker from going
    // left of the margin.
    if (bf.hasProperty(FirstIndentTwProperty)) return bf.intProperty(FirstIndentTwProperty);
    // A list made in the editor: the marker hangs a quarter inch left of the text.
    return -std::min(leftTw, 360);
}

// Builds one Document from one QTextDocument. The lookup maps grow during the walk and belong to
// that single result, so each conversion needs a fresh object, and the source must outlive it.
class DocumentTaker {
public:
    explicit DocumentTaker(const QTextDocument& q) : q_(q) {}

    Document run()
    {
        const QFont base = q_.defaultFont();
        // Registered before any text, so the default font gets number 0.
        d_.defaultFont = fontNumber(base.family(), base.fixedPitch());
        // Entry 0 is the automatic colour. Filling it first means colourIndex hands out numbers
        // from 1 and a real colour is not mistaken for automatic.
        d_.colours.push_back(std::nullopt);
        d_.defaultTabTw = q_.defaultTextOption().tabStopDistance() > 0
                              ? pxToTw(q_.defaultTextOption().tabStopDistance())
                              : 720;
        bool anyBullet = false;
        for (QTextBlock b = q_.begin(); b.isValid(); b = b.next()) {
            Paragraph p;
            p.format = paraFormat(b);
            anyBullet = anyBullet || p.format.list == ListKind::Bullet;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                if (!frag.isValid()) continue;
                QString text = frag.text();
                // Qt marks an embedded object such as a picture with this character. A run holds
                // only text, so the mark is dropped, and a fragment made of nothing else adds no
                // run.
                text.remove(QChar::ObjectReplacementCharacter);
                text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
                if (text.isEmpty()) continue;
                const CharFormat cf = charFormat(frag.charFormat());
                // Qt splits fragments on properties that CharFormat does not hold. Comparing the
                // converted formats joins such neighbours again and keeps the saved runs few.
                if (!p.runs.empty() && p.runs.back().format == cf)
                    p.runs.back().text += text.toStdU16String();
                else
                    p.runs.push_back(Run{cf, text.toStdU16String()});
            }
            // An empty paragraph has no fragments, so the block's own character format is what
            // preserves its height.
            p.endFormat = charFormat(b.charFormat());
            d_.paragraphs.push_back(std::move(p));
        }
        if (anyBullet) fontNumber("Symbol", false, 2);
        // The member is moved out to spare a copy of the whole document, which leaves this object
        // empty: run() works once.
        return std::move(d_);
    }

private:
    int fontNumber(const QString& family, bool fixed, int charset = 0)
    {
        const std::string name = family.toStdString();
        // Fonts are told apart by name alone, so pitch and character set are those of the first
        // use. The number given is also the font's index in the table.
        if (const auto it = fontNumbers_.find(name); it != fontNumbers_.end()) return it->second;
        const int n = int(d_.fonts.size());
        d_.fonts.push_back(Font{n, name, charset, fixed});
        fontNumbers_.emplace(name, n);
        return n;
    }

    int colourIndex(const QColor& c)
    {
        // The key leaves out transparency, so two colours that differ only in alpha share one
        // table entry.
        const QRgb rgb = c.rgb();
        auto it = colours_.find(rgb);
        if (it != colours_.end()) return it->second;
        d_.colours.push_back(Colour{uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())});
        const int idx = int(d_.colours.size()) - 1;
        colours_[rgb] = idx;
        return idx;
    }

    CharFormat charFormat(const QTextCharFormat& f)
    {
        CharFormat c;
        // A fragment's format holds only what was set on it. The document's default font fills in
        // the rest, such as a family or size that was never chosen.
        const QFont font = f.font().resolve(q_.defaultFont());
        c.font = fontNumber(font.family(), font.fixedPitch());
        double pt = font.pointSizeF();
        // A font sized in pixels has no point size. At 96 pixels to the inch a pixel is 0.75
        // point, so 16 px become 12 pt.
        if (pt <= 0 && font.pixelSize() > 0) pt = font.pixelSize() * 0.75;
        if (pt <= 0) pt = 12;
        // Half points keep sizes such as 10.5 pt, stored as 21. The limits correspond to 1 and
        // 1000 pt.
        c.halfPoints = std::clamp(int(std::lround(pt * 2)), 2, 2000);
        c.bold = font.weight() >= QFont::DemiBold;
        c.italic = font.italic();
        c.underline = font.underline() || f.underlineStyle() != QTextCharFormat::NoUnderline;
        c.strike = font.strikeOut();
        // Only a brush that was really set gets a table entry. Otherwise the index stays 0 and the
        // text remains automatic instead of being fixed to the present colour.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            c.colour = colourIndex(f.foreground().color());
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            c.background = colourIndex(f.background().color());
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) c.vertical = 1;
        if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) c.vertical = -1;
        return c;
    }

    ParaFormat paraFormat(const QTextBlock& b)
    {
        const QTextBlockFormat bf = b.blockFormat();
        ParaFormat p;
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) p.align = Align::Center;
        else if (a & Qt::AlignJustify) p.align = Align::Justify;
        else if (a & Qt::AlignRight) p.align = Align::Right;
        p.leftTw = pxToTw(leftPx(b));
        p.rightTw = pxToTw(bf.rightMargin());
        // Needs leftTw from above, because the hanging indent assumed for a list made in the
        // editor may not exceed it.
        p.firstTw = firstTw(b, p.leftTw);
        p.spaceBeforeTw = pxToTw(bf.topMargin());
        p.spaceAfterTw = pxToTw(bf.bottomMargin());
        for (const QTextOption::Tab& t : bf.tabPositions()) {
            TabKind k = TabKind::Left;
            if (t.type == QTextOption::RightTab) k = TabKind::Right;
            if (t.type == QTextOption::CenterTab) k = TabKind::Center;
            if (t.type == QTextOption::DelimiterTab) k = TabKind::Decimal;
            p.tabs.push_back({pxToTw(t.position), k});
        }
        if (const QTextList* l = b.textList()) {
            p.list = listKind(l->format().style());
            auto it = lists_.find(l);
            // Lists are numbered from 1 in the order they are met, so items of one QTextList share
            // an id and 0 is left for paragraphs outside a list.
            if (it == lists_.end()) it = lists_.emplace(l, int(lists_.size()) + 1).first;
            p.listId = it->second;
        }
        p.pageBreakBefore = bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        return p;
    }

    const QTextDocument& q_;
    Document d_;
    std::unordered_map<std::string, int> fontNumbers_;
    std::map<QRgb, int> colours_;
    std::map<const QTextList*, int> lists_;
};

}  // namespace

// Replaces the whole content of qdoc. Paragraphs go in order through one cursor, each block being
// formatted before its runs are inserted at its end.
void toQTextDocument(const Document& d, QTextDocument& qdoc)
{
    qdoc.clear();
    QTextOption opt = qdoc.defaultTextOption();
    opt.setTabStopDistance(twToPx(d.defaultTabTw));
    qdoc.setDefaultTextOption(opt);
    const FontIndex fonts(d);
    QTextCursor c(&qdoc);
    c.beginEditBlock();
    QTextList* list = nullptr;
    const ParaFormat* listOf = nullptr;
    for (size_t i = 0; i < d.paragraphs.size(); ++i) {
        const Paragraph& p = d.paragraphs[i];
        const QTextBlockFormat bf = blockFormat(p.format);
        const QTextCharFormat endCf = charFormat(d, fonts, p.endFormat);
        // A cleared QTextDocument still has one empty block. The first paragraph reuses it, since
        // inserting another would leave a blank line at the top.
        if (i == 0) {
            c.setBlockFormat(bf);
            c.setBlockCharFormat(endCf);
        } else {
            c.insertBlock(bf, endCf);
        }
        if (p.format.list != ListKind::None) {
            // An item joins the list before it only when kind, id and level all agree. A paragraph
            // outside a list resets both pointers, so the next item after it starts a new
            // QTextList.
            const bool same = list && listOf && listOf->list == p.format.list &&
                              listOf->listId == p.format.listId &&
                              listOf->listLevel == p.format.listLevel;
            if (same) {
                list->add(c.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(listStyle(p.format.list));
                lf.setIndent(0);  // the paragraph's own left indent places it
                list = c.createList(lf);
            }
            listOf = &p.format;
        } else {
            list = nullptr;
            listOf = nullptr;
        }
        for (const Run& r : p.runs) c.insertText(QString::fromStdU16String(r.text), charFormat(d, fonts, r.format));
    }
    c.endEditBlock();
    // Without this the first Undo after loading could take the loaded text away again.
    qdoc.clearUndoRedoStacks();
}

Document fromQTextDocument(const QTextDocument& qdoc)
{
    return DocumentTaker(qdoc).run();
}

// Bytes without the RTF signature are refused before qdoc is touched, so its content survives a
// wrong file. After that reading is best effort: ok is true even for a cut or damaged document,
// and the caller has to look at the two flags.
LoadOutcome loadRtf(const std::string& bytes, QTextDocument& qdoc)
{
    LoadOutcome out;
    if (!looksLikeRtf(bytes)) {
        out.error = QStringLiteral("The file is not a rich-text (RTF) document.");
        return out;
    }
    ReadResult r = read(bytes);
    toQTextDocument(r.doc, qdoc);
    out.ok = true;
    out.truncated = r.truncated;
    out.damaged = r.unbalanced;
    return out;
}

std::string saveRtf(const QTextDocument& qdoc)
{
    return write(fromQTextDocument(qdoc));
}

// Gives the indents as the ruler has them: first is where the first line starts, left is how far
// the other lines lie from it. A left margin of 48 px with a first-line indent of -24 px gives 18
// and 18 pt. setParagraphIndents does the reverse.
ParaIndents paragraphIndents(const QTextBlock& b)
{
    if (!b.isValid()) return {};
    const double li = leftPx(b);
    const double fi = firstTw(b, pxToTw(li)) / 15.0;
    const double ri = b.blockFormat().rightMargin();
    auto pt = [](double px) { return int(std::lround(px * 3.0 / 4.0)); };
    return ParaIndents{pt(li + fi), pt(-fi), pt(ri)};
}

// Applies to each paragraph the selection touches, or to the cursor's own when nothing is
// selected. The edit block makes it one undo step.
void setParagraphIndents(QTextCursor& cursor, const ParaIndents& in)
{
    QTextDocument* doc = cursor.document();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextBlock b = doc->findBlock(start);
    const QTextBlock last = doc->findBlock(end);
    cursor.beginEditBlock();
    while (b.isValid()) {
        // A list's own indentation moves into its paragraphs, where an indent set here
        // can undo it; the other items keep their place.
        if (QTextList* l = b.textList(); l && l->format().indent() != 0) {
            const double listPx = l->format().indent() * doc->indentWidth();
            // Runs over the whole list, also items outside the selection, because the list's
            // indent is shared. With an indent of 1 and a width of 40 px each margin grows by 40
            // px. The list's indent is then 0, so later items do not add it twice.
            for (int i = 0; i < l->count(); ++i) {
                QTextBlockFormat f = l->item(i).blockFormat();
                f.setLeftMargin(f.leftMargin() + listPx);
                QTextCursor(l->item(i)).setBlockFormat(f);
            }
            QTextListFormat lf = l->format();
            lf.setIndent(0);
            l->setFormat(lf);
        }
        QTextBlockFormat bf = b.blockFormat();
        // In points as the ruler has them: lines at first + left, the first line at first.
        const double li = (in.first + in.left) * 4.0 / 3.0;
        // The sign turns round: left 18 pt means the first line starts 24 px before the others, so
        // the indent is -24 px. For a list paragraph that is stored as -360 twips.
        const double fi = -in.left * 4.0 / 3.0;
        if (b.textList()) {
            bf.setProperty(FirstIndentTwProperty, pxToTw(fi));
            bf.setTextIndent(0);
        } else {
            bf.setTextIndent(fi);
        }
        // The margin set next is the complete indent, so a block indent left in place would be
        // added on top of it.
        bf.setIndent(0);
        bf.setLeftMargin(std::max(0.0, li));
        bf.setRightMargin(std::max(0.0, in.right * 4.0 / 3.0));
        QTextCursor(b).setBlockFormat(bf);
        // Tested after formatting, so the last paragraph of the selection is included.
        if (b == last) break;
        b = b.next();
    }
    cursor.endEditBlock();
}

}  // namespace tarvik::rtf

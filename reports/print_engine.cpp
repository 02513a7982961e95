#include "reports/print_engine.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>
#include <cmath>
#include <memory>

namespace tarvik {

namespace {

int thousandths(double mm) { return int(std::lround(mm * 1000.0)); }

QPageSize pageSizeOf(const PrintSettings_type& s)
{
    const QPageSize::PageSizeId id = QPageSize::id(s.DMPaper);
    if (id != QPageSize::Custom) return QPageSize(id);
    if (s.PageSizeX > 0 && s.PageSizeY > 0)
        return QPageSize(QSizeF(s.PageSizeX / 1000.0, s.PageSizeY / 1000.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    return QPageSize(QPageSize::A4);
}

QPageLayout::Unit unitOf(MeasurementUnits u)
{
    switch (u) {
    case MeasurementUnits::muInches: return QPageLayout::Inch;
    case MeasurementUnits::muMillimeters: return QPageLayout::Millimeter;
    case MeasurementUnits::muDefault: break;
    }
    return QLocale().measurementSystem() == QLocale::MetricSystem ? QPageLayout::Millimeter
                                                                  : QPageLayout::Inch;
}

QFont titleFont(const TitleFont& t)
{
    QFont f(QString::fromStdString(t.Name));
    // A Windows font height is in pixels (negative: without the internal leading). The
    // size in points, applied after it, wins whenever there is one.
    if (t.Height != 0) f.setPixelSize(std::abs(t.Height));
    if (t.Size > 0) f.setPointSize(t.Size);
    f.setBold(t.Style.bold);
    f.setItalic(t.Style.italic);
    f.setUnderline(t.Style.underline);
    f.setStrikeOut(t.Style.strikeOut);
    if (t.Pitch == FontPitch::fpFixed) {
        f.setFixedPitch(true);
        f.setStyleHint(QFont::TypeWriter);
    }
    return f;
}

PageTitle pageTitle(const TitleFont& t, TextAlignY l, TextAlignY c, TextAlignY r)
{
    PageTitle p;
    p.alignY = {l, c, r};
    p.font = titleFont(t);
    p.colour = colourFromWindows(t.Color);
    p.charset = t.Charset;
    p.pitch = t.Pitch;
    return p;
}

TitleFont takeTitleFont(const PageTitle& p, const TitleFont& applied)
{
    TitleFont t = applied;
    t.Name = p.font.family().toStdString();
    int size = p.font.pointSize();
    if (size <= 0 && p.font.pixelSize() > 0) size = int(std::lround(p.font.pixelSize() * 72.0 / 96.0));
    t.Size = size;
    // The Windows height of a size at 96 pixels per inch, unless the size is the one
    // the stored height came with.
    if (size != applied.Size) t.Height = -int(std::lround(size * 96.0 / 72.0));
    t.Style = {p.font.bold(), p.font.italic(), p.font.underline(), p.font.strikeOut()};
    if (p.colour != colourFromWindows(applied.Color)) t.Color = windowsFromColour(p.colour);
    t.Charset = p.charset;
    t.Pitch = p.pitch;
    return t;
}

QString lettersOf(int n, bool upper)
{
    // 1 a, 26 z, 27 aa, 28 bb: the letter repeated once more per round of the alphabet.
    if (n <= 0) return QString::number(n);
    const QChar c(char16_t((upper ? u'A' : u'a') + (n - 1) % 26));
    return QString((n - 1) / 26 + 1, c);
}

QString romanOf(int n, bool upper)
{
    if (n <= 0 || n >= 4000) return QString::number(n);
    static const struct { int v; const char* s; } table[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
    QString out;
    for (const auto& e : table)
        while (n >= e.v) {
            out += QLatin1String(e.s);
            n -= e.v;
        }
    return upper ? out.toUpper() : out;
}

Qt::Alignment verticalOf(TextAlignY a)
{
    switch (a) {
    case TextAlignY::taTop: return Qt::AlignTop;
    case TextAlignY::taCenterY: return Qt::AlignVCenter;
    case TextAlignY::taBottom: return Qt::AlignBottom;
    }
    return Qt::AlignVCenter;
}

// One header or footer band: left, centre and right texts, each at its own vertical
// alignment. Even pages swap left and right when the setup asks for it.
void drawTitle(QPainter& p, const PageTitle& t, const QRectF& band, int page, int pages,
               const ReportPageSetup& setup)
{
    p.save();
    p.setFont(t.font);
    p.setPen(t.colour);
    std::array<QString, 3> texts = t.texts;
    std::array<TextAlignY, 3> align = t.alignY;
    if (setup.reverseTitlesOnEvenPages && page % 2 == 0) {
        std::swap(texts[0], texts[2]);
        std::swap(align[0], align[2]);
    }
    const Qt::Alignment horizontal[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i) {
        if (texts[size_t(i)].isEmpty()) continue;
        const QString s = expandPageFields(texts[size_t(i)], page, pages, setup.numberFormat);
        p.drawText(band, int(horizontal[i] | verticalOf(align[size_t(i)])) | Qt::TextSingleLine, s);
    }
    p.restore();
}

}  // namespace

QColor colourFromWindows(int value)
{
    if (value < 0) return Qt::black;
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int windowsFromColour(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

ReportPageSetup ApplyPrintSettings(const PrintSettings_type& s)
{
    ReportPageSetup e;
    e.applied = s;
    const QMarginsF margins(s.MarginsLeft / 1000.0, s.MarginsTop / 1000.0, s.MarginsRight / 1000.0,
                            s.MarginsBottom / 1000.0);
    e.layout = QPageLayout(pageSizeOf(s),
                           s.Orientation == PageOrientation::poLandscape ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait,
                           margins, QPageLayout::Millimeter, QMarginsF());
    e.layout.setUnits(unitOf(s.MeasurementUnits));
    e.showHeader = s.ShowPageHeader;
    e.showFooter = s.ShowPageFooter;
    e.header = pageTitle(s.PageHeaderFont, s.PageHeaderLeftTextAlignY, s.PageHeaderCenterTextAlignY,
                         s.PageHeaderRightTextAlignY);
    e.footer = pageTitle(s.PageFooterFont, s.PageFooterLeftTextAlignY, s.PageFooterCenterTextAlignY,
                         s.PageFooterRightTextAlignY);
    e.headerMm = s.Header / 1000.0;
    e.footerMm = s.Footer / 1000.0;
    e.centerH = s.CenterOnPageH;
    e.centerV = s.CenterOnPageV;
    e.grayShading = s.GrayShading;
    e.reverseTitlesOnEvenPages = s.ReverseTitlesOnEvenPages;
    e.shrinkToPageWidth = s.ShrinkToPageWidth;
    e.scaleMode = s.ScaleMode;
    e.scaleFactor = s.ScaleFactor;
    e.fitWide = s.FitToPagesByWide;
    e.fitTall = s.FitToPagesByTall;
    e.pageOrder = s.PageOrder;
    e.titleMode = s.ReportTitleMode;
    e.numberFormat = s.PageNumberFormat;
    return e;
}

void applyToPrinter(const ReportPageSetup& setup, QPrinter& printer)
{
    // The painter starts at the paper's corner; the margins are ours to apply, so the
    // page titles can be drawn inside them.
    QPageLayout layout = setup.layout;
    layout.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(layout);
    printer.setColorMode(setup.grayShading ? QPrinter::GrayScale : QPrinter::Color);
}

PrintSettings_type TakePrintSettings(const ReportPageSetup& e, const QPageLayout& layout)
{
    PrintSettings_type s = e.applied;
    // The paper: kept by code and size as stored unless another paper was chosen.
    if (!layout.pageSize().isEquivalentTo(e.layout.pageSize())) {
        const QPageSize size = layout.pageSize();
        const int code = size.id() == QPageSize::Custom ? 0 : QPageSize::windowsId(size.id());
        s.DMPaper = code > 0 ? code : 256;  // 256: a size of the user's own
        const QSizeF mm = size.size(QPageSize::Millimeter);
        s.PageSizeX = thousandths(mm.width());
        s.PageSizeY = thousandths(mm.height());
    }
    s.Orientation = layout.orientation() == QPageLayout::Landscape ? PageOrientation::poLandscape
                                                                  : PageOrientation::poPortrait;
    // Inches keep two decimals in a page layout: compare in the layout's own units so
    // untouched margins come back to the thousandth they were stored with.
    if (layout.units() != e.layout.units() ||
        layout.margins(e.layout.units()) != e.layout.margins(e.layout.units())) {
        const QMarginsF m = layout.margins(QPageLayout::Millimeter);
        s.MarginsLeft = thousandths(m.left());
        s.MarginsTop = thousandths(m.top());
        s.MarginsRight = thousandths(m.right());
        s.MarginsBottom = thousandths(m.bottom());
    }
    if (layout.units() != e.layout.units()) {
        s.MeasurementUnits = layout.units() == QPageLayout::Inch ? MeasurementUnits::muInches
                             : layout.units() == QPageLayout::Millimeter ? MeasurementUnits::muMillimeters
                                                                         : MeasurementUnits::muDefault;
    }
    s.ShowPageHeader = e.showHeader;
    s.ShowPageFooter = e.showFooter;
    s.PageHeaderFont = takeTitleFont(e.header, e.applied.PageHeaderFont);
    s.PageFooterFont = takeTitleFont(e.footer, e.applied.PageFooterFont);
    s.PageHeaderLeftTextAlignY = e.header.alignY[0];
    s.PageHeaderCenterTextAlignY = e.header.alignY[1];
    s.PageHeaderRightTextAlignY = e.header.alignY[2];
    s.PageFooterLeftTextAlignY = e.footer.alignY[0];
    s.PageFooterCenterTextAlignY = e.footer.alignY[1];
    s.PageFooterRightTextAlignY = e.footer.alignY[2];
    s.Header = thousandths(e.headerMm);
    s.Footer = thousandths(e.footerMm);
    s.CenterOnPageH = e.centerH;
    s.CenterOnPageV = e.centerV;
    s.GrayShading = e.grayShading;
    s.ReverseTitlesOnEvenPages = e.reverseTitlesOnEvenPages;
    s.ShrinkToPageWidth = e.shrinkToPageWidth;
    s.ScaleMode = e.scaleMode;
    s.ScaleFactor = e.scaleFactor;
    s.FitToPagesByWide = e.fitWide;
    s.FitToPagesByTall = e.fitTall;
    s.PageOrder = e.pageOrder;
    s.ReportTitleMode = e.titleMode;
    s.PageNumberFormat = e.numberFormat;
    return s;
}

QString pageNumberText(int n, PageNumberFormat f)
{
    switch (f) {
    case PageNumberFormat::pnfChars: return lettersOf(n, false);
    case PageNumberFormat::pnfUpperChars: return lettersOf(n, true);
    case PageNumberFormat::pnfRoman: return romanOf(n, false);
    case PageNumberFormat::pnfUpperRoman: return romanOf(n, true);
    case PageNumberFormat::pnfNumeral: break;
    }
    return QString::number(n);
}

QString expandPageFields(const QString& text, int page, int pages, PageNumberFormat f)
{
    QString s = text;
    s.replace(QStringLiteral("[Page #]"), pageNumberText(page, f));
    s.replace(QStringLiteral("[Total Pages]"), pageNumberText(pages, f));
    return s;
}

int printReport(const QTextDocument& doc, QPrinter& printer, const ReportPageSetup& setup)
{
    std::unique_ptr<QTextDocument> d(doc.clone());
    QAbstractTextDocumentLayout* layout = d->documentLayout();
    // Laid out for the printer: fonts measured at its resolution, lengths of the
    // document (at 96 per inch) scaled to it by the layout.
    layout->setPaintDevice(&printer);
    QTextFrameFormat root = d->rootFrame()->frameFormat();
    root.setMargin(0);
    root.setPadding(0);
    root.setBorder(0);
    d->rootFrame()->setFrameFormat(root);

    // Painting starts at the paper's corner whatever a page setup dialog left behind.
    printer.setFullPage(true);
    const int res = printer.resolution();
    const QPageLayout pl = printer.pageLayout();
    const QRectF paper = pl.fullRectPixels(res);
    const QMarginsF m = pl.marginsPixels(res);
    const QRectF body = paper.marginsRemoved(m);
    if (body.width() <= 1 || body.height() <= 1) return 0;
    const double perMm = res / 25.4;

    // Scaling by a factor lays the text out on a page that much larger or smaller;
    // fitting lets it flow over the page width, which is what fitting a rich-text
    // report to one page wide means.
    double scale = 1.0;
    if (setup.scaleMode == ScaleMode::smAdjust) scale = std::clamp(setup.scaleFactor, 10, 400) / 100.0;
    const QSizeF pageSize(body.width() / scale, body.height() / scale);
    d->setPageSize(pageSize);
    const int pages = std::max(1, d->pageCount());

    QPainter p;
    if (!p.begin(&printer)) return 0;
    for (int i = 0; i < pages; ++i) {
        if (i > 0) printer.newPage();
        p.save();
        p.translate(body.topLeft());
        p.scale(scale, scale);
        p.setClipRect(QRectF(QPointF(0, 0), pageSize));
        p.translate(0, -i * pageSize.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, i * pageSize.height(), pageSize.width(), pageSize.height());
        ctx.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&p, ctx);
        p.restore();

        // The titles sit between the paper's edge distance and the margin; when that
        // band is too narrow for a line they grow away from the body.
        if (setup.showHeader) {
            const double lineH = QFontMetricsF(setup.header.font, &printer).height();
            const double top = paper.top() + setup.headerMm * perMm;
            const double bottom = std::max(body.top(), top + lineH);
            drawTitle(p, setup.header, QRectF(body.left(), top, body.width(), bottom - top), i + 1, pages, setup);
        }
        if (setup.showFooter) {
            const double lineH = QFontMetricsF(setup.footer.font, &printer).height();
            const double bottom = paper.bottom() - setup.footerMm * perMm;
            const double top = std::min(body.bottom(), bottom - lineH);
            drawTitle(p, setup.footer, QRectF(body.left(), top, body.width(), bottom - top), i + 1, pages, setup);
        }
    }
    p.end();
    return pages;
}

}  // namespace tarvik

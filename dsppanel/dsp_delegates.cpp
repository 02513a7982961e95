/*
 * Paints the panel's cells straight from DspPanelLogic, using the model index mainly to find the
 * row. Ordinary cells go through the style with an adjusted palette, while bar cells are drawn by
 * hand on a grid of 4 pixels per segment. The delegates keep a reference to the logic, which must
 * outlive them, and never change it.
 */
#include "dsppanel/dsp_delegates.h"

#include <QApplication>
#include <QPainter>

#include "dsppanel/dsp_models.h"
#include "dsppanel/dsp_panel_logic.h"

namespace tarvik {

namespace {
const QColor Maroon(0x80, 0, 0);
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);

// Ten segments of 4 pixels make the 40-pixel tick spacing, so this must change together with the 4
// in paintRun. Each tick is a two-pixel mark at the top and bottom edge.
void paintTicks(QPainter* p, const QRect& c, int count)
{
    p->setPen(QPen(QApplication::palette().color(QPalette::Mid), 1, Qt::SolidLine));
    for (int k = 1; k <= count; ++k) {
        const int x = c.left() + 40 * k;
        p->drawLine(x, c.top(), x, c.top() + 1);
        p->drawLine(x, c.bottom() - 1, x, c.bottom());
    }
}

// Segment pos covers two pixels and leaves a two-pixel gap: segment 1 lies at offsets 2 and 3,
// segment 10 at 38 and 39, just before the first tick. A count of zero paints nothing. A larger
// inset gives a thinner bar.
void paintRun(QPainter* p, const QRect& c, int start, int count, const QColor& colour, int inset)
{
    for (int pos = start; pos < start + count; ++pos)
        p->fillRect(QRect(QPoint(c.left() + 4 * pos - 2, c.top() + inset),
                          QPoint(c.left() + 4 * pos - 1, c.bottom() - inset)),
                    colour);
}
}  // namespace

DspGridDelegate::DspGridDelegate(const DspPanelLogic& logic, QObject* parent)
    : QStyledItemDelegate(parent), logic_(logic)
{
}

void DspGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt,
                            const QModelIndex& index) const
{
    const int r = index.data(DspGridModel::RowIdRole).toInt();
    const DspGridRow& row = logic_.row(r);
    QStyleOptionViewItem o = opt;
    initStyleOption(&o, index);
    // 255 marks a parameter not in use. The cell is still drawn, without text, so that its
    // background and selection look like those of its neighbours.
    if (row.VALUE == 255) {
        o.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &o, p);
        return;
    }
    switch (index.column()) {
    case DspGridModel::ColNo:
        o.palette.setColor(QPalette::Text, Maroon);
        break;
    case DspGridModel::ColName:
        o.palette.setColor(QPalette::Text, row.XPARAM == 1 ? QColor(Qt::red) : QColor(Qt::black));
        break;
    case DspGridModel::ColValue:
        if (logic_.setValueIs254(r)) {
            o.backgroundBrush = MoneyGreen;
            o.palette.setColor(QPalette::Text, Qt::black);
        } else {
            o.palette.setColor(QPalette::Text, Qt::blue);
        }
        // Comes after the green or blue choice so that red text wins for an extended parameter;
        // the green background stays.
        if (row.XPARAM == 1) o.palette.setColor(QPalette::Text, Qt::red);
        break;
    case DspGridModel::ColEnc:
        o.palette.setColor(QPalette::Text, row.ENCODER >= 9 ? QColor(Qt::black) : Maroon);
        break;
    }
    // Selected cells take their text colour from HighlightedText, so it is set to the same colour
    // to keep the coding visible in a selected row.
    o.palette.setColor(QPalette::HighlightedText, o.palette.color(QPalette::Text));
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &o, p);
}

QColor meterBandColour(int p)
{
    static const QColor bands[10] = {{0x80, 0x80, 0x80}, {0x80, 0x80, 0x00}, {0x00, 0x80, 0x80},
                                     {0x80, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80},
                                     {0x00, 0x80, 0x00}, {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0x00},
                                     {0xFF, 0x00, 0x00}};
    // Subtracting 1 keeps a full ten in its own band: segment 10 gives band 0 and segment 11 gives
    // band 1. The clamp holds segments past 100 in the last band.
    const int band = std::clamp((p - 1) / 10, 0, 9);
    return bands[band];
}

// Draws segment by segment because the colour changes along the bar; with n at zero only
// background and ticks remain.
void paintMeterBar(QPainter* p, const QRect& c, int n, int ticks)
{
    p->fillRect(c, QApplication::palette().color(QPalette::Base));
    paintTicks(p, c, ticks);
    for (int pos = 1; pos <= n; ++pos) paintRun(p, c, pos, 1, meterBandColour(pos), 3);
}

void paintGainBar(QPainter* p, const QRect& c, int ad603, int adc, int agc)
{
    p->fillRect(c, QApplication::palette().color(QPalette::Base));
    paintTicks(p, c, 13);
    // gainBarLayout turns the three gains into start and count for each run. Runs are painted in
    // this order, so a later one covers an earlier one where they overlap; the headroom run has
    // the smaller inset and stands taller.
    const GainBarLayout l = gainBarLayout(ad603, adc, agc);
    paintRun(p, c, l.ad603.start, l.ad603.count, QColor(0, 0, 0xFF), 5);
    paintRun(p, c, l.adc.start, l.adc.count, QColor(0xFF, 0, 0), 5);
    paintRun(p, c, l.agc.start, l.agc.count, QColor(0x80, 0x80, 0x80), 5);
    paintRun(p, c, l.headroom.start, l.headroom.count, QColor(0, 0x80, 0), 3);
}

MeterBarDelegate::MeterBarDelegate(const DspPanelLogic& logic, int barColumn, QObject* parent)
    : QStyledItemDelegate(parent), logic_(logic), barColumn_(barColumn)
{
}

void MeterBarDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt,
                             const QModelIndex& index) const
{
    if (index.column() == barColumn_) {
        // Meters is indexed from 1 while model rows start at 0.
        paintMeterBar(p, opt.rect, logic_.Meters[size_t(index.row() + 1)].METER, 9);
        return;
    }
    QStyleOptionViewItem o = opt;
    initStyleOption(&o, index);
    QColor text(0, 0, 0x80);  // navy
    if (index.column() == MeterModel::ColName)
        text = logic_.MetersBlue ? QColor(Qt::blue) : QColor(0, 0x80, 0);
    else if (index.column() == MeterModel::ColDb)
        text = Maroon;
    o.palette.setColor(QPalette::Text, text);
    o.palette.setColor(QPalette::HighlightedText, text);
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &o, p);
}

GainBarDelegate::GainBarDelegate(const DspPanelLogic& logic, QObject* parent)
    : QStyledItemDelegate(parent), logic_(logic)
{
}

// The index is ignored because the gain grid has a single cell; the three parts come from the
// logic, not from the model's value.
void GainBarDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex&) const
{
    paintGainBar(p, opt.rect, logic_.Gain.GAIN, logic_.Gain.ADCDB, logic_.Gain.AGCDB);
}

}  // namespace tarvik

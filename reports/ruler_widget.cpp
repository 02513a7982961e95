/*
 * Draws the report ruler and lets its three indent markers be dragged. A marker follows the
 * pointer sideways only and, when let go, emits its own pointer and the half-width it was dragged
 * with; the ruler passes that signal on unchanged and does not work out indents itself. Whoever
 * receives it answers through showIndents, which keeps the indents and places all three markers. A
 * resize runs the same placement again from the kept indents, since the right marker depends on
 * the ruler's width.
 */
#include "reports/ruler_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarvik {

namespace {
constexpr int BaseLineY = 13;
}

RulerMarker::RulerMarker(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    // Indexed by kind, so the names must stay in the order of the Kind enum.
    static const char* names[] = {"FirstInd", "LeftInd", "RightInd"};
    setObjectName(names[kind]);
    setFixedSize(RulerGeometry::MarkerWidth, RulerGeometry::MarkerWidth);
    setCursor(Qt::SizeHorCursor);
}

// Arrow glyphs: the first-line marker points down at the line from above, the other
// two point up at it from below; the right one is drawn hollow.
void RulerMarker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    QPolygonF arrow;
    if (kind_ == FirstIndent)
        arrow << QPointF(0.5, 1) << QPointF(w - 0.5, 1) << QPointF(w / 2, h - 1);
    else
        arrow << QPointF(0.5, h - 1) << QPointF(w - 0.5, h - 1) << QPointF(w / 2, 1);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.setBrush(kind_ == RightIndent ? palette().color(QPalette::Window) : palette().color(QPalette::WindowText));
    p.drawPolygon(arrow);
}

void RulerMarker::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    // Centred under the pointer, and that half-width kept for the drop.
    halfWidth_ = width() / 2;
    // The event position is relative to the marker, which itself moves during the drag, so it is
    // mapped to the ruler first. With the pointer at ruler x 100 and a width of 11, the half-width
    // is 5 and the marker goes to 95.
    const int x = mapToParent(e->position().toPoint()).x();
    move(x - halfWidth_, y());
    dragging_ = true;
}

void RulerMarker::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_) return;
    move(mapToParent(e->position().toPoint()).x() - halfWidth_, y());
}

void RulerMarker::mouseReleaseEvent(QMouseEvent* e)
{
    // Letting go of another button during a drag does not end it.
    if (!dragging_ || e->button() != Qt::LeftButton) return;
    dragging_ = false;
    move(mapToParent(e->position().toPoint()).x() - halfWidth_, y());
    emit dropped(this, halfWidth_);
}

Ruler::Ruler(QWidget* parent) : QWidget(parent)
{
    setObjectName("ruler");
    setFixedHeight(RulerGeometry::Height);
    setAutoFillBackground(true);
    FirstInd = new RulerMarker(RulerMarker::FirstIndent, this);
    LeftInd = new RulerMarker(RulerMarker::LeftIndent, this);
    RightInd = new RulerMarker(RulerMarker::RightIndent, this);
    // With the line at y 13 and markers 11 high, the upper one starts at y 1 and the lower two at
    // 14. These heights last, because later moves reuse y(); the x values stand only until
    // showIndents runs.
    FirstInd->move(2, BaseLineY - RulerGeometry::MarkerWidth - 1);
    LeftInd->move(2, BaseLineY + 1);
    RightInd->move(0, BaseLineY + 1);
    for (RulerMarker* m : {FirstInd, LeftInd, RightInd})
        connect(m, &RulerMarker::dropped, this, &Ruler::markerDropped);
}

void Ruler::showIndents(const rtf::ParaIndents& p)
{
    indents_ = p;
    FirstInd->move(RulerGeometry::firstLeft(p), FirstInd->y());
    LeftInd->move(RulerGeometry::leftLeft(p), LeftInd->y());
    RightInd->move(RulerGeometry::rightLeft(p, width()), RightInd->y());
}

void Ruler::resizeEvent(QResizeEvent* e)
{
    baseLineWidth_ = RulerGeometry::baseLineWidth(width());
    QWidget::resizeEvent(e);
    // The right-indent marker is placed from the right end.
    showIndents(indents_);
}

void Ruler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(RulerGeometry::LineLeft, BaseLineY, RulerGeometry::LineLeft + baseLineWidth_, BaseLineY);
    // A bar at every default tab stop, measured from the text's left edge.
    p.setPen(palette().color(QPalette::WindowText));
    // On a ruler 200 wide the bars stand at 54, 102 and 150; the next, 198, is past the limit of
    // 196.
    for (int x = RulerGeometry::DefaultTabPx + 6; x < width() - RulerGeometry::LineLeft; x += RulerGeometry::DefaultTabPx)
        p.drawLine(x, BaseLineY - 4, x, BaseLineY + 4);
}

}  // namespace tarvik

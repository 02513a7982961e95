/*
 * Draws a bar of segments from a few stored settings. The setters bring counts into range, store
 * the value and ask for a repaint; paintEvent() then works out every position afresh from the
 * widget's current size, so nothing has to be recalculated on a resize.
 */
#include "widgets/segment_meter.h"

#include <QPainter>
#include <algorithm>

namespace tarvik {

SegmentMeter::SegmentMeter(QWidget* parent) : QWidget(parent)
{
    // Qt then does not clear the background, so paintEvent() has to fill the whole widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SegmentMeter::setSegmentCount(int n)
{
    // Never 0, because painting divides by count_.
    n = std::max(1, n);
    if (n == count_) return;
    count_ = n;
    // Keeps lit_ within the new count when the bar gets shorter.
    lit_ = std::min(lit_, count_);
    update();
}

void SegmentMeter::setLit(int n)
{
    n = std::clamp(n, 0, count_);
    if (n == lit_) return;
    lit_ = n;
    update();
}

void SegmentMeter::setSegmentColors(std::vector<QColor> colors)
{
    if (colors == colors_) return;
    colors_ = std::move(colors);
    update();
}

void SegmentMeter::setUniformColor(const QColor& c) { setSegmentColors(std::vector<QColor>{c}); }

void SegmentMeter::setUnlitColor(const QColor& c)
{
    if (c == unlit_) return;
    unlit_ = c;
    update();
}

void SegmentMeter::setTicks(std::vector<int> ticks)
{
    ticks_ = std::move(ticks);
    update();
}

void SegmentMeter::setOrientation(Qt::Orientation o)
{
    orientation_ = o;
    updateGeometry();
    update();
}

void SegmentMeter::setGap(int px)
{
    gap_ = std::max(0, px);
    update();
}

QSize SegmentMeter::sizeHint() const
{
    // The extra 4 pixels are the tick band that paintEvent() takes off the thickness.
    return orientation_ == Qt::Horizontal ? QSize(count_ * 4, ticks_.empty() ? 12 : 16)
                                          : QSize(ticks_.empty() ? 12 : 16, count_ * 4);
}

QSize SegmentMeter::minimumSizeHint() const
{
    return orientation_ == Qt::Horizontal ? QSize(count_ * 2, 8) : QSize(8, count_ * 2);
}

void SegmentMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const bool horiz = orientation_ == Qt::Horizontal;
    const int tickBand = ticks_.empty() ? 0 : 4;
    const int length = horiz ? width() : height();
    const int thick = (horiz ? height() : width()) - tickBand;
    for (int i = 0; i < count_; ++i) {
        // Both ends come from the same formula, multiplied before dividing, so rounding does not
        // add up along the bar. At length 100 with 31 segments, segment 4 starts at 12 and segment
        // 5 at 16; with a gap of 1, segment 4 is 3 pixels wide.
        const int a = i * length / count_;
        const int b = (i + 1) * length / count_ - gap_;
        // On a very short bar the gap can use up the whole segment.
        if (b <= a) continue;
        QColor c = unlit_;
        // Segments past the end of the list take its last colour, which is how setUniformColor()
        // colours the bar with one entry.
        if (i < lit_)
            c = colors_.empty() ? QColor(Qt::green)
                                : colors_[std::min<size_t>(size_t(i), colors_.size() - 1)];
        if (horiz)
            p.fillRect(QRect(a, 0, b - a, thick), c);
        else  // vertical bars fill from the bottom
            p.fillRect(QRect(0, height() - b, thick, b - a), c);
    }
    p.setPen(palette().color(QPalette::WindowText));
    for (int t : ticks_) {
        // The tick stands where segment t starts, or at the bar's end when t equals the count.
        const int at = t * length / count_;
        if (horiz)
            p.drawLine(at, thick, at, thick + tickBand - 1);
        else
            p.drawLine(thick, height() - at, thick + tickBand - 1, height() - at);
    }
}

}  // namespace tarvik

/*
 * Lays out a segment meter and its labels by hand, with no QLayout. Construction takes the meter
 * over and records its preferred size; margins are then measured from the labels, the meter gets
 * the length left between them, and edgeAt() turns a segment count into a pixel on that length.
 * place() applies all this, and runs again when a label is added, the widget is resized, or a font
 * or label text changes.
 */
#include "widgets/scaled_meter.h"

#include <QEvent>
#include <QLabel>
#include <algorithm>

#include "widgets/segment_meter.h"

namespace tarvik {

ScaledMeter::ScaledMeter(SegmentMeter* meter, QWidget* parent) : QWidget(parent), meter_(meter)
{
    // The meter's own size hint fixes its thickness (and, for a vertical bar, its
    // length); from here on this widget places it.
    const QSize hint = meter_->sizeHint().expandedTo(meter_->minimumSize());
    meter_->setParent(this);
    // Limits set on the meter earlier would clamp the geometry that place() gives it.
    meter_->setMinimumSize(0, 0);
    meter_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    meter_->resize(hint);
    // Recorded once and used for the thickness from then on, so the meter's orientation and ticks,
    // which change its hint, have to be set before it is handed over.
    setProperty("barHint", hint);
    setSizePolicy(vertical() ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool ScaledMeter::vertical() const { return meter_->orientation() == Qt::Vertical; }

void ScaledMeter::addLabel(QLabel* label, int segments)
{
    label->setParent(this);
    label->setAlignment(vertical() ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
    marks_.push_back({label, segments});
    updateGeometry();
    place();
}

void ScaledMeter::setTrailingLabel(QLabel* label)
{
    label->setParent(this);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    trailing_ = label;
    updateGeometry();
    place();
}

int ScaledMeter::labelWidth() const
{
    // At least three digits wide, so short labels do not narrow the margins.
    int w = fontMetrics().horizontalAdvance("000");
    for (const Mark& m : marks_) w = std::max(w, m.label->sizeHint().width());
    return w;
}

int ScaledMeter::labelHeight() const
{
    int h = fontMetrics().height();
    for (const Mark& m : marks_) h = std::max(h, m.label->sizeHint().height());
    return h;
}

int ScaledMeter::leadMargin() const
{
    // Half a label, because the one for 0 segments is centred on the bar's start.
    return (vertical() ? labelHeight() : labelWidth()) / 2 + 1;
}

int ScaledMeter::tailMargin() const
{
    // The label on the last edge needs the same room as the first; a trailing label may need more.
    // In a horizontal meter it starts 3 pixels past the bar, hence its width + 4.
    int m = leadMargin();
    if (trailing_)
        m = std::max(m, vertical() ? trailing_->sizeHint().height() + 2
                                   : trailing_->sizeHint().width() + 4);
    return m;
}

int ScaledMeter::edgeAt(int segments) const
{
    const int count = meter_->segmentCount();
    const int v = std::clamp(segments, 0, count);
    // The same arithmetic as the meter's painting: segment i starts at i * length / count.
    if (vertical()) {
        // y grows downwards but the bar fills upwards, so the tail margin is at the top and 0
        // segments gives the bar's lower end.
        const int length = height() - leadMargin() - tailMargin();
        return tailMargin() + length - v * length / count;
    }
    // With width 200, margins of 11 and 31 segments, length is 178 and 10 segments end at 11 +
    // 1780 / 31 = 68.
    const int length = width() - leadMargin() - tailMargin();
    return leadMargin() + v * length / count;
}

QSize ScaledMeter::sizeHint() const
{
    const QSize bar = property("barHint").toSize();
    if (vertical())
        return {bar.width() + 3 + labelWidth(), bar.height() + leadMargin() + tailMargin()};
    return {std::max(bar.width(), 4 * meter_->segmentCount()) + leadMargin() + tailMargin(),
            bar.height() + 1 + labelHeight()};
}

QSize ScaledMeter::minimumSizeHint() const
{
    const QSize h = sizeHint();
    return vertical() ? h : QSize(2 * meter_->segmentCount() + leadMargin() + tailMargin(), h.height());
}

bool ScaledMeter::event(QEvent* e)
{
    // A label whose text changed asks for a new layout: its width may move the margins.
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::FontChange) {
        // The margins feed the size hint too, so the parent's layout is told as well as the labels
        // moved.
        updateGeometry();
        place();
    }
    return QWidget::event(e);
}

void ScaledMeter::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    place();
}

void ScaledMeter::place()
{
    const QSize bar = property("barHint").toSize();
    const int lh = labelHeight();
    if (vertical()) {
        const int length = height() - leadMargin() - tailMargin();
        meter_->setGeometry(0, tailMargin(), bar.width(), length);
        const int x = bar.width() + 3;
        for (const Mark& m : marks_)
            m.label->setGeometry(x, edgeAt(m.segments) - lh / 2, width() - x, lh);
        if (trailing_)
            trailing_->setGeometry(0, 0, width(), trailing_->sizeHint().height());
        return;
    }
    const int length = width() - leadMargin() - tailMargin();
    meter_->setGeometry(leadMargin(), 0, length, bar.height());
    const int y = bar.height() + 1;
    const int lw = labelWidth();
    for (const Mark& m : marks_)
        m.label->setGeometry(edgeAt(m.segments) - lw / 2, y, lw, lh);
    if (trailing_)
        trailing_->setGeometry(leadMargin() + length + 3, y, trailing_->sizeHint().width(), lh);
}

}  // namespace tarvik

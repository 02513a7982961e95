/*
 * Lays a translucent veil with an optional note over its parent, follows the parent's size through
 * an event filter, and accepts mouse presses and wheel turns so that they do not pass on to it. It
 * starts hidden.
 */
#include "widgets/dim_overlay.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace tarvik {

DimOverlay::DimOverlay(QWidget* covered) : QWidget(covered)
{
    covered->installEventFilter(this);
    setGeometry(covered->rect());
    hide();
}

void DimOverlay::setNote(const QString& note)
{
    note_ = note;
    update();
}

bool DimOverlay::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parent() && e->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // Puts the veil back above siblings added since.
        raise();
    }
    return QWidget::eventFilter(watched, e);
}

void DimOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor veil = palette().color(QPalette::Window);
    // 190 of 255 is about 75 percent, so the covered controls still show faintly.
    veil.setAlpha(190);
    p.fillRect(rect(), veil);
    if (note_.isEmpty()) return;
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.6);
    p.setFont(f);
    p.setPen(QColor(0xC0, 0x00, 0x00));
    p.drawText(rect(), Qt::AlignCenter, note_);
}

void DimOverlay::mousePressEvent(QMouseEvent* e) { e->accept(); }

void DimOverlay::wheelEvent(QWheelEvent* e) { e->accept(); }

}  // namespace tarvik

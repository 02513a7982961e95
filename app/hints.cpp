/*
 * Sets the pause and the display time of tooltips for the whole program. HintStyle answers the one
 * query for the pause and passes the others on; HintFilter shows the tips itself, because the time
 * is given to showText.
 */
#include "app/hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace tarvik {

int HintStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay) return HintPauseMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

bool HintFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->toolTip().isEmpty()) return false;  // the parent's hint, if any
    auto* he = static_cast<QHelpEvent*>(event);
    const int ms = w->toolTipDuration() > 0 ? w->toolTipDuration() : HintHideMs;
    QToolTip::showText(he->globalPos(), w->toolTip(), w, QRect(), ms);
    return true;
}

void installHints(QApplication& app)
{
    // The application takes ownership of the style, and the filter is its child, so neither is
    // deleted here.
    QApplication::setStyle(new HintStyle);
    app.installEventFilter(new HintFilter(&app));
}

}  // namespace tarvik

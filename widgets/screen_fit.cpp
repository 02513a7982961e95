/*
 * Keeps windows inside the area their screen offers. availableArea() finds that area and
 * usableWindowSize() takes the frame allowances off it; moving, centring and fixing a dialog's
 * size all work from the result, and a dialog too large for it has its content moved into a scroll
 * area. Placing a panel in an MDI area and bringing a window to the front stand apart and do not
 * use these sizes.
 */
#include "widgets/screen_fit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QGuiApplication>
#include <QLayoutItem>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tarvik {

QRect availableArea(const QWidget* w)
{
    const QScreen* s = nullptr;
    // The parent's screen comes first: a window not yet placed should count as being where its
    // parent is. A null w ends at the primary screen, and with no screen at all a fixed size is
    // assumed.
    if (w && w->parentWidget()) s = w->parentWidget()->screen();
    if (!s && w) s = w->screen();
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize usableWindowSize(const QWidget* w)
{
    // An available area of 1366 x 768 gives 1350 x 728. The lower limits keep the size usable on a
    // very small screen.
    const QRect a = availableArea(w);
    return {std::max(200, a.width() - 2 * WindowBorderAllowance),
            std::max(150, a.height() - WindowTitleAllowance - WindowBorderAllowance)};
}

void keepOnScreen(QWidget* w)
{
    const QRect a = availableArea(w);
    const QSize room = usableWindowSize(w);
    QRect r = w->geometry();
    if (r.width() > room.width() || r.height() > room.height()) {
        w->resize(r.size().boundedTo(room));
        // Read back, since the window's minimum size may have kept it larger than asked.
        r.setSize(w->size());
    }
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires; a window too wide then lines up at the left. A 600 wide window at x = 1000 on a
    // 1366 wide area moves to 1366 - 8 - 600 = 758.
    const int left = std::clamp(r.left(), a.left() + WindowBorderAllowance,
                                std::max(a.left() + WindowBorderAllowance,
                                         a.right() + 1 - WindowBorderAllowance - r.width()));
    const int top = std::clamp(r.top(), a.top() + WindowTitleAllowance,
                               std::max(a.top() + WindowTitleAllowance,
                                        a.bottom() + 1 - WindowBorderAllowance - r.height()));
    if (left != r.left() || top != r.top()) w->move(left, top);
}

void placeCentred(QWidget* w, QSize size)
{
    const QRect a = availableArea(w);
    const QSize s = size.boundedTo(usableWindowSize(w));
    w->resize(s);
    // The frame (title bar included) is what is centred.
    const int frameH = s.height() + WindowTitleAllowance + WindowBorderAllowance;
    // For 800 x 600 on 1366 x 768 the frame is 640 high, so the window goes to x = 283, y = 64 +
    // 32 = 96.
    w->move(a.left() + (a.width() - s.width()) / 2,
            a.top() + (a.height() - frameH) / 2 + WindowTitleAllowance);
    // Corrects the position if a minimum size made the window larger than s.
    keepOnScreen(w);
}

QScrollArea* scrollBody(QBoxLayout* top, int keepLast)
{
    QWidget* owner = top->parentWidget();
    auto* body = new QWidget;
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(top->spacing());
    const int moving = std::max(0, top->count() - keepLast);
    for (int i = 0; i < moving; ++i) {
        // Read before takeAt(), after which index 0 is the next item.
        const int stretch = top->stretch(0);
        QLayoutItem* item = top->takeAt(0);
        // addWidget() makes a new item for the widget, so the old one is deleted; a layout is its
        // own item and is handed on, as is a spacer.
        if (QWidget* w = item->widget()) {
            inner->addWidget(w, stretch, item->alignment());
            delete item;
        } else if (QLayout* l = item->layout()) {
            inner->addLayout(l, stretch);
        } else {
            inner->addItem(item);
        }
    }
    auto* scroll = new QScrollArea(owner);
    scroll->setObjectName("ScreenFitScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    // The stretch of 1 gives the scroll area the spare height, leaving the kept items at their
    // own.
    top->insertWidget(0, scroll, 1);
    return scroll;
}

void fitDialogToScreen(QWidget* dialog, QBoxLayout* top, int keepLast)
{
    const QSize room = usableWindowSize(dialog);
    // Measured before the content moves, because a scroll area's hint does not give the full
    // content size.
    const QSize natural = dialog->sizeHint();
    if (natural.width() <= room.width() && natural.height() <= room.height()) {
        dialog->setFixedSize(natural);
        return;
    }
    QScrollArea* scroll = scrollBody(top, keepLast);
    // As wide as the content wants (and a vertical scroll bar), as tall as there is room.
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    const QSize want(natural.width() + bar, natural.height());
    dialog->setFixedSize(want.boundedTo(room));
}

void placeSubWindow(QMdiArea* area, QMdiSubWindow* sub)
{
    const QRect room = area->viewport()->rect();
    const bool fixed = sub->minimumSize() == sub->maximumSize();
    const QSize natural = fixed ? sub->size() : sub->sizeHint().expandedTo(sub->minimumSizeHint());
    int x = 0;
    // x ends just past the rightmost visible panel. With that at 400 in an area 1000 wide, a panel
    // of 500 stays beside it and one of 700 goes back to x = 0.
    for (QMdiSubWindow* other : area->subWindowList())
        if (other != sub && !other->isHidden() && !other->isMinimized())
            x = std::max(x, other->geometry().right() + 1);
    // Beside the others when it fits there whole; else whole at the top left (Window >
    // Tile then shares the area).
    if (x + natural.width() > room.width()) x = 0;
    // The minimum is applied last, so it wins over the room left.
    if (!fixed) sub->resize(natural.boundedTo(QSize(room.width() - x, room.height())).expandedTo(sub->minimumSizeHint()));
    sub->move(x, 0);
}

void showInFront(QWidget* window)
{
    // The asker has to be found before the window is activated below, which changes the active
    // window.
    QWidget* asker = QApplication::activeModalWidget();
    if (!asker) asker = QApplication::activeWindow();
    if (asker == window) asker = nullptr;
    // A dialog (modal or kept on top) holds its help window above itself; the main
    // window's help is a window of its own that the user may put behind it.
    const bool dialog = asker && (qobject_cast<QDialog*>(asker) || asker->isModal() ||
                                  (asker->windowFlags() & Qt::WindowStaysOnTopHint));
    window->winId();  // the native window exists before its transient parent is set
    if (QWindow* handle = window->windowHandle()) {
        // Null when the asker is no dialog, which also undoes a link left from an earlier call.
        QWindow* parent = dialog ? asker->windowHandle() : nullptr;
        if (handle->transientParent() != parent) handle->setTransientParent(parent);
    }
    window->show();
    // show() alone leaves a minimized window minimized.
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
}

}  // namespace tarvik

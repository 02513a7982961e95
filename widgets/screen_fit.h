#pragma once
// Windows that fit the screen they open on, whatever its size (a 1366 x 768 laptop
// as well as a large desktop), and windows of ours that come up in front of the one
// that asked for them.
#include <QRect>
#include <QSize>

class QBoxLayout;
class QMdiArea;
class QMdiSubWindow;
class QScrollArea;
class QWidget;

namespace tarvik {

// Room kept above a window for the title bar the window manager adds, and beside it
// for its borders: a window is placed so that its frame is on the screen too.
constexpr int WindowTitleAllowance = 32;
constexpr int WindowBorderAllowance = 8;

// The room a top-level window of ours may take on the screen it opens on: the
// screen's available area less the title bar and borders.
QSize usableWindowSize(const QWidget* w);
// The screen's available area (the whole screen where the platform knows no panels).
QRect availableArea(const QWidget* w);

// Shrinks a top-level window to the usable size and moves it so that it and its
// title bar lie on its screen.
void keepOnScreen(QWidget* w);
// A top-level window of the given size (or what the screen has room for), in the
// middle of its screen.
void placeCentred(QWidget* w, QSize size);

// Moves everything of top except its last keepLast items (the button row) into a
// scroll area that takes their place, so the window can be smaller than its content
// while its buttons stay in view. Returns the scroll area.
QScrollArea* scrollBody(QBoxLayout* top, int keepLast);

// A dialog of a fixed size: its natural size when that fits the screen; otherwise the
// content above the last keepLast items of top scrolls and the dialog takes the
// screen's usable room (still fixed).
void fitDialogToScreen(QWidget* dialog, QBoxLayout* top, int keepLast);

// Places a panel that has just been added to the area, as a normal sub-window: to
// the right of the panels already open when it fits there whole, else at the top
// left; a resizable one takes its natural size (its sub-window's size hint) or what
// the area has room for.
void placeSubWindow(QMdiArea* area, QMdiSubWindow* sub);

// Shows a window of ours (help, the web window) and brings it to the front: above the
// dialog that asked for it, and usable while that dialog is modal (it becomes the
// dialog's transient window for the time; a window asked for from the main window
// stays a window of its own).
void showInFront(QWidget* window);

}  // namespace tarvik

/*
 * Keeps at most one DDS clock window per frame. The menu item calls openDdsClock, which builds the
 * window or reuses the open one through a QPointer held in the frame's model.
 */
#include "trxpanel/dds_clock_feature.h"

#include <QPointer>

#include "core/frame.h"
#include "core/model.h"
#include "trxpanel/dds_clock_window.h"

namespace tarvik {

namespace {
// The frame's one reference to the window, kept in the frame's model.
struct ClockRef {
    QPointer<TfrmDDSclock> window;
};
QPointer<TfrmDDSclock>& windowRef(Frame& frame) { return frame.model().kept<ClockRef>().window; }
}  // namespace

TfrmDDSclock* ddsClockWindow(Frame& frame) { return windowRef(frame).data(); }

TfrmDDSclock* openDdsClock(Frame& frame)
{
    QPointer<TfrmDDSclock>& ref = windowRef(frame);
    // WA_DeleteOnClose destroys the window once it closes and the QPointer then turns null, so the
    // next call builds a fresh one with newly loaded values.
    if (!ref) {
        ref = new TfrmDDSclock(frame, frame.frameWidget());
        ref->setAttribute(Qt::WA_DeleteOnClose);
        // Centred on its owner.
        const QWidget* owner = frame.frameWidget();
        ref->move(owner->geometry().center() - ref->rect().center());
    }
    ref->show();
    ref->raise();
    ref->activateWindow();
    return ref.data();
}

void installDdsClock(Frame& frame)
{
    frame.addMenuItems({{"Menu_DDSclockOffsets", [&frame] { openDdsClock(frame); }}});
}

}  // namespace tarvik

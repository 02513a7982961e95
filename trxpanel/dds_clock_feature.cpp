#include "trxpanel/dds_clock_feature.h"

#include <QAction>
#include <QPointer>
#include <map>

#include "core/frame.h"
#include "trxpanel/dds_clock_window.h"

namespace tarvik {

namespace {
QPointer<TfrmDDSclock>& windowRef(Frame& frame)
{
    static std::map<Frame*, QPointer<TfrmDDSclock>> refs;
    return refs[&frame];
}
}  // namespace

TfrmDDSclock* ddsClockWindow(Frame& frame) { return windowRef(frame).data(); }

TfrmDDSclock* openDdsClock(Frame& frame)
{
    QPointer<TfrmDDSclock>& ref = windowRef(frame);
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
    QAction* item = frame.items().Menu_DDSclockOffsets;
    QObject::connect(item, &QAction::triggered, frame.frameWidget(), [&frame] { openDdsClock(frame); });
    frame.markBuilt(item);
}

}  // namespace tarvik

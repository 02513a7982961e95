#include "debug/debug_feature.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "core/frame.h"
#include "core/model.h"
#include "debug/debug_window.h"
#include "widgets/screen_fit.h"

namespace tarvik {

namespace {

// The frame's one reference to its monitor, kept in the frame's model; guarded, so it
// reads null once the window is gone however it went.
struct MonitorRef {
    QPointer<TfrmDebug> monitor;
};

MonitorRef* monitorRef(Frame& frame) { return &frame.model().kept<MonitorRef>(); }

void monitorClosed(Frame& frame, QMdiSubWindow* sub)
{
    monitorRef(frame)->monitor = nullptr;
    // Deferred: the close is still on the stack.
    sub->deleteLater();
}

}  // namespace

TfrmDebug* debugMonitor(Frame& frame) { return monitorRef(frame)->monitor.data(); }

TfrmDebug* openDebugMonitor(Frame& frame)
{
    if (TfrmDebug* w = debugMonitor(frame)) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            frame.mdiArea()->setActiveSubWindow(sub);
        return w;
    }
    auto* w = new TfrmDebug(frame);
    QMdiSubWindow* sub = frame.mdiArea()->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    monitorRef(frame)->monitor = w;
    QObject::connect(w, &TfrmDebug::closeFinished, frame.frameWidget(),
                     [&frame, sub] { monitorClosed(frame, sub); });
    w->SetupDebugWindow();
    placeSubWindow(frame.mdiArea(), sub);
    sub->show();
    frame.mdiArea()->setActiveSubWindow(sub);
    return w;
}

void installDebug(Frame& frame)
{
    frame.addMenuItems({{"RzBitBtn_Debug", [&frame] { openDebugMonitor(frame); }}});
}

}  // namespace tarvik

#include "trxpanel/trxpanel_feature.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "core/frame.h"
#include "core/model.h"
#include "trxpanel/dds_clock_feature.h"
#include "trxpanel/dds_window.h"
#include "widgets/screen_fit.h"

namespace tarvik {

namespace {

// The frame's one reference to its panel, kept in the frame's model; guarded, so it
// reads null once the panel is gone however it went.
struct PanelRef {
    QPointer<TfrmDDS> panel;
};

PanelRef* panelRef(Frame& frame) { return &frame.model().kept<PanelRef>(); }

}  // namespace

TfrmDDS* ddsPanel(Frame& frame)
{
    return panelRef(frame)->panel.data();
}

TfrmDDS* openDdsPanel(Frame& frame)
{
    if (TfrmDDS* w = ddsPanel(frame)) {
        w->Reopen();  // a panel still in its close steps comes back
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            if (sub->isHidden() || sub->isMinimized()) sub->showNormal();
            frame.mdiArea()->setActiveSubWindow(sub);
        }
        return w;
    }
    auto* w = new TfrmDDS(frame);
    QMdiSubWindow* sub = frame.mdiArea()->addSubWindow(
        w, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setFixedSize(sub->sizeHint());
    panelRef(frame)->panel = w;
    QObject::connect(w, &TfrmDDS::closeFinished, frame.frameWidget(), [&frame, sub] {
        panelRef(frame)->panel = nullptr;
        // Deferred: the close timer's handler is still on the stack.
        sub->deleteLater();
    });
    placeSubWindow(frame.mdiArea(), sub);
    sub->show();
    frame.mdiArea()->setActiveSubWindow(sub);
    return w;
}

void installTrxPanel(Frame& frame)
{
    frame.addMenuItems({{"RzBitBtn_DDS", [&frame] { openDdsPanel(frame); }}});
    installDdsClock(frame);
}

}  // namespace tarvik

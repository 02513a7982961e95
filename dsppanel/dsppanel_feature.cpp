#include "dsppanel/dsppanel_feature.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include "core/frame.h"
#include "core/model.h"
#include "core/params.h"
#include "dsppanel/cal_curve_window.h"
#include "dsppanel/dsp_window.h"
#include "widgets/screen_fit.h"

namespace tarvik {

namespace {
// The frame's one reference to its panel, kept in the frame's model; cleared when the
// panel closes.
struct PanelRef {
    QPointer<TfrmDSP> panel;
};
QPointer<TfrmDSP>& panelRef(Frame& frame) { return frame.model().kept<PanelRef>().panel; }

bool loadParams(Frame& frame) { return frame.params().LoadParams(); }
}  // namespace

TfrmDSP* dspPanel(Frame& frame) { return panelRef(frame).data(); }

void RzBitBtn_DSPClick(Frame& frame)
{
    if (!frame.ValeFolderTest()) return;
    if (!loadParams(frame)) return;
    QPointer<TfrmDSP>& ref = panelRef(frame);
    if (ref) {
        ref->Reopen();  // a panel still in its close steps comes back
        if (auto* sub = qobject_cast<QMdiSubWindow*>(ref->parentWidget())) {
            if (sub->isHidden() || sub->isMinimized()) sub->showNormal();
            frame.mdiArea()->setActiveSubWindow(sub);
        }
        return;
    }
    auto* panel = new TfrmDSP(frame);
    QMdiSubWindow* sub = frame.mdiArea()->addSubWindow(panel);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(panel->windowTitle());
    ref = panel;
    QObject::connect(panel, &TfrmDSP::closed, sub, [sub] { sub->close(); });
    // A normal sub-window beside what is open, so the other panels stay in reach.
    placeSubWindow(frame.mdiArea(), sub);
    sub->show();
    frame.mdiArea()->setActiveSubWindow(sub);
}

void AD603calibrationtoQuelta1Click(Frame& frame)
{
    if (!frame.ValeFolderTest()) return;
    TfrmCalCurve dlg(frame, frame.frameWidget());
    dlg.exec();
}

void installDspPanel(Frame& frame)
{
    QObject::connect(frame.items().RzBitBtn_DSP, &QPushButton::clicked, frame.frameWidget(),
                     [&frame] { RzBitBtn_DSPClick(frame); });
    frame.items().RzBitBtn_DSP->setEnabled(true);
    QObject::connect(frame.items().Menu_AD603, &QAction::triggered, frame.frameWidget(),
                     [&frame] { AD603calibrationtoQuelta1Click(frame); });
    frame.markBuilt(frame.items().Menu_AD603);
}

}  // namespace tarvik

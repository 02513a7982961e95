#include "dsppanel/dsppanel_feature.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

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

bool loadParams(Frame& frame) { return frame.model().params().LoadParams(); }
}  // namespace

TfrmDSP* dspPanel(Frame& frame) { return panelRef(frame).data(); }

void RzBitBtn_DSPClick(Frame& frame)
{
    if (!frame.checkValeFolder()) return;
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
    if (!frame.checkValeFolder()) return;
    TfrmCalCurve dlg(frame, frame.frameWidget());
    dlg.exec();
}

void installDspPanel(Frame& frame)
{
    frame.addMenuItems({
        {"RzBitBtn_DSP", [&frame] { RzBitBtn_DSPClick(frame); }},
        {"Menu_AD603", [&frame] { AD603calibrationtoQuelta1Click(frame); }},
    });
}

}  // namespace tarvik

#include "dsppanel/dsppanel_feature.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include "core/frame.h"
#include "dspload/params.h"
#include "dsppanel/cal_curve_window.h"
#include "dsppanel/dsp_window.h"
#include "widgets/screen_fit.h"

namespace tarvik {

namespace {
// The program-wide reference to the panel, per frame; cleared when it closes.
QPointer<TfrmDSP>& panelRef(Frame& frame)
{
    static std::map<Frame*, QPointer<TfrmDSP>> refs;
    return refs[&frame];
}

bool loadParams(Frame& frame)
{
    if (!frame.params()) frame.params() = std::make_shared<TParams>(frame.settings(), frame.places());
    return frame.params()->LoadParams();
}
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
    if (!frame.params()) frame.params() = std::make_shared<TParams>(frame.settings(), frame.places());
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

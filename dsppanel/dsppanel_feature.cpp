#include "dsppanel/dsppanel_feature.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include "app/main_window.h"
#include "dspload/params.h"
#include "dsppanel/cal_curve_window.h"
#include "dsppanel/dsp_window.h"

namespace tarvik {

namespace {
// The program-wide reference to the panel, per frame; cleared when it closes.
QPointer<TfrmDSP>& panelRef(TfrmMain& frame)
{
    static std::map<TfrmMain*, QPointer<TfrmDSP>> refs;
    return refs[&frame];
}

bool loadParams(TfrmMain& frame)
{
    if (!frame.Params) frame.Params = std::make_shared<TParams>(frame.settings(), frame.places());
    return frame.Params->LoadParams();
}
}  // namespace

TfrmDSP* dspPanel(TfrmMain& frame) { return panelRef(frame).data(); }

void RzBitBtn_DSPClick(TfrmMain& frame)
{
    if (!frame.ValeFolderTest()) return;
    if (!loadParams(frame)) return;
    QPointer<TfrmDSP>& ref = panelRef(frame);
    if (ref) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(ref->parentWidget())) {
            frame.mdiArea()->setActiveSubWindow(sub);
            sub->showMaximized();
        }
        return;
    }
    auto* panel = new TfrmDSP(frame);
    QMdiSubWindow* sub = frame.mdiArea()->addSubWindow(panel);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(panel->windowTitle());
    ref = panel;
    QObject::connect(panel, &TfrmDSP::closed, sub, [sub] { sub->close(); });
    sub->showMaximized();
}

void AD603calibrationtoQuelta1Click(TfrmMain& frame)
{
    if (!frame.ValeFolderTest()) return;
    if (!frame.Params) frame.Params = std::make_shared<TParams>(frame.settings(), frame.places());
    TfrmCalCurve dlg(frame, &frame);
    dlg.exec();
}

void installDspPanel(TfrmMain& frame)
{
    QObject::connect(frame.RzBitBtn_DSP, &QPushButton::clicked, &frame,
                     [&frame] { RzBitBtn_DSPClick(frame); });
    frame.RzBitBtn_DSP->setEnabled(true);
    QObject::connect(frame.Menu_AD603, &QAction::triggered, &frame,
                     [&frame] { AD603calibrationtoQuelta1Click(frame); });
    frame.markBuilt(frame.Menu_AD603);
}

}  // namespace tarvik

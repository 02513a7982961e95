#include "projects/projects_feature.h"

#include <QAction>
#include <QPointer>

#include "common/messages.h"
#include "core/frame.h"
#include "projects/access_code.h"
#include "projects/db_password_dialog.h"
#include "projects/project_browser.h"
#ifdef TARVIK_HAVE_REPORTS
#include "projects/project_printout_window.h"
#endif

namespace tarvik {

namespace {

// The frame's one reference to the browser; guarded, so it reads null once the window
// is gone.
class BrowserRef final : public QObject {
public:
    explicit BrowserRef(QObject* parent) : QObject(parent) { setObjectName("tarvikProjectBrowserRef"); }
    QPointer<TfrmProjectBrowser> browser;
};

BrowserRef* browserRef(Frame& frame)
{
    auto* r = dynamic_cast<BrowserRef*>(
        frame.frameWidget()->findChild<QObject*>("tarvikProjectBrowserRef", Qt::FindDirectChildrenOnly));
    return r ? r : new BrowserRef(frame.frameWidget());
}

std::string connectionHint(Frame& frame)
{
    const DbSettings d = readDbSettings(frame.settings());
    return "\n\nThe project database is looked for at " + d.host + ":" + std::to_string(d.port) + ", database \"" +
           d.database + "\", user \"" + d.user +
           "\". Set these with\n    tarvik-cli projects configure --host H --port P --database D --user U\n"
           "and the password with\n    tarvik-cli projects password\n"
           "(with --simulate for the simulated profile; scripts/run.sh starts a demo database for it).";
}

}  // namespace

TfrmProjectBrowser* projectBrowser(Frame& frame) { return browserRef(frame)->browser.data(); }

void openProjectBrowser(Frame& frame, const std::function<int(TfrmDbPassword&)>& runDialog)
{
    {
        TfrmDbPassword dialog(readAccessCodeDigest(frame.settings()), frame.frameWidget());
        const int r = runDialog ? runDialog(dialog) : dialog.exec();
        if (r != QDialog::Accepted) return;
    }
    BrowserRef* ref = browserRef(frame);
    if (!ref->browser) {
        auto* w = new TfrmProjectBrowser(frame, frame.frameWidget());
        if (!w->connected()) {
            // Not shown; the next opening tries again.
            const std::string why = w->connectError().toStdString();
            delete w;
            frame.messages().error(why + connectionHint(frame));
            return;
        }
#ifdef TARVIK_HAVE_REPORTS
        w->showPrintout = [w](Frame& f, ProjectDb& db, qint64 id) { showProjectPrintout(f, db, id, w); };
#endif
        ref->browser = w;
    }
    TfrmProjectBrowser* w = ref->browser;
    w->show();
    w->raise();
    w->activateWindow();
    w->OpenProjectBrowser();
}

void installProjects(Frame& frame)
{
    QObject::connect(frame.items().Menu_ProjectsBrowser, &QAction::triggered, frame.frameWidget(),
                     [&frame] { openProjectBrowser(frame); });
    frame.markBuilt(frame.items().Menu_ProjectsBrowser);
}

}  // namespace tarvik

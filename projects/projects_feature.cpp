#include "projects/projects_feature.h"

#include <QPointer>

#include "common/messages.h"
#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"
#include "projects/access_code.h"
#include "projects/db_password_dialog.h"
#include "projects/project_browser.h"
#ifdef TARVIK_HAVE_REPORTS
#include "projects/project_printout_window.h"
#endif

namespace tarvik {

namespace {

// The frame's one reference to the browser, kept in the frame's model; guarded, so it
// reads null once the window is gone.
struct BrowserRef {
    QPointer<ProjectBrowser> browser;
};

BrowserRef* browserRef(Frame& frame) { return &frame.model().kept<BrowserRef>(); }

std::string connectionHint(Frame& frame) { return "\n\n" + dbConnectionHint(readDbSettings(frame.settings())); }

}  // namespace

ProjectBrowser* projectBrowser(Frame& frame) { return browserRef(frame)->browser.data(); }

void openProjectBrowser(Frame& frame, const std::function<int(DbPasswordDialog&)>& runDialog)
{
    {
        DbPasswordDialog dialog(readAccessCodeDigest(frame.settings()), frame.frameWidget());
        // A code set up in the dialog is kept as the command line keeps it.
        dialog.storeDigest = [&frame](const std::string& digest) {
            writeAccessCodeDigest(frame.settings(), digest);
            frame.settings().keepPrivate();
            frame.settings().sync();
        };
        const int r = runDialog ? runDialog(dialog) : dialog.exec();
        if (r != QDialog::Accepted) return;
    }
    BrowserRef* ref = browserRef(frame);
    if (!ref->browser) {
        auto* w = new ProjectBrowser(frame, frame.frameWidget());
        if (!w->connected()) {
            // Not shown; the next opening tries again.
            const std::string why = w->connectError().toStdString();
            delete w;
            appMessages().error(why + connectionHint(frame));
            return;
        }
#ifdef TARVIK_HAVE_REPORTS
        w->showPrintout = [w](Frame& f, ProjectDb& db, qint64 id) { showProjectPrintout(f, db, id, w); };
#endif
        ref->browser = w;
    }
    ProjectBrowser* w = ref->browser;
    w->show();
    w->raise();
    w->activateWindow();
    w->OpenProjectBrowser();
}

void installProjects(Frame& frame)
{
    frame.addMenuItems({{"Menu_ProjectsBrowser", [&frame] { openProjectBrowser(frame); }}});
}

}  // namespace tarvik

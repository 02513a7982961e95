#include "update/update_feature.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include "core/frame.h"
#include "core/model.h"
#include "update/update_window.h"
#include "update/web_window.h"
#include "widgets/screen_fit.h"

namespace tarvik {

namespace {

// The frame's one reference to its web window, kept in the frame's model. The window
// has no parent (it is an ordinary window beside the frame, usable while a modal window
// is open), so the reference deletes it when the frame goes.
struct WebRef {
    WebRef() = default;
    WebRef(const WebRef&) = delete;
    WebRef& operator=(const WebRef&) = delete;
    ~WebRef() { delete window.data(); }
    QPointer<TfrmWeb> window;
};

WebRef* webRef(Frame& frame) { return &frame.model().kept<WebRef>(); }

}  // namespace

TfrmWeb* webWindow(Frame& frame) { return webRef(frame)->window.data(); }

TfrmWeb* showWebPage(Frame& frame, const std::string& address)
{
    WebRef* ref = webRef(frame);
    TfrmWeb* w = ref->window.data();
    if (!w) {
#ifndef Q_OS_WIN
        // The engine cannot run its sandbox for root; it reads this when it first starts.
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
        w = new TfrmWeb(frame);
        ref->window = w;
        QObject::connect(w, &TfrmWeb::closed, w, [ref] { ref->window = nullptr; });
        // The stored place, kept on the screen, when the window opens.
        const QScreen* scr = QGuiApplication::primaryScreen();
        const QSize sz = scr ? scr->size() : QSize(1024, 768);
        RegIniData_type& d = frame.model().regIniData();
        ReadWebFormCoords(frame.settings(), d, sz.width(), sz.height());
        w->move(d.WebFormLeft, d.WebFormTop);
        w->resize(d.WebFormWidth, d.WebFormHeight);
    }
    // In front of the window that asked (a modal dialog or one kept on top included).
    showInFront(w);
    w->Navigate(QString::fromStdString(address));
    return w;
}

bool runUpdateWindow(Frame& frame)
{
    // The link goes on while the window is open: it runs on its own thread, so the
    // radio panels and the CAT server keep their controller meanwhile.
    bool ending = false;
    {
        TfrmUpdate w(frame);
        w.exec();
        ending = w.setupStarted();
    }
    if (ending) {
        // The setup program replaces the program: end it as the user's Exit would.
        QTimer::singleShot(0, frame.frameWidget(), [&frame] {
            frame.frameWidget()->close();
            QCoreApplication::quit();
        });
        return true;
    }
    return false;
}

void installUpdate(Frame& frame)
{
    frame.setWebViewer([&frame](const std::string& address) { showWebPage(frame, address); });
    frame.addMenuItems({{"Menu_InternetUpdates", [&frame] { runUpdateWindow(frame); }}});
}

}  // namespace tarvik

/*
 * Runs the main window on real time, with a simulated link on its own thread and a private copy of
 * the demo folder. A test drives it from the event loop: waitUntil, waitReady and run let events
 * flow, and click presses controls by name. A modal window may run its own event loop inside a
 * click, so answerModal has to be called before the click that opens it; a 20 ms timer then finds
 * the window and presses its button.
 */
#include "tests/support/controls.h"
#include "tests/support/live_frame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/main_window.h"
#include "common/runtime.h"
#include "core/link_context.h"
#include "core/settings.h"

namespace tarvik::test {

namespace {
// The runtime (clock and message facade) for the frame's whole life.
struct RuntimeHolder {
    RuntimeHolder(Clock& c, Messages& m) : rt(c, m) {}
    ScopedRuntime rt;
};
std::unique_ptr<RuntimeHolder> g_runtime;
}  // namespace

LiveFrame::LiveFrame(const Options& options)
{
    namespace fs = std::filesystem;
    g_runtime = std::make_unique<RuntimeHolder>(clock_, messages_);
    const fs::path root = temp_.path().toStdString();
    vale_ = (root / "vale").string();
    std::error_code ec;
    fs::copy(TARVIK_DEMO_VALE, vale_, fs::copy_options::recursive, ec);
    // The copies keep their source's permissions, so a read-only source would give files that
    // cannot be saved to; owner write is added to them.
    for (fs::recursive_directory_iterator it(vale_, ec), end; !ec && it != end; it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);

    LinkOptions lo;
    lo.simulate = true;
    lo.trace = options.tracePath;
    link_ = std::make_unique<LinkContext>(lo, clock_);
    link_->device().UsbErrorReport = false;

    settings_ = SettingsStore::file((root / "settings.ini").string());
    settings_->writeString("Vale", "ValeFolder", vale_);
    settings_->writeString("RS232", "Comport", "none");
    PlatformPlaces places;
    places.defaultValeFolder = vale_;
    places.programDataFolder = (root / "data").string();
    places.defaultExportFolder = root.string();
    places.errorLogFile = (root / "errors.log").string();

    // Started before the frame is built, so the time to ready includes its construction.
    started_.start();
    // As the program runs it: the link on its own thread.
    frame_ = std::make_unique<TfrmMain>(link_->usb(), *settings_, places, nullptr, 1920, 1080,
                                        UsbLink::Mode::Thread);
    frame_->show();

    modalWatch_.setInterval(20);
    QObject::connect(&modalWatch_, &QTimer::timeout, [this] { watchModals(); });
    modalWatch_.start();
}

LiveFrame::~LiveFrame()
{
    // The watcher stops before the frame it looks into goes. The frame uses the link's session, so
    // it goes before the link, and the runtime goes while the clock and recorder it was given
    // still exist.
    modalWatch_.stop();
    frame_.reset();
    link_.reset();
    g_runtime.reset();
}

bool LiveFrame::waitUntil(const std::function<bool()>& pred, int ms)
{
    // A real event loop, which sleeps while there is nothing to do (so the idle
    // figures are the program's), looking at pred every 5 ms.
    if (pred()) return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (pred()) loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start();
    limit.start(ms);
    loop.exec();
    // Asked once more because the loop also ends on the time limit.
    return pred();
}

void LiveFrame::run(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool LiveFrame::ready() const
{
    const QString t = control<QLabel>(frame_.get(), "RzStatusPane_Quelta")->text();
    return t.startsWith("Quelta v") && t.endsWith(" ready");
}

bool LiveFrame::waitReady(int ms)
{
    const bool ok = waitUntil([this] {
        // The first sighting is kept, so later waits do not move the figure. A ready() called
        // elsewhere records nothing.
        if (readyAfterMs_ < 0 && ready()) readyAfterMs_ = started_.elapsed();
        return ready();
    }, ms);
    return ok;
}

bool LiveFrame::click(const QString& name)
{
    // The frame's own controls and items first, then any top-level window's.
    QList<QWidget*> roots{frame_.get()};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != frame_.get() && w->isVisible()) roots.push_back(w);
    for (QWidget* r : roots) {
        if (auto* b = r->findChild<QAbstractButton*>(name)) {
            // A disabled match ends the search; no other window is tried.
            if (!b->isEnabled()) return false;
            b->click();
            return true;
        }
        if (auto* a = r->findChild<QAction*>(name)) {
            if (!a->isEnabled()) return false;
            a->trigger();
            return true;
        }
    }
    return false;
}

void LiveFrame::close() { frame_->close(); }

void LiveFrame::answerModal(const QString& window, const QString& button)
{
    // Entries stay in the list, so a window that comes up again is answered again.
    answers_.emplace_back(window, button);
}

void LiveFrame::watchModals()
{
    // The queued click has not run yet; without this a later tick could queue a second one for the
    // same button.
    if (clicking_) return;
    std::vector<QWidget*> windows;
    if (QWidget* modal = QApplication::activeModalWidget())
        windows.push_back(modal);
    else
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) windows.push_back(w);
    for (QWidget* w : windows)
        for (const auto& [window, button] : answers_) {
            if (w->objectName() != window) continue;
            QPointer<QAbstractButton> b = w->findChild<QAbstractButton*>(button);
            if (!b || !b->isEnabled() || !b->isVisible()) return;
            ++answered_;
            clicking_ = true;
            // Queued: the click runs from the event loop, as a user's would.
            QMetaObject::invokeMethod(
                b,
                [this, b] {
                    // Cleared before the click, since the click may open another modal window
                    // whose event loop keeps this call from returning; the watcher must be free to
                    // answer it.
                    clicking_ = false;
                    if (b) b->click();
                },
                Qt::QueuedConnection);
            return;
        }
}

}  // namespace tarvik::test

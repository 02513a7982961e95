// tarvik: the desktop program. `tarvik --simulate` runs it against the built-in
// simulated controller and DSP, with its own settings profile.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include "app/connection_dialogs.h"
#include "app/controller_select_window.h"
#include "app/hints.h"
#include "app/main_window.h"
#include "app/qt_messages.h"
#include "app/single_instance.h"
#include "common/runtime.h"
#include "core/error_log.h"
#include "core/link_context.h"
#include "sim/sim_bench.h"

using namespace tarvik;

#if defined(__SANITIZE_ADDRESS__)
// In a sanitizer build: the web window's engine (Chromium inside libQt6WebEngineCore)
// frees some of its objects with another size than it allocated them with.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

namespace {
// In a simulated run, a menu to pull the cable, slow the board down or make it answer
// short or wrong, so the program's reactions can be seen without a radio.
void addSimulatorMenu(TfrmMain& frame, SimBench& bench)
{
    QMenu* m = frame.menuBar()->addMenu("Simulator");
    m->setObjectName("Menu_Simulator");
    SimBoard& board = bench.board();
    const std::string serial = board.serial();
    QAction* plugged = m->addAction("Controller plugged in");
    plugged->setCheckable(true);
    plugged->setChecked(true);
    QObject::connect(plugged, &QAction::toggled, [&bench, serial](bool on) {
        if (on)
            bench.bus().plug(serial);
        else
            bench.bus().unplug(serial);
    });
    QAction* slow = m->addAction("Answer late");
    slow->setCheckable(true);
    QObject::connect(slow, &QAction::toggled, [&board](bool on) { board.latencyMs = on ? 400 : 8; });
    QAction* shortAns = m->addAction("Answer short");
    shortAns->setCheckable(true);
    QObject::connect(shortAns, &QAction::toggled, [&board](bool on) { board.shortBy = on ? 1 : 0; });
    QAction* wrong = m->addAction("Answer wrong");
    wrong->setCheckable(true);
    QObject::connect(wrong, &QAction::toggled, [&board](bool on) { board.corrupt = on; });
}
}  // namespace

int main(int argc, char** argv)
{
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "tarvik: there is no display to open the window on.\n"
                     "Run it under a virtual X server, for example:\n"
                     "  xvfb-run -a tarvik --simulate\n"
                     "or use tarvik-cli for the command-line tools.\n");
        return 2;
    }
#endif
    // The web window's engine shares OpenGL contexts, which must be said before the
    // application exists. Its sandbox cannot run for root: only then is it turned off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifndef Q_OS_WIN
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName("tarvik");
    QApplication::setOrganizationName("morvanta");
    QApplication::setApplicationVersion(ProgramVersion);
    installHints(app);

    QCommandLineParser cmd;
    cmd.setApplicationDescription("Tarvik: companion program for the Quelta controller");
    cmd.addHelpOption();
    cmd.addVersionOption();
    QCommandLineOption simulate("simulate", "Run against the built-in simulated controller and DSP.");
    QCommandLineOption simState("sim-state", "Keep the simulated board's state in FILE between runs.", "FILE");
    QCommandLineOption simBoards("sim-boards", "Number of simulated Quelta boards on the bus (1).", "N", "1");
    QCommandLineOption trace("trace", "Write a wire trace of every device operation to FILE.", "FILE");
    QCommandLineOption shot("screenshot", "Save a picture of the main window to FILE and quit.", "FILE");
    QCommandLineOption shotDelay("screenshot-delay", "Milliseconds to run before the picture (2000).", "MS", "2000");
    QCommandLineOption click("click", "Click the toolbar button or menu item NAME after start-up (repeatable), e.g. RzBitBtn_DSP or Menu_RTC.", "NAME");
    cmd.addOptions({simulate, simState, simBoards, trace, shot, shotDelay, click});
    cmd.process(app);

    RealClock clock;
    QtMessages messages;
    installRuntime(&clock, &messages);

    SingleInstance instance;
    if (!instance.acquired()) {
        messages.show(MsgIcon::Warning, "", "Another instance of TARVIK is already running",
                      BtnAbort);
        return 1;
    }

    LinkOptions lo;
    lo.simulate = cmd.isSet(simulate);
    lo.simState = cmd.value(simState).toStdString();
    lo.simBoards = std::max(1, cmd.value(simBoards).toInt());
    lo.trace = cmd.value(trace).toStdString();
    LinkContext link(lo, clock);
    if (!link.ok()) messages.show(MsgIcon::Warning, "", link.error(), BtnOk);
    link.usb().setChooser(chooseControllerDialog);

    // A simulated run keeps its own settings, so it never changes those of a real one.
    auto settings = SettingsStore::native(lo.simulate ? "Tarvik-simulated" : "Tarvik");
    PlatformPlaces places = PlatformPlaces::current();
    setErrorLogFile(places.errorLogFile);

    QTimer dspPoll;
    if (SimBench* bench = link.bench()) {
        // The simulated DSP hangs on a pseudo-terminal whose name changes every run.
        settings->writeString("RS232", "Comport", bench->dsp().portPath());
        QObject::connect(&dspPoll, &QTimer::timeout, [bench] { bench->dsp().poll(); });
        dspPoll.start(20);
        bench->startDspStreaming();
    }

    TfrmMain frame(link.usb(), *settings, places);
    if (SimBench* bench = link.bench()) addSimulatorMenu(frame, *bench);
    frame.show();
    TAboutBox about(&frame);
    Q_UNUSED(about);

    const QStringList clicks = cmd.values(click);
    if (!clicks.isEmpty()) {
        // After the first status polls, as a user would.
        QTimer::singleShot(1200, &frame, [&frame, clicks] {
            for (const QString& name : clicks) {
                if (auto* b = frame.findChild<QPushButton*>(name))
                    b->click();
                else if (auto* a = frame.findChild<QAction*>(name))
                    a->trigger();  // a modal window stays open until the picture is taken
            }
        });
    }
    if (cmd.isSet(shot)) {
        // For the documentation: run a while, picture the frame, end normally.
        const QString file = cmd.value(shot);
        QTimer::singleShot(cmd.value(shotDelay).toInt(), &frame, [&frame, file] {
            // A modal window opened by --click is the picture; it closes first.
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modal->grab().save(file);
                modal->reject();
            } else {
                frame.grab().save(file);
            }
            frame.close();
        });
    }
    const int rc = app.exec();
    link.saveSimState();
    installRuntime(nullptr, nullptr);
    return rc;
}

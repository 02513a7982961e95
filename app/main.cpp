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
#include <cstring>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include "app/connection_dialogs.h"
#include "app/controller_select_window.h"
#include "app/features.h"
#include "app/hints.h"
#include "app/main_window.h"
#include "app/qt_messages.h"
#include "app/single_instance.h"
#include "common/runtime.h"
#include "core/cli_verbs.h"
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
// short or wrong, so the program's reactions can be seen without a radio. The board
// belongs to the link's thread: each change is made there, between two exchanges.
void addSimulatorMenu(TfrmMain& frame, SimBench& bench)
{
    // Before Help, which stays the last menu.
    auto* m = new QMenu("Simulator", frame.menuBar());
    m->setObjectName("Menu_Simulator");
    if (auto* help = frame.findChild<QMenu*>("Menu_Help"))
        frame.menuBar()->insertMenu(help->menuAction(), m);
    else
        frame.menuBar()->addMenu(m);
    SimBoard& board = bench.board();
    UsbLink& link = frame.link();
    const std::string serial = board.serial();
    QAction* plugged = m->addAction("Controller plugged in");
    plugged->setObjectName("Sim_Plugged");
    plugged->setCheckable(true);
    plugged->setChecked(true);
    QObject::connect(plugged, &QAction::toggled, [&bench, &link, serial](bool on) {
        link.post([&bench, serial, on] {
            if (on)
                bench.bus().plug(serial);
            else
                bench.bus().unplug(serial);
        });
    });
    // Ticked as --sim-fault left them.
    QAction* slow = m->addAction("Answer late");
    slow->setObjectName("Sim_Late");
    slow->setCheckable(true);
    slow->setChecked(board.latencyMs >= SimFaults::LateMs);
    QObject::connect(slow, &QAction::toggled, [&board, &link](bool on) {
        link.post([&board, on] { board.latencyMs = on ? SimFaults::LateMs : 8; });
    });
    QAction* shortAns = m->addAction("Answer short");
    shortAns->setObjectName("Sim_Short");
    shortAns->setCheckable(true);
    shortAns->setChecked(board.shortBy > 0);
    QObject::connect(shortAns, &QAction::toggled, [&board, &link](bool on) {
        link.post([&board, on] { board.shortBy = on ? 1 : 0; });
    });
    QAction* wrong = m->addAction("Answer wrong");
    wrong->setObjectName("Sim_Wrong");
    wrong->setCheckable(true);
    wrong->setChecked(board.corrupt);
    QObject::connect(wrong, &QAction::toggled, [&board, &link](bool on) {
        link.post([&board, on] { board.corrupt = on; });
    });
}
struct Options {
    QCommandLineOption simulate{"simulate", "Run against the built-in simulated controller and DSP."};
    QCommandLineOption simState{"sim-state", "Keep the simulated board's state in FILE between runs.", "FILE"};
    QCommandLineOption simBoards{"sim-boards", "Number of simulated Quelta boards on the bus (1).", "N", "1"};
    QCommandLineOption trace{"trace", "Write a wire trace of every device operation to FILE.", "FILE"};
    QCommandLineOption shot{"screenshot", "Save a picture of the main window to FILE and quit.", "FILE"};
    QCommandLineOption shotDelay{"screenshot-delay", "Milliseconds to run before the picture (2000).", "MS", "2000"};
    QCommandLineOption click{"click",
                             "Click the button or menu item NAME after start-up (repeatable, "
                             "0.7 s apart), e.g. RzBitBtn_DSP, or Sim_Plugged to pull the "
                             "simulated cable.",
                             "NAME"};
    QCommandLineOption catServer{"cat-server",
                                 "Share the radio with other programs over the network (rigctld "
                                 "protocol), on port PORT when given as --cat-server=PORT."};
    QCommandLineOption simFault{"sim-fault", SimFaultHelp, "F"};
    QCommandLineOption device{"device", DeviceHelp, "PATH"};

    void addTo(QCommandLineParser& cmd)
    {
        cmd.setApplicationDescription("Tarvik: companion program for the Quelta controller");
        cmd.addHelpOption();
        cmd.addVersionOption();
        cmd.addOptions({simulate, simState, simBoards, trace, shot, shotDelay, click, catServer, simFault,
                        device});
    }
};

void nameApplication()
{
    QCoreApplication::setApplicationName("tarvik");
    QCoreApplication::setOrganizationName("morvanta");
    QCoreApplication::setApplicationVersion(ProgramVersion);
}

// --help and --version print and end; they need no display.
bool asksForTextOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version" || a == "-?")
            return true;
    }
    return false;
}
}  // namespace

int main(int argc, char** argv)
{
    if (asksForTextOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        nameApplication();
        Options o;
        QCommandLineParser cmd;
        o.addTo(cmd);
        cmd.process(app);  // prints the text and ends the program
        return 0;
    }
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
    nameApplication();
    // The installed menu entry: desktops match the window to it (and to its icon).
    QGuiApplication::setDesktopFileName("org.example.morvanta.tarvik");
    installHints(app);

    Options o;
    QCommandLineParser cmd;
    o.addTo(cmd);
    // "--cat-server=PORT": Qt's parser takes an option with a value or one without, not both.
    QStringList args = app.arguments();
    QString catPort;
    for (QString& a : args)
        if (a.startsWith("--cat-server=")) {
            catPort = a.mid(int(std::strlen("--cat-server=")));
            a = "--cat-server";
        }
    cmd.process(args);
    const QCommandLineOption &simulate = o.simulate, &simState = o.simState, &simBoards = o.simBoards,
                             &trace = o.trace, &shot = o.shot, &shotDelay = o.shotDelay, &click = o.click,
                             &catServer = o.catServer, &simFault = o.simFault;
    SimFaults faults;
    for (const QString& f : cmd.values(simFault)) {
        std::string error;
        if (!parseSimFault(f.toStdString(), faults, error)) {
            std::fprintf(stderr, "tarvik: %s\n", error.c_str());
            return 2;
        }
    }

    RealClock clock;
    QtMessages messages;
    installRuntime(&clock, &messages);

    SingleInstance instance;
    if (instance.anotherRunning()) {
        reportAnotherInstance(messages, platformCanShowWindows());
        return 1;
    }
    if (!instance.failure().empty()) std::fprintf(stderr, "tarvik: %s\n", instance.failure().c_str());

    LinkOptions lo;
    lo.simulate = cmd.isSet(simulate);
    lo.simState = cmd.value(simState).toStdString();
    lo.simBoards = std::max(1, cmd.value(simBoards).toInt());
    lo.trace = cmd.value(trace).toStdString();
    lo.simFaults = faults;
    for (const QString& d : cmd.values(o.device)) lo.devices.push_back(d.toStdString());
    if (lo.simulate && !lo.devices.empty()) {
        std::fprintf(stderr, "tarvik: --device names a real device; it does not go with --simulate\n");
        return 2;
    }
    lo.simStateWaitMs = 3000;  // a window should not keep the user waiting long
    LinkContext link(lo, clock);
    if (!link.ok()) {
        std::fprintf(stderr, "tarvik: %s\n", link.error().c_str());
        if (platformCanShowWindows()) messages.show(MsgIcon::Warning, "", link.error(), BtnOk);
    }

    // A simulated run keeps its own settings, so it never changes those of a real one.
    auto settings = SettingsStore::native(settingsProfile(lo.simulate));
    PlatformPlaces places = PlatformPlaces::current();
    setErrorLogFile(places.errorLogFile);

    // The simulated DSP hangs on a pseudo-terminal whose name changes every run.
    if (SimBench* bench = link.bench()) settings->writeString("RS232", "Comport", bench->dsp().portPath());

    // The frame, with the controller link on a thread of its own.
    TfrmMain frame(link.usb(), *settings, places, nullptr, 0, 0, UsbLink::Mode::Thread);
    // Several controllers attached: the status poll asks the user on the window's thread.
    link.usb().setChooser([&frame](const std::vector<std::string>& lines) {
        return frame.link().callOnUi([&lines] { return chooseControllerDialog(lines); }, 0);
    });
    if (SimBench* bench = link.bench()) {
        addSimulatorMenu(frame, *bench);
        // The simulated DSP's serial side is served on the link's thread with the rest of
        // the simulated hardware.
        frame.link().setIdleWork([bench] { bench->serviceDsp(); });
        frame.noteSimulatedRun();
    }
    frame.show();
    TAboutBox about(&frame);
    Q_UNUSED(about);
    if (cmd.isSet(catServer)) startCatServerOption(frame, catPort.toStdString());

    const QStringList clicks = cmd.values(click);
    for (int i = 0; i < clicks.size(); ++i) {
        // After the first status polls, as a user would, one at a time; a name is a
        // button or a menu item (a window's button once that window is open; a modal window
        // runs from here on).
        const QString name = clicks[i];
        QTimer::singleShot(1200 + 700 * i, &frame, [&frame, name] {
            if (auto* b = frame.findChild<QPushButton*>(name))
                b->click();
            else if (auto* a = frame.findChild<QAction*>(name))
                a->trigger();
            else
                std::fprintf(stderr, "tarvik: --click: nothing is named %s\n", qPrintable(name));
        });
    }
    if (cmd.isSet(shot)) {
        // For the documentation: run a while, picture the frame, end normally.
        const QString file = cmd.value(shot);
        QTimer::singleShot(cmd.value(shotDelay).toInt(), &frame, [&frame, file] {
            // The window in front: a modal one, else a dialog the clicks opened, else
            // the frame.
            QWidget* front = QApplication::activeModalWidget();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!front && w != &frame && w->isVisible() && qobject_cast<QDialog*>(w)) front = w;
            (front ? front : &frame)->grab().save(file);
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
            frame.close();
        });
    }
    int rc = app.exec();
    // Nothing is on the wire any more when the boards' state is written.
    frame.link().stop();
    std::string saveError;
    if (!link.saveSimState(&saveError)) {
        std::fprintf(stderr, "tarvik: %s\n", saveError.c_str());
        if (platformCanShowWindows()) messages.show(MsgIcon::Warning, "", saveError, BtnOk);
        if (rc == 0) rc = 1;
    }
    if (link.simStateRefused()) {
        // Said at the start; the exit code tells a script too.
        std::fprintf(stderr, "tarvik: the simulated board's state was not saved to %s\n",
                     lo.simState.c_str());
        if (rc == 0) rc = 1;
    }
    installRuntime(nullptr, nullptr);
    return rc;
}

// Pictures the report window with a calibration summary in it, for the documentation:
//   report_screenshot OUT.png
// The summary is built the way the program builds it, from the sample calibration
// files when the summary builder is part of the build.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "common/runtime.h"
#include "core/settings.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "reports/report_window.h"
#include "sim/sim_bus.h"
#include "tests/reports/summary_fixture.h"
#include "tests/support/fake_frame.h"
#ifdef TARVIK_HAVE_CALIB
#include "calib/cal_summary_report.h"
#endif

using namespace tarvik;

// Builds a frame over a simulated device bus, fills a report window through LoadCalibrationSummary
// or a builder writing the fixture's RTF, and saves a picture of the window to the path in the
// first argument. Settings and the temporary report live in a folder that is removed at the end.
// The local objects refer to earlier ones, so their order matters, and the window is destroyed
// before the frame it uses.
int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: report_screenshot OUT.png\n");
        return 2;
    }
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime runtime(clock, messages);
    SimBus bus(clock);
    DeviceLayer device(bus);
    TUsb usb(device);
    QTemporaryDir temp;
    auto store = SettingsStore::file(temp.filePath("settings.ini").toStdString());
    PlatformPlaces places;
    places.programDataFolder = temp.path().toStdString();
    test::FakeFrame frame(usb, *store, places);
    ReadCalFormCoords(*store, frame.RegIniData, 1920, 1080);
    ReadMainSettings(*store, frame.RegIniData, places);
    frame.Shared.setTempFolder(temp.path().toStdString());
    // Set after the settings are read, so that they do not replace it, and before the window is
    // made.
    frame.RegIniData.SummFormHeight = 760;

    TfrmRtf w(frame, calSummaryConfig(), nullptr);
#ifdef TARVIK_HAVE_CALIB
    frame.RegIniData.FwdCalFile = TARVIK_SOURCE_DIR "/data/Caldata/Demo_100W.fwd";
    frame.RegIniData.RefCalFile = TARVIK_SOURCE_DIR "/data/Caldata/Demo_100W.ref";
    LoadCalibrationSummary(w, frame);
#else
    w.LoadReport(temp.filePath("DATA_120000000.RTF").toStdString(),
                 [](const std::string& path, int unit, std::string&) {
                     QFile f(QString::fromStdString(path));
                     if (!f.open(QIODevice::WriteOnly)) return false;
                     f.write(QByteArray::fromStdString(test::summaryRtf(test::SummaryValues(), true, unit)));
                     return true;
                 });
#endif
    w.show();
    // The timer fires once the event loop runs, giving the window 300 ms to lay itself out and
    // paint before it is grabbed.
    QTimer::singleShot(300, &w, [&w, argv] {
        w.grab().save(QString::fromLocal8Bit(argv[1]));
        w.close();
        QApplication::quit();
    });
    return app.exec();
}

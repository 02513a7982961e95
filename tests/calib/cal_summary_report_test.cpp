// "Power calibration summary" end to end: the frame's menu item, the summary builder on
// the sample calibration files, the report window showing it.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "calib/cal_summary_report.h"
#include "reports/report_editor.h"
#include "reports/report_window.h"
#include "tests/support/controls.h"
#include "tests/support/fake_frame.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using test::click;
using test::control;

namespace {
const std::string Caldata = TARVIK_CALDATA_DIR "/";
}

class CalSummaryReport : public test::FrameFixture {};

TEST_F(CalSummaryReport, MenuItemBuildsTheSummaryAndShowsItModally)
{
    // Both paths go into the store before makeFrame, so the frame is built with them already in
    // its settings.
    store->writeString("Files", "fwdcalfile", Caldata + "Demo_100W.fwd");
    store->writeString("Files", "refcalfile", Caldata + "Demo_100W.ref");
    auto frame = makeFrame();
    ASSERT_TRUE(frame->isBuilt(control<QAction>(frame.get(), "Menu_CalSummary")));

    QString caption, text;
    QStringList tempFiles;
    // The menu click shows the window modally and returns only once it has closed. This shot is
    // queued first, so it runs inside the window's own event loop, copies what the checks need and
    // closes the window; without the close the click would not return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* report = qobject_cast<TfrmRtf*>(w);
            if (!report || !report->isVisible()) continue;
            caption = report->windowTitle();
            text = control<RtfEditor>(*report, "Editor")->toPlainText();
            // Listed while the report is still open. A data file deleted only on closing would
            // show up here.
            tempFiles = QDir(QString::fromStdString(frame->Shared.tempFolder())).entryList({"DATA_*"}, QDir::Files);
            report->close();
        }
    });
    control<QAction>(*frame, "Menu_CalSummary")->setEnabled(true);
    click(*frame, "Menu_CalSummary");
    EXPECT_EQ(caption, " Quelta SWR - Calibration summary: [ Untitled ]");
    EXPECT_TRUE(text.startsWith("Quelta SWR calibration summary")) << text.left(200).toStdString();
    // A new calibration starts with 30.0 W and 6 s, so 20.0 and 3.0 point to the sample file
    // having been read.
    EXPECT_TRUE(text.contains("Reflected mismatch watts  =  20.0"));
    EXPECT_TRUE(text.contains("Reflected mismatch seconds  =  3.0"));
    // The data file was read and deleted before the window showed.
    EXPECT_TRUE(tempFiles.isEmpty()) << tempFiles.join(",").toStdString();
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CalSummaryReport, MissingCalibrationFilesAreReportedAndPrintAsZeros)
{
    test::FakeFrame frame(usb, *store, places);
    ReadCalFormCoords(*store, frame.RegIniData, 1920, 1080);
    frame.Shared.setTempFolder(tempPath("Temp"));
    // Set after ReadCalFormCoords, so nothing that call puts into RegIniData can replace these
    // paths. Only the forward file is missing, hence exactly one message below.
    frame.RegIniData.FwdCalFile = tempPath("none.fwd");
    frame.RegIniData.RefCalFile = Caldata + "Demo_100W.ref";
    TfrmRtf w(frame, calSummaryConfig());
    LoadCalibrationSummary(w, frame);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText(), "Forward calibration file not found");
    EXPECT_TRUE(control<RtfEditor>(w, "Editor")->toPlainText().contains("Forward full scale watts  =  0.00"));
    // The temporary data file has to go on this path too, not only when both calibrations were
    // found.
    EXPECT_TRUE(QDir(QString::fromStdString(frame.Shared.tempFolder())).entryList({"DATA_*"}, QDir::Files).isEmpty());
}

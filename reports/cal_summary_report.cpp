#include "reports/cal_summary_report.h"

#include <QDir>
#include <QTime>

#include "calib/cal_summary.h"
#include "core/frame.h"
#include "reports/report_window.h"

namespace tarvik {

void LoadCalibrationSummary(TfrmRtf& window, Frame& frame)
{
    // The data file is named anew for every summary, in the temporary folder (made
    // when missing; before the frame named its folder, the one it will name).
    std::string folder = frame.tempFolder();
    if (folder.empty()) folder = joinPath(frame.places().programDataFolder, "Temp");
    QDir().mkpath(QString::fromStdString(folder));
    const std::string dataFile = calSummaryFileName(folder, QTime::currentTime().msecsSinceStartOfDay());
    const RegIniData_type& r = frame.regIniData();
    window.LoadReport(dataFile, [&r](const std::string& path, int columnUnit, std::string& error) {
        CalSummaryLayout layout;
        layout.FontName = "Ariel";
        layout.FontSize = 9;
        layout.ColumnUnit = columnUnit;
        return BuildCalSummary(r.FwdCalFile, r.RefCalFile, r.PrintInColor, path, error, layout);
    });
}

void openCalSummary(Frame& frame)
{
    TfrmRtf window(frame, calSummaryConfig(), frame.frameWidget());
    LoadCalibrationSummary(window, frame);
    window.exec();
}

}  // namespace tarvik

#include "calib/cal_summary_report.h"

#include <QTimer>

#include "calib/cal_reader.h"
#include "calib/cal_summary.h"
#include "core/frame.h"
#include "core/model.h"
#include "reports/report_window.h"

namespace tarvik {

void LoadCalibrationSummary(TfrmRtf& window, Frame& frame)
{
    // The hidden calibration reader, with the window: no live polling, the data file
    // named anew in the temporary folder, the two calibration files read (with their
    // warnings when one is missing).
    TfrmCalibrationReader* reader = window.findChild<TfrmCalibrationReader*>();
    if (!reader) {
        reader = new TfrmCalibrationReader(frame, &window);
        reader->Timer_ADC->stop();
    }
    reader->SetUpReader();
    reader->LoadCalibrationFiles();
    const bool colour = frame.model().regIniData().PrintInColor;
    window.LoadReport(reader->SummaryFile, [reader, colour](const std::string& path, int columnUnit,
                                                            std::string& error) {
        CalSummaryLayout layout;
        layout.FontName = "Ariel";
        layout.FontSize = 9;
        layout.ColumnUnit = columnUnit;
        return WriteCalSummary(reader->ForwardRecord, reader->ReflectedRecord, colour, path, error, layout);
    });
}

void openCalSummary(Frame& frame)
{
    TfrmRtf window(frame, calSummaryConfig(), frame.frameWidget());
    LoadCalibrationSummary(window, frame);
    window.exec();
}

}  // namespace tarvik

#pragma once
// The calibration summary in the report window (reports/): the building sequence the
// window runs for it, and the main window's "Power calibration summary". Built only
// with reports/.
namespace tarvik {

class Frame;
class TfrmRtf;

// Builds the summary of the calibration files named in the settings into a fresh data
// file in the temporary folder and loads it into the window (the file is deleted).
void LoadCalibrationSummary(TfrmRtf& window, Frame& frame);
// Creates the report window, loads the summary and shows it modally.
void openCalSummary(Frame& frame);

}  // namespace tarvik

#pragma once
// Hooks the power calibration into the frame: "Forward power calibration" and
// "Reflected power calibration" open the modal calibration window of their channel;
// "Power calibration summary" shows the summary in the report window (when reports/ is
// part of the build; until then the item stays disabled).
#include <string>

#include "calib/cal_record.h"

namespace tarvik {

class Frame;

void installCalib(Frame& frame);
// Creates the window for a channel, sets it up, shows it modally and frees it.
void runCalibrationWindow(Frame& frame, CalChannel channel);

// A simulated run starts with our sample calibrations when the files named in the
// settings do not exist: they are copied to the program's "Caldata" folder and the
// settings name them. Returns the folder, or "" when there was nothing to copy.
std::string prepareDemoCalibrations(Frame& frame);

}  // namespace tarvik

#pragma once
// The report layer's place among the frame's features. It has no menu item of its own:
// "Power calibration summary" is calib's, "Print selected project" is projects'.
namespace tarvik {

class Frame;

void installReports(Frame& frame);

}  // namespace tarvik

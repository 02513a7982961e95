#pragma once
// Hooks the report windows into the frame: "Power calibration summary" builds the
// summary and shows it in the report window (once the summary builder is part of the
// build; until then the item stays disabled).
namespace tarvik {

class Frame;

void installReports(Frame& frame);

}  // namespace tarvik

#include "reports/reports_feature.h"

namespace tarvik {

// The report layer has no menu item of its own: the subsystems whose documents show in
// the report window (the calibration summary, the project printout) hook their items in.
void installReports(Frame&) {}

}  // namespace tarvik

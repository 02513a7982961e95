#pragma once
// The windows of the subsystems hook into the frame here: each built subsystem
// connects its menu items and toolbar buttons, registers its slot exchanges and marks
// its items built (items of windows not built yet stay disabled).
#include <string>

namespace tarvik {

class TfrmMain;
void installFeatures(TfrmMain& frame);
// `--cat-server[=PORT]`: the CAT server for this run; false when it cannot start (said
// in a message box) or this build has no CAT server.
bool startCatServerOption(TfrmMain& frame, const std::string& port);

}  // namespace tarvik

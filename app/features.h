#pragma once
// The windows of the subsystems hook into the frame here: each built subsystem
// connects its menu items and toolbar buttons, registers its slot exchanges and marks
// its items built (items of windows not built yet stay disabled).
namespace tarvik {

class TfrmMain;
void installFeatures(TfrmMain& frame);

}  // namespace tarvik

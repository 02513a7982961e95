#pragma once
// Hooks the debug monitor into the frame: the toolbar's "Debug" button opens the one
// TfrmDebug (maximised), whose slot 37 exchange is registered while it is open.
namespace tarvik {

class Frame;
class TfrmDebug;

void installDebug(Frame& frame);
// Creates and sets up the monitor when there is none, else brings it forward.
TfrmDebug* openDebugMonitor(Frame& frame);
// The open monitor of this frame, or null.
TfrmDebug* debugMonitor(Frame& frame);

}  // namespace tarvik

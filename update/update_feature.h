#pragma once
// Hooks the update window and the web window into the frame: "&Internet updates" runs
// the update window with the USB timers stopped, and the frame's ShowWebPage opens
// the one web window.
#include <string>

namespace tarvik {

class Frame;
class TfrmWeb;

void installUpdate(Frame& frame);

// Runs the update window modally, the USB status and queue timers stopped meanwhile.
// True when the setup program was started and the program is to end.
bool runUpdateWindow(Frame& frame);

// Creates the web window when there is none (in the stored place, kept on screen),
// shows it and goes to the address.
TfrmWeb* showWebPage(Frame& frame, const std::string& address);
// The open web window of this frame, or null.
TfrmWeb* webWindow(Frame& frame);

}  // namespace tarvik

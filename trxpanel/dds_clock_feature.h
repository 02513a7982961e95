#pragma once
// Hooks the DDS clock window into the frame: "&DDS clock, Offsets" opens it (one at a
// time; the menu brings an open one to the front).
namespace tarvik {

class Frame;
class TfrmDDSclock;

void installDdsClock(Frame& frame);
TfrmDDSclock* openDdsClock(Frame& frame);
// The open window of this frame, or null.
TfrmDDSclock* ddsClockWindow(Frame& frame);

}  // namespace tarvik

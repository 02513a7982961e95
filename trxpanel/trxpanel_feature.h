#pragma once
// Hooks the transceiver panel into the frame: the "DDS" toolbar button opens the one
// TfrmDDS, whose slot exchanges are registered while it is open.
namespace tarvik {

class DdsShared;
class Frame;
class TfrmDDS;

void installTrxPanel(Frame& frame);
// Creates the panel when there is none and brings it to the front.
TfrmDDS* openDdsPanel(Frame& frame);
// The open panel of this frame, or null.
TfrmDDS* ddsPanel(Frame& frame);
// The transceiver state this frame's panel and CAT server share (made on first use).
DdsShared& ddsShared(Frame& frame);

}  // namespace tarvik

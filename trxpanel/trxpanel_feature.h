#pragma once
// Hooks the transceiver panel into the frame: the "DDS" toolbar button opens the one
// TfrmDDS. The transceiver's status it shares with the CAT server is the model's
// (frame.model().ddsShared()).
namespace tarvik {

class Frame;
class TfrmDDS;

void installTrxPanel(Frame& frame);
// Creates the panel when there is none and brings it to the front.
TfrmDDS* openDdsPanel(Frame& frame);
// The open panel of this frame, or null.
TfrmDDS* ddsPanel(Frame& frame);

}  // namespace tarvik

#pragma once
// Hooks the DSP control panel and the AD603 curve window into the frame.
namespace tarvik {

class Frame;
class TfrmDSP;

void installDspPanel(Frame& frame);
// The open panel, or null (at most one exists).
TfrmDSP* dspPanel(Frame& frame);
// The toolbar button's handler: Vale folder test, parameter files, then the panel.
void RzBitBtn_DSPClick(Frame& frame);
void AD603calibrationtoQuelta1Click(Frame& frame);

}  // namespace tarvik

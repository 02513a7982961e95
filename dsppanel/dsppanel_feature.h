#pragma once
// Hooks the DSP control panel and the AD603 curve window into the frame.
namespace tarvik {

class TfrmMain;
class TfrmDSP;

void installDspPanel(TfrmMain& frame);
// The open panel, or null (at most one exists).
TfrmDSP* dspPanel(TfrmMain& frame);
// The toolbar button's handler: Vale folder test, parameter files, then the panel.
void RzBitBtn_DSPClick(TfrmMain& frame);
void AD603calibrationtoQuelta1Click(TfrmMain& frame);

}  // namespace tarvik

#pragma once
// Hooks the controller-configuration windows of the EEMEM image into the frame:
// "Load/Save &EEMEM" (the transfer window, one at a time, when the Vale folder exists)
// and "&I2C bus devices" (modal).
namespace tarvik {

class Frame;
class TfrmEEMEM;

void installConfig(Frame& frame);
// Opens the EEMEM window, or brings the open one to the front; null when the Vale
// folder is missing (its warning has been shown).
TfrmEEMEM* openEememWindow(Frame& frame);
TfrmEEMEM* eememWindow(Frame& frame);
// "&I2C bus devices": the modal window, shown until it closes.
void Menu_I2CClick(Frame& frame);

}  // namespace tarvik

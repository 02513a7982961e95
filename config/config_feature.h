#pragma once
// Hooks the controller-configuration windows of the EEMEM image into the frame:
// "Load/Save &EEMEM" (the transfer window, one at a time, when the Vale folder exists)
// and "&I2C bus devices" (modal).
#include <functional>

class QObject;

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
// Another window's "Send to controller" (load, "Load to EEMEM") or "Read from
// controller" ("Save from EEMEM"): the EEMEM window is opened (or brought to the front)
// and runs the transfer as its own button would, with its hourglass and result box;
// done hears whether it succeeded, while context lives (at once when the window refused
// the Load: a file that cannot be read, defaults declined). False when nothing was asked
// (no Vale folder: its warning has been shown).
bool requestEememTransfer(Frame& frame, bool load, QObject* context, std::function<void(bool ok)> done);

}  // namespace tarvik

#pragma once
// Hooks the DSP loaders, their dialogs and the Vale folder and parameter file windows
// into the frame.
#include <string>

namespace tarvik {

class Frame;
struct PlatformPlaces;
class SettingsStore;
class TfrmLoading;

void installDspLoad(Frame& frame);

// The four USB loaders (slots 43, 44, 50, 51): the confirmation dialog, then, when
// confirmed, the loader window (not modal), which asks the link for the slot. The
// window, or null when the user cancelled.
TfrmLoading* startUsbLoader(Frame& frame, int slot);
// "DSP direct loader (comport)".
void Menu_DSP_directClick(Frame& frame);

// A per-user copy of the repository's sample Vale folder for simulated runs (made
// once, never written inside the repository). Returns the folder, or "" when the
// sample is not found.
std::string prepareDemoValeFolder(const PlatformPlaces& places);

}  // namespace tarvik

#pragma once
// Hooks the DSP loaders, their dialogs and the Vale folder and parameter file windows
// into the frame.
#include <string>

namespace tarvik {

class Frame;
struct PlatformPlaces;
class SettingsStore;

void installDspLoad(Frame& frame);

// The slot exchanges of the four USB loaders (slots 43, 44, 50, 51): the dialog,
// then, when confirmed, the loader window.
void runLoaderSlot(Frame& frame, int slot);
// "DSP direct loader (comport)".
void Menu_DSP_directClick(Frame& frame);

// A per-user copy of the repository's sample Vale folder for simulated runs (made
// once, never written inside the repository). Returns the folder, or "" when the
// sample is not found.
std::string prepareDemoValeFolder(const PlatformPlaces& places);

}  // namespace tarvik

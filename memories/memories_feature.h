#pragma once
// Hooks the memories window into the frame: "Memories and band stacks" in the Setup
// menu opens the one MemoriesWindow (brought to the front when it is open), when the Vale
// folder exists.
namespace tarvik {

class Frame;
class MemoriesHost;
class MemoriesWindow;

// host: what the window reaches of the transceiver and the EEMEM transfers; it must
// outlive the frame's windows (null: those buttons stay disabled).
void installMemories(Frame& frame, MemoriesHost* host);
MemoriesWindow* openMemoriesWindow(Frame& frame);
MemoriesWindow* memoriesWindow(Frame& frame);

}  // namespace tarvik

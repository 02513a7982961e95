#pragma once
// What the memories window reaches of the rest of the program, made from the
// subsystems this build has: "Tune" and "Store current" through the DDS panel, "Send to
// controller" and "Read from controller" through the EEMEM window's transfers.
namespace tarvik {

class Frame;
class MemoriesHost;

// Made once, as the features install; kept with the frame (a child of its widget), it
// lives as long as the frame's windows.
MemoriesHost* makeFrameMemoriesHost(Frame& frame);

}  // namespace tarvik

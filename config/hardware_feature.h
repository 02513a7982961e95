#pragma once
// The controller hardware windows: hardware settings, real-time clock, the display
// adapter's address and signature row, display flash programming and the port
// diagnostic. Each is a modal dialog opened from its menu item.
namespace tarvik {

class Frame;

void installHardware(Frame& frame);

}  // namespace tarvik

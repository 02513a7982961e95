#pragma once
// Hooks the CAT server into the frame: the "CAT server" item of the Setup menu with its
// dialog, the server started at start-up when its settings say so (or when the command
// line asks), and the frame's request slots and DDS panel state behind it.
#include <string>

namespace tarvik {

class CatServer;
class Frame;

void installCat(Frame& frame);
// `tarvik --cat-server[=PORT]`: runs the server for this run, on PORT or the settings'
// port, whatever the settings say about starting it. A port that is not a number, or
// one the server cannot listen on, is reported in a message box.
bool startCatServer(Frame& frame, const std::string& port);
// The frame's server (made by installCat), or null.
CatServer* catServer(Frame& frame);

}  // namespace tarvik

/*
 * Ties the memories window to the frame: the menu item leads to openMemoriesWindow(), which
 * creates the window or brings the existing one forward. The host and the window pointer live in
 * the frame's model, and installMemories() has to store the host before a window is made, because
 * the window takes it at construction.
 */
#include "memories/memories_feature.h"

#include <QPointer>

#include "core/frame.h"
#include "core/model.h"
#include "memories/memories_window.h"

namespace tarvik {

namespace {
struct Installed {
    MemoriesHost* host = nullptr;
    // Turns null by itself when Qt deletes the closed window, so the next opening builds a new one
    // that reads the file again.
    QPointer<MemoriesWindow> window;
};
// Kept in the frame's model.
Installed& installed(Frame& frame) { return frame.model().kept<Installed>(); }
}  // namespace

MemoriesWindow* memoriesWindow(Frame& frame) { return installed(frame).window.data(); }

MemoriesWindow* openMemoriesWindow(Frame& frame)
{
    if (!frame.checkValeFolder()) return nullptr;
    Installed& in = installed(frame);
    if (!in.window) {
        in.window = new MemoriesWindow(frame, in.host, frame.frameWidget());
        in.window->setAttribute(Qt::WA_DeleteOnClose);
    }
    in.window->show();
    in.window->raise();
    in.window->activateWindow();
    return in.window.data();
}

void installMemories(Frame& frame, MemoriesHost* host)
{
    installed(frame).host = host;
    // Beside the EEMEM image's other window.
    frame.addMenuItems({{.item = "memoriesAction",
                         .triggered = [&frame] { openMemoriesWindow(frame); },
                         .menu = "Menu_Setup",
                         .text = "&Memories and band stacks",
                         .before = "Menu_hardware"}});
}

}  // namespace tarvik

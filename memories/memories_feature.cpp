#include "memories/memories_feature.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "core/frame.h"
#include "core/model.h"
#include "memories/memories_window.h"

namespace tarvik {

namespace {
struct Installed {
    MemoriesHost* host = nullptr;
    QPointer<MemoriesWindow> window;
};
// Kept in the frame's model.
Installed& installed(Frame& frame) { return frame.model().kept<Installed>(); }
}  // namespace

MemoriesWindow* memoriesWindow(Frame& frame) { return installed(frame).window.data(); }

MemoriesWindow* openMemoriesWindow(Frame& frame)
{
    if (!frame.ValeFolderTest()) return nullptr;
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
    QMenu* setup = frame.items().Menu_Setup;
    // Beside the EEMEM image's other window.
    auto* item = new QAction("&Memories and band stacks", setup);
    item->setObjectName("Menu_Memories");
    setup->insertAction(frame.items().Menu_hardware, item);
    QObject::connect(item, &QAction::triggered, frame.frameWidget(), [&frame] { openMemoriesWindow(frame); });
    frame.markBuilt(item);
}

}  // namespace tarvik

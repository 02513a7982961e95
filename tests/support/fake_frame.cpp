/*
 * Sets up a frame around the test's own link and settings, with a real main window and MDI area,
 * and runs queued exchanges by ticking the link directly.
 */
#include "tests/support/fake_frame.h"

#include <QMdiArea>

#include "common/runtime.h"
#include "core/params.h"
#include "link/usb_session.h"
#include "link/vale_com_port.h"

namespace tarvik::test {

FakeFrame::FakeFrame(TUsb& usb, SettingsStore& settings, const PlatformPlaces& places)
    : RegIniData(Shared.regIniData()), KvxIniData(Shared.kvxIniData()),
      DebugFormData(Shared.debugFormData()), EememIniData(Shared.eememImage()), Params(Shared.paramsRef()), usb_(usb),
      Link(usb, Queue, UsbLink::Mode::Inline), settings_(settings), places_(places),
      window_(std::make_unique<QMainWindow>())
{
    Shared.setControllerPresent(true);
    Shared.setParams(std::make_shared<TParams>(settings, places));
    // The window owns the area as its parent, so mdi_ must not be used after window_ is reset.
    mdi_ = new QMdiArea(window_.get());
    window_->setCentralWidget(mdi_);
    com_ = new ValeComPort(window_.get());
    Queue.clearAll();
}

FakeFrame::~FakeFrame()
{
    // Child windows go first, while the exchanges they registered can still be cleared.
    mdi_->closeAllSubWindows();
    window_.reset();
}

void FakeFrame::serve(int maxTicks)
{
    // Pending slots are checked before each tick, so an empty queue costs none. If a slot stays
    // pending, serve returns after maxTicks without reporting it.
    for (int i = 0; i < maxTicks; ++i) {
        bool any = false;
        for (int s = 0; s < UsbQueue::SlotCount && !any; ++s) any = Queue.isPending(s);
        if (!any) return;
        Link.tick();
    }
}

}  // namespace tarvik::test

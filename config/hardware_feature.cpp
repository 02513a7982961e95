#include "config/hardware_feature.h"

#include <QAction>

#include "config/flash_window.h"
#include "config/hardware_window.h"
#include "config/port_window.h"
#include "config/rtc_window.h"
#include "config/yant_window.h"
#include "core/frame.h"

namespace tarvik {

namespace {
// A modal window: created, shown until it closes, freed.
template <class Window>
void openModal(QAction* item, Frame& frame)
{
    QObject::connect(item, &QAction::triggered, frame.frameWidget(), [&frame] {
        Window w(frame, frame.frameWidget());
        w.exec();
    });
    frame.markBuilt(item);
}
}  // namespace

void installHardware(Frame& frame)
{
    const FrameItems& i = frame.items();
    openModal<TfrmHardware>(i.Menu_hardware, frame);
    openModal<TfrmRTC>(i.Menu_RTC, frame);
    openModal<TfrmYant_I2Caddress>(i.Menu_YantI2Caddress, frame);
    openModal<TfrmUsrow>(i.Menu_Usrow, frame);
    openModal<TfrmTFTflash>(i.Menu_TftFlash, frame);
    openModal<TfrmPortDiagnostic>(i.Menu_PortDiagnostic, frame);
}

}  // namespace tarvik

/*
 * Adds six menu items to the frame, each with a hook that builds its modal window, runs it until
 * it closes and destroys it, so window state does not outlast one opening.
 */
#include "config/hardware_feature.h"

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
MenuHook openModal(const char* item, Frame& frame)
{
    // The hook holds a reference, so the frame must outlive its menu items.
    return {item, [&frame] {
                Window w(frame, frame.frameWidget());
                w.exec();
            }};
}
}  // namespace

void installHardware(Frame& frame)
{
    frame.addMenuItems({
        openModal<TfrmHardware>("Menu_hardware", frame),
        openModal<TfrmRTC>("Menu_RTC", frame),
        openModal<TfrmYant_I2Caddress>("Menu_YantI2Caddress", frame),
        openModal<TfrmUsrow>("Menu_Usrow", frame),
        openModal<TfrmTFTflash>("Menu_TftFlash", frame),
        openModal<TfrmPortDiagnostic>("Menu_PortDiagnostic", frame),
    });
}

}  // namespace tarvik

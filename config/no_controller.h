#pragma once
// A controller window left open when the cable is pulled: its failure says why.
#include "core/frame.h"
#include "core/model.h"
#include "link/device_backend.h"
#include "link/device_layer.h"
#include "link/usb_session.h"

namespace tarvik {

// The text a failure gets on its next line when the controller is not there.
inline constexpr const char* NoControllerLine = "\r\nNo controller: Quelta is not connected.";

// After an exchange failed: the last poll found no controller, or the device the
// session holds no longer answers the driver.
inline bool controllerGone(Frame& frame)
{
    TUsb& usb = frame.usb();
    return !frame.model().controllerPresent() || !usb.Connected || usb.device().QueueStatus() != FT_OK;
}

}  // namespace tarvik

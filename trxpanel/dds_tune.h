#pragma once
// A memory's frequency and mode onto the active VFO with the DDS panel's own commands,
// for tarvik-cli (the panel runs the same two from its slots 18 and 19): the status
// says which VFO is active, "$$$DDS_F" writes the frequency, "$$$DDS_B" 'M' sets the
// mode and the status read after it says what the controller took.
#include <cstdint>
#include <string>

#include "core/dds_status.h"

namespace tarvik {

class TUsb;

struct DdsTuneOutcome {
    bool ok = false;
    std::string text;  // "VFO A  7.074.000  USB", or what went wrong
    DdsStatus after;
};

DdsTuneOutcome tuneActiveVfo(TUsb& usb, int32_t hz, uint8_t mode);

}  // namespace tarvik

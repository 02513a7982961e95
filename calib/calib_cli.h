#pragma once
// tarvik-cli verbs of the power calibration, on the window's own code:
//   cal normalise FILE --out FILE2   the record with its normalised curve and tables
//   cal packet FILE --out FILE2      the 72-byte "$$$SWR_C" packet (channel from .fwd/.ref)
//   cal send FILE                    the packet to the controller, with both checksums
//   cal adc                          the live forward and reflected ADC readings
//   cal summary --fwd F --ref R [--mono] --out FILE.rtf   the summary document
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

const std::vector<CliVerbEntry>& calibCliVerbs();
int verbCal(CliContext& c);

}  // namespace tarvik

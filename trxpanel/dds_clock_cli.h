#pragma once
// tarvik-cli verbs of the DDS clock window: `ddsclock show`, `ddsclock send-clock HZ`,
// `ddsclock send-offsets LSB USB` and `ddsclock send-cw HZ on|off`, on the window's
// own exchanges.
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

const std::vector<CliVerbEntry>& ddsClockCliVerbs();
int verbDdsClock(CliContext& c);

}  // namespace tarvik

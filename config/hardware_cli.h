#pragma once
// tarvik-cli verbs of the controller hardware windows, on the windows' own exchanges:
//   hw show | hw set FIELD VALUE
//   rtc show | set 'YYYY-MM-DD hh:mm:ss' | set-utc | fout N | atr PF | aging PPM | offset HOURS
//   yant address [N] | yant sigrow [INDEX VALUE]
//   flash FILE
//   ports read | ports write HEX x 11
// Each prints what the window would show.
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

const std::vector<CliVerbEntry>& hardwareCliVerbs();

}  // namespace tarvik

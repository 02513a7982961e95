#pragma once
// tarvik-cli verbs of the DSP panel: "dsp status", "dsp telemetry", "dsp set INDEX VALUE".
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

const std::vector<CliVerbEntry>& dsppanelCliVerbs();
int verbDsp(CliContext& c);

}  // namespace tarvik

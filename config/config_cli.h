#pragma once
// tarvik-cli verbs of the EEMEM image: `eemem blocks`, `eemem save`, `eemem load`, and
// the I2C window's live DACs: `i2c dac mixer|squarer VALUE`, `i2c dac read`. They run
// the windows' own code.
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

const std::vector<CliVerbEntry>& configCliVerbs();
int verbEemem(CliContext& c);
int verbI2c(CliContext& c);

}  // namespace tarvik

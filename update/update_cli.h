#pragma once
// tarvik-cli verbs of the update: "update check|get|password" on the same code as the
// update window, and "release keygen|pubkey|sign|verify" for making a release.
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

std::vector<CliVerbEntry> updateCliVerbs();

}  // namespace tarvik

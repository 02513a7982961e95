#pragma once
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

// `serve --cat [PORT]`: the CAT server without a window, until SIGINT or SIGTERM.
const std::vector<CliVerbEntry>& catCliVerbs();

}  // namespace tarvik

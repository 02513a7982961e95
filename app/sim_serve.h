#pragma once
// tarvik-cli sim-serve: one simulated controller on a pseudo-terminal, for a second
// program (tarvik --device PATH, tarvik-cli --device PATH) to open as it opens a real
// one. It runs until interrupted and keeps the board's state with --sim-state.
#include <string>
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

struct LinkOptions;

// sim-serve takes --sim-state and --sim-fault after the verb as well: moves them from
// args into options (which then simulate). False with err on a bad value.
bool takeSimServeOptions(std::vector<std::string>& args, LinkOptions& options, std::string& err);
int verbSimServe(CliContext& c);
extern const char* const SimServeHelp;

}  // namespace tarvik

#pragma once
// tarvik-cli verbs of the debug monitor: `debug vars`, `debug ports` (the rows as the
// grids draw them) and `debug parse FILE` (a saved reply).
#include <string>
#include <vector>

#include "core/cli_verbs.h"
#include "debug/debug_reply.h"

namespace tarvik {

const std::vector<CliVerbEntry>& debugCliVerbs();

int verbDebug(CliContext& c);

// One line per row: the Id (when withId), the name and the value as drawn.
std::string debugRowsText(const std::vector<TVarDataObj>& rows, bool withId);
// What the command line says about a reply that did not end well ("" when it did).
std::string debugOutcomeText(const DebugReply& reply);

}  // namespace tarvik

#pragma once
// tarvik-cli verbs of the project database, on the same code as the browser:
// "projects list [--group COLUMN]" prints the grid's lines as shown, "projects printout
// ID --out FILE.rtf" writes one project's printout; "projects configure", "projects
// password" and "projects access-code" keep the connection and the dialog's code in the
// settings (the secrets read from standard input, never from the command line).
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

std::vector<CliVerbEntry> projectsCliVerbs();

}  // namespace tarvik

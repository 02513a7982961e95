#pragma once
// tarvik-cli: the program's exchanges from the command line, on the same link code
// as the windows.
#include <string>
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

// Runs one command line; output and errors go to out and err.
int runCli(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace tarvik

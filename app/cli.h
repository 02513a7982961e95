#pragma once
// tarvik-cli: the program's exchanges from the command line, on the same link code.
#include <string>
#include <vector>

namespace tarvik {

// Runs one command line; output and errors go to the given streams' text.
int runCli(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace tarvik

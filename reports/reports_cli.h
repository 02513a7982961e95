#pragma once
// tarvik-cli verbs of the reports: "rtf-text FILE" prints the text of an RTF document
// as the report window's reader sees it.
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

std::vector<CliVerbEntry> reportsCliVerbs();

}  // namespace tarvik

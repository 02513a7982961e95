#pragma once
// tarvik-cli verbs of the transceiver panel: `dds status`, `dds freq A|B HZ`,
// `dds cmd LETTER VFO [VALUE]` and `mox`, on the panel's own exchanges.
#include <string>

#include <vector>

#include "core/cli_verbs.h"
#include "core/dds_status.h"

namespace tarvik {

const std::vector<CliVerbEntry>& trxpanelCliVerbs();

int verbDds(CliContext& c);
int verbMox(CliContext& c);

// Both VFOs and the switches as the panel shows them, one line each.
std::string ddsStatusText(const DdsStatus& s);

}  // namespace tarvik

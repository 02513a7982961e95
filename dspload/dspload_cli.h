#pragma once
// tarvik-cli verbs of the DSP loaders: `params-image`, `load-image`, `load`, `upload`
// and `direct`, on the same code as the loader window.
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

// The verbs this subsystem adds to tarvik-cli.
const std::vector<CliVerbEntry>& dsploadCliVerbs();


int verbParamsImage(CliContext& c);
int verbLoadImage(CliContext& c);
int verbLoad(CliContext& c);
int verbUpload(CliContext& c);
int verbDirect(CliContext& c);

}  // namespace tarvik

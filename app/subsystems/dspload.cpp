// The DSP loaders, the Vale folder and parameter file windows, and their verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "dspload/dspload_cli.h"
#include "dspload/dspload_feature.h"

namespace tarvik {

void install_dspload(TfrmMain& frame)
{
    installDspLoad(frame);
}

void addCliVerbs_dspload(std::vector<CliVerbEntry>& verbs)
{
    appendVerbs(verbs, dsploadCliVerbs());
}

}  // namespace tarvik

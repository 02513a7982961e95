// The DSP panel and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "dsppanel/dsppanel_cli.h"
#include "dsppanel/dsppanel_feature.h"

namespace tarvik {

void install_dsppanel(TfrmMain& frame)
{
    installDspPanel(frame);
}

void addCliVerbs_dsppanel(std::vector<CliVerbEntry>& verbs)
{
    appendVerbs(verbs, dsppanelCliVerbs());
}

}  // namespace tarvik

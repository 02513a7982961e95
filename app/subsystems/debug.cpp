// The debug monitor and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "debug/debug_cli.h"
#include "debug/debug_feature.h"

namespace tarvik {

void install_debug(TfrmMain& frame)
{
    installDebug(frame);
}

void addCliVerbs_debug(std::vector<CliVerbEntry>& verbs)
{
    appendVerbs(verbs, debugCliVerbs());
}

}  // namespace tarvik

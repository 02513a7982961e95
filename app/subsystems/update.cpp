// The program update, the web window, and their verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "update/update_cli.h"
#include "update/update_feature.h"

namespace tarvik {

void install_update(TfrmMain& frame)
{
    installUpdate(frame);
}

void addCliVerbs_update(std::vector<CliVerbEntry>& verbs)
{
    appendVerbs(verbs, updateCliVerbs());
}

}  // namespace tarvik

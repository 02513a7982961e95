// The CAT server, its dialog and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "cat/cat_cli.h"
#include "cat/cat_feature.h"

namespace tarvik {

void install_cat(TfrmMain& frame)
{
    installCat(frame);
}

void addCliVerbs_cat(std::vector<CliVerbEntry>& verbs)
{
    appendVerbs(verbs, catCliVerbs());
}

}  // namespace tarvik

// The project browser and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "projects/projects_cli.h"
#include "projects/projects_feature.h"

namespace tarvik {

void install_projects(TfrmMain& frame)
{
    installProjects(frame);
}

void addCliVerbs_projects(std::vector<CliVerbEntry>& verbs)
{
    appendVerbs(verbs, projectsCliVerbs());
}

}  // namespace tarvik

// The project browser and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "projects/projects_cli.h"
#include "projects/projects_feature.h"

TARVIK_PLAIN_ADAPTER(projects, installProjects, projectsCliVerbs())

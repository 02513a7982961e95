// The program update, the web window, and their verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "update/update_cli.h"
#include "update/update_feature.h"

TARVIK_PLAIN_ADAPTER(update, installUpdate, updateCliVerbs())

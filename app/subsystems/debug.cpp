// The debug monitor and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "debug/debug_cli.h"
#include "debug/debug_feature.h"

TARVIK_PLAIN_ADAPTER(debug, installDebug, debugCliVerbs())

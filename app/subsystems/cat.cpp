// The CAT server, its dialog and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "cat/cat_cli.h"
#include "cat/cat_feature.h"

TARVIK_PLAIN_ADAPTER(cat, installCat, catCliVerbs())

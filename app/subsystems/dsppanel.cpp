// The DSP panel and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "dsppanel/dsppanel_cli.h"
#include "dsppanel/dsppanel_feature.h"

TARVIK_PLAIN_ADAPTER(dsppanel, installDspPanel, dsppanelCliVerbs())

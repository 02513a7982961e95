// The DSP loaders, the Vale folder and parameter file windows, and their verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "dspload/dspload_cli.h"
#include "dspload/dspload_feature.h"

TARVIK_PLAIN_ADAPTER(dspload, installDspLoad, dsploadCliVerbs())

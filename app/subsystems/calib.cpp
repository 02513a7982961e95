// The SWR/power meter calibration and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "calib/calib_cli.h"
#include "calib/calib_feature.h"

TARVIK_PLAIN_ADAPTER(calib, installCalib, calibCliVerbs())

// The SWR/power meter calibration and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "calib/calib_cli.h"
#include "calib/calib_feature.h"

namespace tarvik {

void install_calib(TfrmMain& frame)
{
    installCalib(frame);
}

void addCliVerbs_calib(std::vector<CliVerbEntry>& verbs)
{
    appendVerbs(verbs, calibCliVerbs());
}

}  // namespace tarvik

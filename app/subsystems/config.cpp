// The controller's settings windows (hardware, EEMEM, I2C devices, clock, display) and their verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "config/config_cli.h"
#include "config/config_feature.h"
#include "config/hardware_cli.h"
#include "config/hardware_feature.h"

namespace tarvik {

void install_config(TfrmMain& frame)
{
    installHardware(frame);
    installConfig(frame);
}

void addCliVerbs_config(std::vector<CliVerbEntry>& verbs)
{
    appendVerbs(verbs, hardwareCliVerbs());
    appendVerbs(verbs, configCliVerbs());
}

}  // namespace tarvik

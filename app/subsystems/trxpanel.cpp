// The DDS panel and the DDS clock offsets window, and their verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "trxpanel/dds_clock_cli.h"
#include "trxpanel/trxpanel_cli.h"
#include "trxpanel/trxpanel_feature.h"

namespace tarvik {

void install_trxpanel(TfrmMain& frame)
{
    installTrxPanel(frame);
}

void addCliVerbs_trxpanel(std::vector<CliVerbEntry>& verbs)
{
    appendVerbs(verbs, trxpanelCliVerbs());
    appendVerbs(verbs, ddsClockCliVerbs());
}

}  // namespace tarvik

// The DDS panel and the DDS clock offsets window, and their verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "trxpanel/dds_clock_cli.h"
#include "trxpanel/trxpanel_cli.h"
#include "trxpanel/trxpanel_feature.h"

TARVIK_PLAIN_ADAPTER(trxpanel, installTrxPanel, trxpanelCliVerbs(), ddsClockCliVerbs())

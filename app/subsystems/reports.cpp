// The report window and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "reports/reports_cli.h"
#include "reports/reports_feature.h"

TARVIK_PLAIN_ADAPTER(reports, installReports, reportsCliVerbs())

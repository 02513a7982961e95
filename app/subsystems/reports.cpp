// The report window and its verbs.
#include "app/subsystems.h"

#include "app/main_window.h"
#include "reports/reports_cli.h"
#include "reports/reports_feature.h"

namespace tarvik {

void install_reports(TfrmMain& frame)
{
    installReports(frame);
}

void addCliVerbs_reports(std::vector<CliVerbEntry>& verbs)
{
    appendVerbs(verbs, reportsCliVerbs());
}

}  // namespace tarvik

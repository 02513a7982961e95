#include "app/features.h"

#include "app/main_window.h"
#ifdef TARVIK_HAVE_DSPLOAD
#include "dspload/dspload_feature.h"
#endif
#ifdef TARVIK_HAVE_TRXPANEL
#include "trxpanel/trxpanel_feature.h"
#endif
#ifdef TARVIK_HAVE_DSPPANEL
#include "dsppanel/dsppanel_feature.h"
#endif
#ifdef TARVIK_HAVE_CALIB
#include "calib/calib_feature.h"
#endif
#ifdef TARVIK_HAVE_UPDATE
#include "update/update_feature.h"
#endif
#ifdef TARVIK_HAVE_CONFIG
#include "config/hardware_feature.h"
#include "config/config_feature.h"
#endif
#ifdef TARVIK_HAVE_DEBUG
#include "debug/debug_feature.h"
#endif
#ifdef TARVIK_HAVE_CAT
#include "cat/cat_feature.h"
#endif
#ifdef TARVIK_HAVE_REPORTS
#include "reports/reports_feature.h"
#endif
#ifdef TARVIK_HAVE_PROJECTS
#include "projects/projects_feature.h"
#endif
#ifdef TARVIK_HAVE_MEMORIES
#include "app/memories_host.h"
#include "memories/memories_feature.h"
#endif

namespace tarvik {

void installFeatures([[maybe_unused]] TfrmMain& frame)
{
    // One call per subsystem whose windows are built, each guarded by TARVIK_HAVE_<NAME>.
#ifdef TARVIK_HAVE_DSPLOAD
    installDspLoad(frame);
#endif
#ifdef TARVIK_HAVE_TRXPANEL
    installTrxPanel(frame);
#endif
#ifdef TARVIK_HAVE_DSPPANEL
    installDspPanel(frame);
#endif
#ifdef TARVIK_HAVE_CALIB
    installCalib(frame);
#endif
#ifdef TARVIK_HAVE_UPDATE
    installUpdate(frame);
#endif
#ifdef TARVIK_HAVE_CONFIG
    installHardware(frame);
    installConfig(frame);
#endif
#ifdef TARVIK_HAVE_MEMORIES
    installMemories(frame, makeFrameMemoriesHost(frame));
#endif
#ifdef TARVIK_HAVE_DEBUG
    installDebug(frame);
#endif
#ifdef TARVIK_HAVE_CAT
    installCat(frame);
#endif
#ifdef TARVIK_HAVE_REPORTS
    installReports(frame);
#endif
#ifdef TARVIK_HAVE_PROJECTS
    installProjects(frame);
#endif
}

bool startCatServerOption([[maybe_unused]] TfrmMain& frame, [[maybe_unused]] const std::string& port)
{
#ifdef TARVIK_HAVE_CAT
    return startCatServer(frame, port);
#else
    return false;
#endif
}

}  // namespace tarvik

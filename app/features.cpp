/*
 * Calls the install function of each built subsystem, generated by defining TARVIK_SUBSYSTEM
 * around the included list, and passes the CAT server option on when CAT is built in.
 */
#include "app/features.h"

#include "app/main_window.h"
#include "app/subsystems.h"
#ifdef TARVIK_HAVE_CAT
#include "cat/cat_feature.h"
#endif

namespace tarvik {

void installFeatures([[maybe_unused]] TfrmMain& frame)
{
    // Each built subsystem's adapter (app/subsystems/<name>.cpp), in the build's order.
#define TARVIK_SUBSYSTEM(name) install_##name(frame);
#include "tarvik_subsystems.inc"
#undef TARVIK_SUBSYSTEM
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

#include "app/features.h"

#include "app/main_window.h"

namespace tarvik {

void installFeatures(TfrmMain& frame)
{
    // One line per subsystem whose windows are built, e.g. installDspLoad(frame).
    (void)frame;
}

}  // namespace tarvik

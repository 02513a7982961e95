#include "reports/reports_feature.h"

#include <QAction>
#include <QWidget>

#include "core/frame.h"
#ifdef TARVIK_HAVE_CALIB
#include "reports/cal_summary_report.h"
#endif

namespace tarvik {

void installReports([[maybe_unused]] Frame& frame)
{
#ifdef TARVIK_HAVE_CALIB
    QAction* item = frame.items().Menu_CalSummary;
    QObject::connect(item, &QAction::triggered, frame.frameWidget(), [&frame] { openCalSummary(frame); });
    frame.markBuilt(item);
#endif
}

}  // namespace tarvik

#pragma once
// The project printout window (`TfrmDBRtf`): the report window with the printout's own
// configuration, over the browser. It builds the focused project's printout into the
// data file and shows it to be touched up, saved, printed or handed to another program.
#include <QtGlobal>

#include "reports/report_window.h"

class QWidget;

namespace tarvik {

class Frame;
class ProjectDb;

// The report window's configuration for the printout: its own name and caption, opened
// centred with its designed size; print settings, pre-setup caption, export, help and
// the place it keeps are the calibration summary's.
ReportWindowConfig projectPrintoutConfig();

// Builds the printout of project `id` into the frame's data file and loads it into the
// window (the file is deleted once read). Failures: "Error creating RTF file" with the
// database's or the file's words.
void LoadProjectPrintout(TfrmRtf& window, Frame& frame, ProjectDb& db, qint64 id);

// "Print selected project": creates the printout window over `parent`, loads the
// project and shows it modally.
void showProjectPrintout(Frame& frame, ProjectDb& db, qint64 id, QWidget* parent);

}  // namespace tarvik

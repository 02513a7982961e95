#include "projects/project_printout_window.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

#include "core/frame.h"
#include "core/model.h"
#include "projects/project_report.h"

namespace tarvik {

ReportWindowConfig projectPrintoutConfig()
{
    ReportWindowConfig c = calSummaryConfig();
    c.objectName = "TfrmDBRtf";
    c.captionPrefix = " TARVIK - Database record printing: [ ";
    c.showBuildReason = true;
    c.designedSize = QSize(702, 939);
    c.helpPage = "project_printout.html";
    return c;
}

void LoadProjectPrintout(TfrmRtf& window, Frame& frame, ProjectDb& db, qint64 id)
{
    // The data file named at start-up; a printout asked for before then gets one of
    // the same form in the temporary folder.
    std::string dataFile = frame.model().dataFileName();
    if (dataFile.empty()) {
        std::string folder = frame.model().tempFolder();
        if (folder.empty()) folder = joinPath(frame.places().programDataFolder, "Temp");
        dataFile = joinPath(folder, "DATA_" + QTime::currentTime().toString("hhmmsszzz").toStdString() + ".RTF");
    }
    // The temporary folder may have been removed since start-up.
    QDir().mkpath(QFileInfo(QString::fromStdString(dataFile)).absolutePath());
    window.LoadReport(dataFile, [&db, id](const std::string& path, int, std::string& error) {
        QString why;
        const PrintoutResult r = BuildProjectPrintout(db, id, path, PrintoutOptions{}, why);
        error = why.toStdString();
        return r == PrintoutResult::Written;
    });
}

void showProjectPrintout(Frame& frame, ProjectDb& db, qint64 id, QWidget* parent)
{
    TfrmRtf window(frame, projectPrintoutConfig(), parent);
    LoadProjectPrintout(window, frame, db, id);
    window.exec();
}

}  // namespace tarvik

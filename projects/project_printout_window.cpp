#include "projects/project_printout_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "common/messages.h"
#include "core/frame.h"
#include "projects/project_report.h"

namespace tarvik {

bool openWithDesktop(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void showProjectPrintout(Frame& frame, ProjectDb& db, qint64 id, const std::function<bool(const QString&)>& open)
{
    std::string folder = frame.tempFolder();
    if (folder.empty()) folder = joinPath(frame.places().programDataFolder, "Temp");
    QDir().mkpath(QString::fromStdString(folder));
    const std::string path = joinPath(folder, "Project_" + std::to_string(id) + ".rtf");
    QString error;
    switch (BuildProjectPrintout(db, id, path, PrintoutOptions{}, error)) {
    case PrintoutResult::Written: break;
    case PrintoutResult::DatabaseFailed:
        frame.messages().warning("Error creating RTF file\n\n" + error.toStdString());
        return;
    case PrintoutResult::FileFailed: frame.messages().warning("Error creating RTF file"); return;
    }
    if (!open(QString::fromStdString(path)))
        frame.messages().warning("The printout was written to " + path +
                                 ", but no program to show RTF documents could be started.");
}

}  // namespace tarvik

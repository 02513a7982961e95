#pragma once
// Showing a project's printout from the browser: the document is built from the
// database and handed on to be shown.
#include <QString>
#include <functional>

namespace tarvik {

class Frame;
class ProjectDb;

// Opens a document with the desktop's program for its type (no shell; the path is one
// argument). False when none could be started.
bool openWithDesktop(const QString& path);

// Builds the printout of project `id` into its own file in the temporary folder
// ("Project_" + id + ".rtf") and opens it with `open`. Failures: "Error creating RTF
// file" (with the database's words when the query failed).
void showProjectPrintout(Frame& frame, ProjectDb& db, qint64 id,
                         const std::function<bool(const QString&)>& open = openWithDesktop);

}  // namespace tarvik

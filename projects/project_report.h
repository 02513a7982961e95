#pragma once
// The printout of one project from the database: the query, the project's fields as
// the printout reads them, and the whole document into one file. Shared by the browser
// window and `tarvik-cli projects printout`.
#include <QLocale>
#include <QString>
#include <string>

#include "projects/project_db.h"
#include "projects/project_printout.h"

namespace tarvik {

struct PrintoutOptions {
    std::string fontName = "Ariel";
    int fontSize = 9;
    QString date;               // the title's date; empty: today
    QLocale locale = QLocale();  // short date format of the title and the project's dates
};

enum class PrintoutResult {
    Written,
    DatabaseFailed,  // the query failed (the client's words in error)
    FileFailed,      // the file could not be created or written
};

// The fields of row `row` of a joined project result.
ProjectPrintData printDataOf(const ProjectResult& r, int row, const QLocale& locale);

// Reads the project and writes the document into path (overwritten). A project that
// is not in the database (or has no owner) gives the document without a project block.
// *found (when given) says whether the project was there.
PrintoutResult BuildProjectPrintout(ProjectDb& db, qint64 id, const std::string& path,
                                    const PrintoutOptions& options, QString& error, bool* found = nullptr);

// The document for a project already read.
bool WriteProjectPrintout(const ProjectPrintData* project, const std::string& path,
                          const PrintoutOptions& options);

}  // namespace tarvik

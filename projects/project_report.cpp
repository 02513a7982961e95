/*
 * Fetches one project, converts its row into printable texts and codes, and writes them as an RTF
 * file. BuildProjectPrintout() runs the whole chain and returns on a database error before the
 * file is touched.
 */
#include "projects/project_report.h"

#include <QDate>

#include "projects/project_grid_data.h"

namespace tarvik {

// The row must exist in the result. A missing field gives an empty text or an unset code.
ProjectPrintData printDataOf(const ProjectResult& r, int row, const QLocale& locale)
{
    const QVector<QVariant>& v = r.rows[size_t(row)];
    auto text = [&](const char* f) {
        const int i = r.field(QLatin1String(f));
        return i < 0 ? QString() : v[i].toString();
    };
    // Uses the grid's own conversion, so a date reads the same in both places when the locale is
    // the same.
    auto date = [&](const char* f) {
        const int i = r.field(QLatin1String(f));
        const int s = r.field(storedDateField(f));
        return i < 0 ? QString() : dateText(v[i], locale, s >= 0 ? v[s] : QVariant());
    };
    // A NULL code stays unset instead of becoming 0, leaving its wording to the printout's code
    // text.
    auto code = [&](const char* f) -> std::optional<qint64> {
        const int i = r.field(QLatin1String(f));
        if (i < 0 || v[i].isNull()) return std::nullopt;
        return v[i].toLongLong();
    };
    ProjectPrintData p;
    p.title = text("title");
    p.username = text("username");
    p.name = text("name");
    p.callsign = text("callsign");
    p.startdate = date("startdate");
    p.qsodate = date("qsodate");
    p.description = text("description");
    p.comments = text("comments");
    p.roofer = text("roofer");
    p.mixer = text("mixer");
    p.url = text("url");
    p.controller = code("controller");
    p.valepcbs = code("valepcbs");
    p.display = code("display");
    p.bpf = code("bpf");
    p.encoder = code("encoder");
    p.encoders8 = code("encoders8");
    return p;
}

// A null project gives a document with just the title and date.
bool WriteProjectPrintout(const ProjectPrintData* project, const std::string& path,
                          const PrintoutOptions& options)
{
    TDBRichText rt;
    rt.FontName = options.fontName;
    rt.FontSize = options.fontSize;
    const QString date =
        options.date.isEmpty() ? options.locale.toString(QDate::currentDate(), QLocale::ShortFormat) : options.date;
    rt.OpenDocument(path);
    rt.WriteTitle(ProjectPrintoutTitle, date);
    if (project) rt.WriteProject(*project);
    return rt.CloseDocument();
}

// An id with no row is not a failure: the title is still written and Written is returned, so a
// caller that cares must pass found. On a database failure found is left untouched.
PrintoutResult BuildProjectPrintout(ProjectDb& db, qint64 id, const std::string& path,
                                    const PrintoutOptions& options, QString& error, bool* found)
{
    ProjectResult r;
    if (!db.loadProject(id, r)) {
        error = db.lastError();
        return PrintoutResult::DatabaseFailed;
    }
    if (found) *found = !r.rows.empty();
    ProjectPrintData p;
    if (!r.rows.empty()) p = printDataOf(r, 0, options.locale);
    if (!WriteProjectPrintout(r.rows.empty() ? nullptr : &p, path, options)) {
        error = QString::fromStdString("The printout file " + path + " cannot be written.");
        return PrintoutResult::FileFailed;
    }
    return PrintoutResult::Written;
}

}  // namespace tarvik

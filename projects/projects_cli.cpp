/*
 * Runs the `projects` verb of the command line, from its first argument down to one handler per
 * subcommand. verbProjects opens the settings once and lends them to the handler. Listing and
 * printing go on through connect() to the database, while the other subcommands only change
 * settings. Handlers print nothing themselves: they leave text in c.out or c.err and return 0 for
 * success, 1 when the work failed or 2 for unusable arguments.
 */
#include "projects/projects_cli.h"

#include <memory>

#include "core/settings.h"
#include "projects/access_code.h"
#include "projects/project_codes.h"
#include "projects/project_db.h"
#include "projects/project_grid_data.h"
#ifdef TARVIK_HAVE_REPORTS
#include "projects/project_report.h"
#endif

namespace tarvik {

namespace {

const char* const ProjectsUsage =
    "usage: tarvik-cli [--simulate] projects list [--group COLUMN[,COLUMN...]] |\n"
    "       projects printout ID --out FILE.rtf |\n"
    "       projects configure [--host H] [--port P] [--database D] [--user U] |\n"
    "       projects password | projects access-code\n"
    "  each with [--settings FILE] for a settings file of its own\n";

int usage(CliContext& c)
{
    c.err = ProjectsUsage;
    return 2;
}

// On false c.err is already filled in, so callers just return 1. A database that was never
// configured is told apart from one that refuses the connection.
bool connect(CliContext& c, const SettingsStore& s, ProjectDb& db)
{
    if (!dbConfigured(s)) {
        // Nothing to try yet: say how to set it up rather than show a driver's error.
        c.err = "No project database is configured yet.\n" + dbConnectionHint(readDbSettings(s)) + "\n";
        return false;
    }
    if (db.open()) return true;
    c.err = "Cannot connect to the project database: " + db.lastError().toStdString() + "\n" +
            dbConnectionHint(readDbSettings(s)) + "\n";
    return false;
}

// Column names are checked before the database is opened, so a mistyped group costs no connection.
int projectsList(CliContext& c, SettingsStore& s)
{
    ProjectGridData data;
    ProjectGridView view(data);
    std::vector<int> groups;
    // The flag test lets a --group without a value in here, to end in the usage text instead of an
    // ungrouped list.
    if (const std::string g = c.option("--group"); !g.empty() || c.flag("--group")) {
        for (const QString& name : QString::fromStdString(g).split(',', Qt::SkipEmptyParts)) {
            const int col = ProjectGridData::columnOf(name.trimmed());
            if (col < 0 || !canGroupBy(name.trimmed().toStdString())) {
                c.err = "Cannot group by " + name.toStdString() +
                        ": only controller, valepcbs, encoder, display, encoders8, bpf and touchpanel group "
                        "the projects.\n";
                return 2;
            }
            groups.push_back(col);
        }
        // Reached with nothing collected when the value held only commas, since empty parts are
        // skipped.
        if (groups.empty()) return usage(c);
    }
    ProjectDb db(readDbSettings(s));
    if (!connect(c, s, db)) return 1;
    CommentList comments;
    ProjectResult projects;
    // The first failure stops the reading, so lastError() belongs to the query that failed.
    if (!db.loadComments(comments) || !db.loadProjects(projects)) {
        c.err = "The project database did not answer: " + db.lastError().toStdString() + "\n";
        return 1;
    }
    data.load(projects, comments);
    // Groups nest in the order typed: "display,bpf" passes display first. The rebuild follows once
    // all are set, before the text is taken.
    for (int g : groups) view.groupBy(g);
    view.rebuild();
    c.out = gridAsText(data, view).toStdString();
    return 0;
}

#ifdef TARVIK_HAVE_REPORTS
// The printout is a document of the report layer: without it there is no `projects printout`.
int projectsPrintout(CliContext& c, SettingsStore& s)
{
    const std::string id = c.args.size() > 1 ? c.args[1] : "";
    const std::string out = c.option("--out");
    // Eighteen digits at most always fit a signed 64-bit number, so std::stoll below cannot throw.
    // Signs and spaces are refused too.
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos || out.empty())
        return usage(c);
    ProjectDb db(readDbSettings(s));
    if (!connect(c, s, db)) return 1;
    QString error;
    bool found = false;
    switch (BuildProjectPrintout(db, std::stoll(id), out, PrintoutOptions{}, error, &found)) {
    case PrintoutResult::Written: break;
    case PrintoutResult::DatabaseFailed:
        c.err = "Error creating RTF file: " + error.toStdString() + "\n";
        return 1;
    case PrintoutResult::FileFailed: c.err = "Error creating RTF file: cannot write " + out + "\n"; return 1;
    }
    // The document has been written by now, but without a project block, so scripts still get a
    // failing exit code.
    if (!found) {
        c.err = "There is no project " + id + " with a registered owner; " + out + " has no project block.\n";
        return 1;
    }
    c.out = out + "\n";
    return 0;
}
#endif

// Starts from the stored values and replaces just the options given, so `--port 3307` alone keeps
// host, database and user. An empty value counts as not given and cannot clear a field.
int projectsConfigure(CliContext& c, SettingsStore& s)
{
    DbSettings d = readDbSettings(s);
    if (const std::string v = c.option("--host"); !v.empty()) d.host = v;
    if (const std::string v = c.option("--database"); !v.empty()) d.database = v;
    if (const std::string v = c.option("--user"); !v.empty()) d.user = v;
    if (const std::string v = c.option("--port"); !v.empty()) {
        // Length and digits are tested before std::stoi, which would throw on "abc" or a huge
        // number. 0 and 65536 are refused, and returning here leaves the stored settings
        // untouched.
        if (v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) < 1 ||
            std::stoi(v) > 65535) {
            c.err = "--port needs a port number (1 to 65535)\n";
            return 2;
        }
        d.port = std::stoi(v);
    }
    writeDbSettings(s, d);
    s.sync();
    c.out = "project database: " + d.host + ":" + std::to_string(d.port) + ", database " + d.database + ", user " +
            d.user + "\n";
    return 0;
}

int projectsPassword(CliContext& c, SettingsStore& s)
{
    const std::string pw = readCliSecret("Password of the project database account: ");
    // Empty input is passed on as well: it clears the stored password.
    if (!writeDbPassword(s, pw)) {
        c.err = "Cannot keep the password private: the settings file cannot be made its owner's alone.\n";
        return 1;
    }
    c.out = pw.empty() ? "database password cleared\n" : "database password stored\n";
    return 0;
}

int projectsAccessCode(CliContext& c, SettingsStore& s)
{
    const std::string code = readCliSecret("The browser's published password: ");
    // Empty input bypasses the digest and is stored as an empty string, which clears the code.
    // Otherwise only the digest is handed to the settings, not the code itself.
    if (!writeAccessCodeDigest(s, code.empty() ? std::string()
                                               : makeAccessCodeDigest(QString::fromStdString(code)))) {
        c.err = "Cannot keep the password private: the settings file cannot be made its owner's alone.\n";
        return 1;
    }
    c.out = code.empty() ? "browser password cleared\n" : "browser password stored (as a salted digest)\n";
    return 0;
}

int verbProjects(CliContext& c)
{
    const std::string what = c.args.empty() ? "" : c.args[0];
    // Must outlive the handler, which holds it by reference.
    auto store = cliSettings(c);
    if (what == "list") return projectsList(c, *store);
#ifdef TARVIK_HAVE_REPORTS
    // In a build without reports this name falls through to the usage text and exit code 2.
    if (what == "printout") return projectsPrintout(c, *store);
#endif
    if (what == "configure") return projectsConfigure(c, *store);
    if (what == "password") return projectsPassword(c, *store);
    if (what == "access-code") return projectsAccessCode(c, *store);
    return usage(c);
}

}  // namespace

std::vector<CliVerbEntry> projectsCliVerbs()
{
    return {{"projects", verbProjects,
             "projects list [--group COL] | printout ID --out F.rtf | configure | password | access-code"}};
}

}  // namespace tarvik

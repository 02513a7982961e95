/*
 * Reads projects and their comments from a MySQL server, with the connection details taken from
 * the settings. The load methods pass their SQL to run, which connects if needed, copies the whole
 * answer into a ProjectResult and closes the connection after a failure. Each ProjectDb owns one
 * named Qt connection, looked up by name whenever it is needed. Failures come back as false, with
 * the text kept in error_ until the next open or run clears it.
 */
#include "projects/project_db.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/settings.h"

namespace tarvik {

namespace {

constexpr const char* Section = "Database";

// Joins the two texts as "driver: database" unless the second already contains the first. Both can
// be empty, so open and the failed-query branch of run then put in a sentence of their own.
QString clientText(const QSqlError& e)
{
    // The driver's text and the client library's, as the server or client gave them.
    QString t = e.databaseText().trimmed();
    const QString d = e.driverText().trimmed();
    if (t.isEmpty()) return d;
    if (!d.isEmpty() && !t.contains(d)) t = d + ": " + t;
    return t;
}

}  // namespace

// The dates once more as the server stores them: the client library turns a date that
// is no day of the calendar (2023-02-31, kept by a server that allows invalid dates)
// into nothing, and such a date is shown as it is stored.
#define TARVIK_STORED_DATES \
    ", cast(projects.startdate as char) as startdate_stored, cast(projects.qsodate as char) as qsodate_stored"

// The join lists a project only if a users row has its username. Both tables have that column, so
// run renames the second one; projects comes first and keeps the plain name.
const char* const ProjectDb::ProjectsQuery =
    "select  *" TARVIK_STORED_DATES " from projects,users where users.username = projects.username";

// Each missing key falls back to the default that DbSettings carries. Timeouts of zero or below
// are raised to one second.
DbSettings readDbSettings(const SettingsStore& s)
{
    DbSettings d;
    d.host = s.readString(Section, "host", d.host);
    d.port = s.readInt(Section, "port", d.port);
    d.database = s.readString(Section, "database", d.database);
    d.user = s.readString(Section, "user", d.user);
    d.password = s.readString(Section, "password", "");
    d.connectTimeoutS = std::max(1, s.readInt(Section, "connecttimeout", d.connectTimeoutS));
    d.readTimeoutS = std::max(1, s.readInt(Section, "readtimeout", d.readTimeoutS));
    return d;
}

// Goes by the presence of the host key, whatever its value, so it is true once writeDbSettings has
// run.
bool dbConfigured(const SettingsStore& s) { return s.contains(Section, "host"); }

std::string dbConnectionHint(const DbSettings& d)
{
    return "The project database is looked for at " + d.host + ":" + std::to_string(d.port) + ", database \"" +
           d.database + "\", user \"" + d.user +
           "\". Set these with\n    tarvik-cli projects configure --host H --port P --database D --user U\n"
           "and the password with\n    tarvik-cli projects password\n"
           "(with --simulate for the simulated profile; scripts/run.sh starts a demo database for it).";
}

// Leaves the password out, so saving the other settings does not disturb a stored one;
// writeDbPassword handles it separately as a secret.
void writeDbSettings(SettingsStore& s, const DbSettings& d)
{
    s.writeString(Section, "host", d.host);
    s.writeInt(Section, "port", d.port);
    s.writeString(Section, "database", d.database);
    s.writeString(Section, "user", d.user);
    s.writeInt(Section, "connecttimeout", d.connectTimeoutS);
    s.writeInt(Section, "readtimeout", d.readTimeoutS);
}

bool writeDbPassword(SettingsStore& s, const std::string& password)
{
    return s.writeSecret(Section, "password", password);
}

// Returns the first match without regard to case, or -1, which has to be tested before it is used
// as an index into a row.
int ProjectResult::field(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Looks the id up in first_, which maps it to a position in comments, so index() must have run
// after the lists were filled. An unknown id gives a null string.
QString CommentList::find(qint64 id) const
{
    const auto it = first_.constFind(id);
    return it == first_.cend() ? QString() : comments[size_t(*it)];
}

void CommentList::clear()
{
    ids.clear();
    comments.clear();
    first_.clear();
}

// Rebuilds the lookup from scratch. When an id occurs twice the earlier position is kept, so find
// returns the first comment.
void CommentList::index()
{
    first_.clear();
    first_.reserve(qsizetype(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        if (!first_.contains(ids[i])) first_.insert(ids[i], int(i));
}

ProjectDb::ProjectDb(DbSettings settings) : settings_(std::move(settings))
{
    // Qt registers connections by name for the whole process. A running number gives each object
    // its own, so two of them do not replace or close each other's connection.
    static QAtomicInt serial;
    connection_ = QStringLiteral("tarvik-projects-%1").arg(serial.fetchAndAddRelaxed(1));
}

// Qt expects no handle to a connection to be in use when it is removed. This works because the
// other methods hold theirs as local variables and not as members.
ProjectDb::~ProjectDb()
{
    close();
    if (QSqlDatabase::contains(connection_)) QSqlDatabase::removeDatabase(connection_);
}

bool ProjectDb::open()
{
    error_.clear();
    if (!QSqlDatabase::isDriverAvailable("QMYSQL")) {
        // The one part of the program that needs it: the package only recommends it.
        error_ = "The MySQL driver is not installed (package libqt6sql6-mysql)";
        return false;
    }
    // An existing registration is reused after a failure or a close. The false argument fetches
    // the handle without opening it, so the options below are set first.
    QSqlDatabase db = QSqlDatabase::contains(connection_) ? QSqlDatabase::database(connection_, false)
                                                          : QSqlDatabase::addDatabase("QMYSQL", connection_);
    if (db.isOpen()) return true;
    db.setHostName(QString::fromStdString(settings_.host));
    db.setPort(settings_.port);
    db.setDatabaseName(QString::fromStdString(settings_.database));
    db.setUserName(QString::fromStdString(settings_.user));
    db.setPassword(QString::fromStdString(settings_.password));
    // Bounded waits: an unreachable host or a server that stops answering ends in an
    // error instead of a frozen window.
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                                        "MYSQL_OPT_WRITE_TIMEOUT=%2")
                             .arg(settings_.connectTimeoutS)
                             .arg(settings_.readTimeoutS));
    if (!db.open()) {
        error_ = clientText(db.lastError());
        if (error_.isEmpty()) error_ = "The project database cannot be reached.";
        // The password stays in the settings only.
        db.setPassword(QString());
        return false;
    }
    // Cleared on the handle after success as well. A later reconnect still works, because the
    // password is set again from settings_ before each attempt.
    db.setPassword(QString());
    return true;
}

bool ProjectDb::isOpen() const
{
    return QSqlDatabase::contains(connection_) && QSqlDatabase::database(connection_, false).isOpen();
}

void ProjectDb::close()
{
    if (QSqlDatabase::contains(connection_)) QSqlDatabase::database(connection_, false).close();
}

// Empties out first, so no rows from an earlier call survive a failure. A closed connection is
// opened on demand, and if that fails the error text set by open stands.
bool ProjectDb::run(const QString& sql, const QVariantList& bound, ProjectResult& out)
{
    out = {};
    error_.clear();
    if (!isOpen() && !open()) return false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // The rows are read once from start to end and copied out, so the driver need not keep them
    // for going back.
    q.setForwardOnly(true);
    bool ok;
    if (bound.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant& v : bound) q.addBindValue(v);
        // exec is skipped after a failed prepare, so the error read below is still the one from
        // prepare.
        ok = ok && q.exec();
    }
    if (!ok) {
        error_ = clientText(q.lastError());
        if (error_.isEmpty()) error_ = "The project database did not answer the query.";
        // A connection that failed (the server went away, timed out) is dropped: the
        // next opening connects afresh.
        q.finish();
        db.close();
        return false;
    }
    const QSqlRecord rec = q.record();
    QHash<QString, int> seen;
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        // Counts how often a name has occurred, ignoring case. The first "username" keeps its name
        // and the second becomes "username_1", so ProjectResult::field can reach both.
        int& n = seen[name.toLower()];
        out.fields << (n == 0 ? name : name + "_" + QString::number(n));
        ++n;
    }
    const int columns = rec.count();
    while (q.next()) {
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i) row[i] = q.value(i);
        out.rows.push_back(std::move(row));
    }
    // next() returns false at the end of the rows and on a failure alike; the error tells them
    // apart. Rows read so far are dropped, so a partial list is not taken for a complete one.
    if (q.lastError().isValid()) {
        error_ = clientText(q.lastError());
        out.rows.clear();
        q.finish();
        db.close();
        return false;
    }
    return true;
}

// Fills ids and comments in step, so that one position serves both, and builds the lookup last. On
// failure out stays empty. A NULL comment becomes an empty string.
bool ProjectDb::loadComments(CommentList& out)
{
    out.clear();
    ProjectResult r;
    if (!run("select id, comments from projects", {}, r)) return false;
    out.ids.reserve(r.rows.size());
    out.comments.reserve(r.rows.size());
    for (const QVector<QVariant>& row : r.rows) {
        out.ids.push_back(row[0].toLongLong());
        out.comments.push_back(row[1].toString());
    }
    out.index();
    return true;
}

bool ProjectDb::loadProjects(ProjectResult& out)
{
    return run(QString::fromLatin1(ProjectsQuery), {}, out);
}

// An id without a match is not a failure: the result is true with no rows, so callers have to
// check for that. The id is bound as a value, not written into the SQL text.
bool ProjectDb::loadProject(qint64 id, ProjectResult& out)
{
    return run("select *" TARVIK_STORED_DATES
               " from projects,users where projects.username = users.username and projects.id = ?",
               {QVariant(id)}, out);
}

}  // namespace tarvik

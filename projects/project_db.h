#pragma once
// The project database as the browser reads it: the connection settings (section
// "Database" of the settings store), the connection over Qt SQL's MySQL driver, and
// the three queries (the comments, the joined project list, one project). Nothing here
// writes to the database. No widgets.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <string>
#include <vector>

namespace tarvik {

class SettingsStore;

struct DbSettings {
    std::string host = "127.0.0.1";
    int port = 3306;
    std::string database = "tarvik_projects";
    std::string user = "tarvik_reader";
    // The database account's password: a secret, kept only in the user's settings
    // store (never shown, never logged).
    std::string password;
    int connectTimeoutS = 5;   // a server that does not answer
    int readTimeoutS = 20;     // a server that stops answering mid-query
};

DbSettings readDbSettings(const SettingsStore& s);
// Host, port, database, user and the timeouts; the password is written on its own.
void writeDbSettings(SettingsStore& s, const DbSettings& d);
// The password is a secret: the settings file is made its owner's alone before it is
// written (false when that cannot be done; nothing is written then).
bool writeDbPassword(SettingsStore& s, const std::string& password);
// The settings name a database of the user's choice (a host was configured).
bool dbConfigured(const SettingsStore& s);
// Where the database is looked for and how to set it, for the messages of a
// connection that failed.
std::string dbConnectionHint(const DbSettings& d);

// A query's rows with their field names. In a join, a name that repeats an earlier
// column gets "_1" (then "_2", ...): `users`.`id` is `id_1` beside the project's `id`.
struct ProjectResult {
    QStringList fields;
    std::vector<QVector<QVariant>> rows;
    // The column of a field (names compare without case), or -1.
    int field(const QString& name) const;
};

// The comments of every project with their ids, in load order.
struct CommentList {
    std::vector<qint64> ids;
    std::vector<QString> comments;
    // The comment of the first entry with this id (empty when there is none).
    QString find(qint64 id) const;
    void clear();
    void index();  // builds the lookup once the list is loaded

private:
    QHash<qint64, int> first_;
};

class ProjectDb {
public:
    explicit ProjectDb(DbSettings settings);
    ~ProjectDb();
    ProjectDb(const ProjectDb&) = delete;
    ProjectDb& operator=(const ProjectDb&) = delete;

    // Opens the connection (no login prompt); false with lastError() set.
    bool open();
    bool isOpen() const;
    void close();
    // The database client's words for the last failure.
    const QString& lastError() const { return error_; }

    // "select id, comments from projects".
    bool loadComments(CommentList& out);
    // The projects joined with their owners (inner join on the user name).
    bool loadProjects(ProjectResult& out);
    // One project joined with its owner; no row when there is none. The id is bound.
    bool loadProject(qint64 id, ProjectResult& out);

    static const char* const ProjectsQuery;

private:
    bool run(const QString& sql, const QVariantList& bound, ProjectResult& out);

    DbSettings settings_;
    QString connection_;
    QString error_;
};

}  // namespace tarvik

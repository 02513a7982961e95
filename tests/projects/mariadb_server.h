#pragma once
// A throwaway MariaDB server for the tests and the benchmark: its own folder, loopback
// only, our schema and sample projects, and a read-only account with a fresh random
// password. Started by scripts/mariadb-local.sh and stopped when the object goes.
#include <QString>
#include <QTemporaryDir>

#include "projects/project_db.h"

namespace tarvik::test {

class ThrowawayMariaDb {
public:
    ThrowawayMariaDb();
    ~ThrowawayMariaDb();

    // Starts the server and loads the schema; with samples, also our sample projects.
    bool start(bool samples = true);
    void stop();
    const QString& error() const { return error_; }

    // SQL run as the server's root over its socket (the output in *out).
    bool sql(const QString& statements, QString* out = nullptr);

    // What the browser is given: the read-only account.
    DbSettings readerSettings() const;
    int port() const { return port_; }
    // The server's process id (0 when it is not running).
    qint64 serverPid() const;
    static constexpr const char* Database = "tarvik_test";
    static constexpr const char* Reader = "tarvik_reader";

private:
    bool script(const QStringList& args, const QByteArray& input, QString* out);

    QTemporaryDir dir_;
    int port_ = 0;
    std::string password_;
    bool running_ = false;
    QString error_;
};

}  // namespace tarvik::test

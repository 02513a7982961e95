/*
 * Drives a shell script that starts, feeds and stops a private MariaDB server living in a
 * temporary folder. start() launches it and then sends one SQL batch that creates the database,
 * its tables and the reader account. Later calls go through the same script() helper, which names
 * the server by its folder and keeps the failure text for error().
 */
#include "tests/projects/mariadb_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

namespace tarvik::test {

namespace {

const QString Script = QStringLiteral(TARVIK_SOURCE_DIR "/scripts/mariadb-local.sh");

QByteArray fileText(const QString& path)
{
    // An unreadable file counts as empty, which serverPid() turns into 0.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// A short folder name: the server's socket path must stay under about 100 characters.
ThrowawayMariaDb::ThrowawayMariaDb() : dir_("/tmp/tarvik-db-XXXXXX") {}

// The body runs before dir_ is destroyed, so the server stops while its folder still exists.
ThrowawayMariaDb::~ThrowawayMariaDb() { stop(); }

bool ThrowawayMariaDb::script(const QStringList& args, const QByteArray& input, QString* out)
{
    QProcess p;
    p.start("bash", QStringList{Script} + args);
    if (!p.waitForStarted(10000)) {
        error_ = "bash cannot be started";
        return false;
    }
    p.write(input);
    // Signals end of input; a script reading to the end would otherwise wait until the time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = QString::fromUtf8(p.readAllStandardError());
        if (error_.isEmpty()) error_ = "mariadb-local.sh " + args.join(' ') + " failed";
        return false;
    }
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

bool ThrowawayMariaDb::start(bool samples)
{
    if (!dir_.isValid()) {
        error_ = "no temporary folder";
        return false;
    }
    QString port;
    // The server ends with this process, also when it dies without stopping it.
    if (!script({"start", dir_.path(), "--owner", QString::number(QCoreApplication::applicationPid()), "--throwaway"},
                {}, &port))
        return false;
    // Set before the setup SQL runs, so that a server whose setup fails is still stopped by the
    // destructor.
    running_ = true;
    port_ = port.trimmed().toInt();
    // Hex digits only, so the password needs no escaping inside the quoted SQL literal below.
    password_ = QString::number(QRandomGenerator::system()->generate64(), 16).toStdString() +
                QString::number(QRandomGenerator::system()->generate64(), 16).toStdString();
    const QString data = QStringLiteral(TARVIK_SOURCE_DIR "/data/projects-db/");
    QByteArray setup = QByteArray("CREATE DATABASE ") + Database + " CHARACTER SET utf8mb4;\nUSE " + Database + ";\n";
    setup += fileText(data + "schema.sql") + "\n";
    if (samples) setup += fileText(data + "projects.sql") + "\n";
    // The browser's account may only read.
    setup += QByteArray("CREATE USER '") + Reader + "'@'127.0.0.1' IDENTIFIED BY '" + password_.c_str() + "';\n";
    setup += QByteArray("GRANT SELECT ON ") + Database + ".* TO '" + Reader + "'@'127.0.0.1';\n";
    return script({"sql", dir_.path()}, setup, nullptr);
}

void ThrowawayMariaDb::stop()
{
    // Lets the destructor follow an explicit stop() without running the script twice.
    if (!running_) return;
    script({"stop", dir_.path()}, {}, nullptr);
    running_ = false;
}

bool ThrowawayMariaDb::sql(const QString& statements, QString* out)
{
    return script({"sql", dir_.path()}, QByteArray("USE ") + Database + ";\n" + statements.toUtf8(), out);
}

qint64 ThrowawayMariaDb::serverPid() const
{
    return running_ ? fileText(dir_.filePath("server.pid")).trimmed().toLongLong() : 0;
}

DbSettings ThrowawayMariaDb::readerSettings() const
{
    DbSettings d;
    d.host = "127.0.0.1";
    d.port = port_;
    d.database = Database;
    d.user = Reader;
    d.password = password_;
    return d;
}

}  // namespace tarvik::test

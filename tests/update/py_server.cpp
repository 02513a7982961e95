/*
 * Runs a Python server as a child process and learns its port from the first line it prints, so
 * port() is of use only after start() has returned true.
 */
#include "tests/update/py_server.h"

namespace tarvik::test {

bool PyServer::start(const QString& script, const QStringList& args)
{
    // Debian's interpreter: the one that has pyftpdlib.
    proc_.setProcessChannelMode(QProcess::SeparateChannels);
    proc_.start("/usr/bin/python3",
                QStringList{QStringLiteral(TARVIK_TEST_SCRIPTS "/") + script} + args);
    if (!proc_.waitForStarted(5000)) return false;
    // Output may arrive in pieces, so this waits for a whole line, up to ten seconds for each
    // piece.
    while (!proc_.canReadLine()) {
        if (!proc_.waitForReadyRead(10000)) {
            qWarning("%s did not start: %s", qPrintable(script),
                     proc_.readAllStandardError().constData());
            return false;
        }
    }
    port_ = proc_.readLine().trimmed().toInt();
    return port_ > 0;
}

void PyServer::stop()
{
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.kill();
    proc_.waitForFinished(5000);
}

}  // namespace tarvik::test

/*
 * Reports an error to the user in a warning box and then, if a log path has been set, appends the
 * same text with date and time to that file. The path is shared state: until setErrorLogFile gives
 * a non-empty one, LogError shows the box and writes nothing.
 */
#include "core/error_log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <fstream>

#include "common/runtime.h"

namespace tarvik {

namespace {
std::string& logPath()
{
    static std::string p;
    return p;
}
}  // namespace

void setErrorLogFile(const std::string& path) { logPath() = path; }
const std::string& errorLogFile() { return logPath(); }

std::string errorReportText(int number, const std::string& u, const std::string& v, long a,
                            long b, long c, long d)
{
    return "Tarvik logged error no " + std::to_string(number) + "     u=" + u + "    V=" + v +
           "    a=" + std::to_string(a) + "  b=" + std::to_string(b) + "  c=" +
           std::to_string(c) + "  d=" + std::to_string(d) + "  ";
}

void LogError(int number, const std::string& u, const std::string& v, long a, long b, long c,
              long d)
{
    const std::string text = errorReportText(number, u, v, a, b, c, d);
    appMessages().show(MsgIcon::Warning, "", text, BtnOk);
    if (logPath().empty()) return;
    // Opening the stream creates the file but no folders, so the parent folder must exist first.
    QDir().mkpath(QFileInfo(QString::fromStdString(logPath())).absolutePath());
    std::ofstream out(logPath(), std::ios::app);
    // A log that cannot be opened is skipped quietly; the user has already seen the message.
    if (!out) return;
    const QLocale loc;
    const QDateTime now = QDateTime::currentDateTime();
    out << loc.toString(now.date(), QLocale::ShortFormat).toStdString() << ' '
        << loc.toString(now.time(), QLocale::LongFormat).toStdString() << "   " << text << '\n';
}

}  // namespace tarvik

#pragma once
// LogError: the error report of the DSP file handling. Shows the message in a
// warning box and appends one line to the error log; the caller then goes on.
#include <string>

namespace tarvik {

void setErrorLogFile(const std::string& path);
const std::string& errorLogFile();

std::string errorReportText(int number, const std::string& u, const std::string& v, long a,
                            long b, long c, long d);
void LogError(int number, const std::string& u = "", const std::string& v = "", long a = 0,
              long b = 0, long c = 0, long d = 0);

}  // namespace tarvik

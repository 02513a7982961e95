#pragma once
// Numbers with a fractional part as files and the wire carry them: "." is the decimal
// separator whatever locale the process runs under. The C library's conversions
// (printf's %f, strtod) follow the locale the application set from the environment,
// so under a decimal-comma locale they would write "5,5" and read "5.5" as 5; these
// never do.
#include <string>
#include <string_view>

namespace tarvik {

// v in fixed notation with the given number of decimals, as "%.*f" gives it in the
// C locale ("5.50", "-0.5", "13").
std::string fixedDecimal(double v, int decimals);

// A plain decimal number: blanks and tabs around it, an optional sign, digits with at
// most one point ("5.5", "-3.5", "+1", ".5"); no exponent, no hexadecimal, no "inf",
// at most maxDigits digits. False for anything else.
bool parseDecimal(std::string_view text, double& value, int maxDigits = 15);

}  // namespace tarvik

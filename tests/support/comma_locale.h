#pragma once
// A decimal-comma locale while it lives, as a program started in a German environment
// has it: the C library's numbers (LC_NUMERIC, which printf and strtod follow) and Qt's
// default locale (which spin boxes follow) both write "5,5". The locale is the
// system's de_DE.UTF-8 when it is installed, else the one the build makes with
// localedef. Tests ASSERT_TRUE(ok()) << why(), so a machine without it fails rather
// than passing untested.
#include <QLocale>
#include <string>

namespace tarvik::test {

class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool ok() const { return ok_; }
    std::string why() const;

private:
    bool ok_ = false;
    std::string oldNumeric_;
    QLocale oldQt_;
};

}  // namespace tarvik::test

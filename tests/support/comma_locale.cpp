/*
 * Switches the C library's number format and Qt's default locale to German while an object lives,
 * then puts both back.
 */
#include "tests/support/comma_locale.h"

#include <clocale>
#include <cstdlib>

namespace tarvik::test {

namespace {
const char* const CommaLocaleName = "de_DE.UTF-8";
}

CommaLocale::CommaLocale()
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the returned string.
    oldNumeric_ = old ? old : "C";
    ok_ = std::setlocale(LC_NUMERIC, CommaLocaleName) != nullptr;
    // Retried only when LOCPATH is unset, so the unsetenv below cannot remove a value the
    // environment already had.
    if (!ok_ && !std::getenv("LOCPATH")) {
        // The C library looks for locales in LOCPATH at every setlocale.
        ::setenv("LOCPATH", TARVIK_TEST_LOCALE_DIR, 1);
        ok_ = std::setlocale(LC_NUMERIC, CommaLocaleName) != nullptr;
        ::unsetenv("LOCPATH");
    }
    oldQt_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

CommaLocale::~CommaLocale()
{
    std::setlocale(LC_NUMERIC, oldNumeric_.c_str());
    QLocale::setDefault(oldQt_);
}

std::string CommaLocale::why() const
{
    return std::string("no ") + CommaLocaleName + " locale: neither the system's nor the build's (" +
           TARVIK_TEST_LOCALE_DIR + ", made with localedef from the locales package)";
}

}  // namespace tarvik::test

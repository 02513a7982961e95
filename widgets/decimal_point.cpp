/*
 * Builds a locale that writes 1234.5 without grouping and rejects "1,234.5" as input, and sets it
 * on widgets.
 */
#include "widgets/decimal_point.h"

#include <QWidget>

namespace tarvik {

QLocale decimalPointLocale()
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return c;
}

void useDecimalPoint(QWidget* w)
{
    if (w) w->setLocale(decimalPointLocale());
}

}  // namespace tarvik

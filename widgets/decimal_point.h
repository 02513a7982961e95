#pragma once
// Numbers in the windows are written and typed with "." as the decimal separator, as
// the files and the controller have them, whatever the user's locale would show.
#include <QLocale>

class QWidget;

namespace tarvik {

// The locale of number fields: the C locale's digits and ".", no group separators.
QLocale decimalPointLocale();
// Gives w (a spin box, or a window and the fields in it) that locale.
void useDecimalPoint(QWidget* w);

}  // namespace tarvik

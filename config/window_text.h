#pragma once
// The explanatory texts the hardware windows carry beside their controls.
#include <QLabel>

namespace tarvik {

// A wrapped label of the window's own text (Latin-1, as the texts stand).
inline QLabel* noteLabel(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setWordWrap(true);
    return l;
}

}  // namespace tarvik

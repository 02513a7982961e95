/*
 * Shows a message as a modal Qt box and blocks until it is answered. The caller's button mask is
 * turned into Qt's button flags through one table, and the same table turns the clicked button
 * back into the caller's value.
 */
#include "app/qt_messages.h"

#include <QApplication>
#include <QMessageBox>

namespace tarvik {

MsgButton QtMessages::show(MsgIcon icon, const std::string& caption, const std::string& text,
                           int buttons)
{
    QMessageBox::Icon qi = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::Information: qi = QMessageBox::Information; break;
    case MsgIcon::Warning: qi = QMessageBox::Warning; break;
    case MsgIcon::Error: qi = QMessageBox::Critical; break;
    case MsgIcon::Question: qi = QMessageBox::Question; break;
    case MsgIcon::None: break;
    }
    static const std::pair<MsgButton, QMessageBox::StandardButton> map[] = {
        {BtnOk, QMessageBox::Ok},       {BtnCancel, QMessageBox::Cancel},
        {BtnAbort, QMessageBox::Abort}, {BtnYes, QMessageBox::Yes},
        {BtnNo, QMessageBox::No},       {BtnRetry, QMessageBox::Retry},
        {BtnIgnore, QMessageBox::Ignore},
    };
    QMessageBox::StandardButtons qb;
    for (auto [b, s] : map)
        if (buttons & b) qb |= s;
    // Without a known bit in the mask the box still gets OK, and pressing it returns BtnOk
    // although the caller did not ask for it.
    if (!qb) qb = QMessageBox::Ok;
    QString title = caption.empty() ? QApplication::applicationName() : QString::fromStdString(caption);
    QMessageBox box(qi, title, QString::fromStdString(text), qb, QApplication::activeWindow());
    const int r = box.exec();
    for (auto [b, s] : map)
        if (r == s) return b;
    // Reached only when exec() returns something outside the table.
    return firstButton(buttons);
}

}  // namespace tarvik

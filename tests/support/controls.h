#pragma once
// Tests reach a window's controls the way the user does: by their object names, which are
// the window's contract. A name that is missing, of another kind or not unique ends the
// test at once with a message saying so (GoogleTest reports the exception as a failure).
#include <QAbstractButton>
#include <QAction>
#include <QList>
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace tarvik::test {

template <class T>
T* control(const QObject& root, const QString& name)
{
    const QList<T*> found = root.findChildren<T*>(name);
    if (found.size() == 1) return found.front();
    const std::string where = root.objectName().toStdString();
    if (found.isEmpty()) {
        const bool other = root.findChild<QObject*>(name) != nullptr;
        throw std::runtime_error("\"" + where + "\" has no control \"" + name.toStdString()
                                 + (other ? "\" of the kind asked for" : "\""));
    }
    throw std::runtime_error("\"" + where + "\" has " + std::to_string(found.size())
                             + " controls named \"" + name.toStdString() + "\"");
}

template <class T>
T* control(const QObject* root, const QString& name)
{
    if (!root) throw std::runtime_error("no window to look for \"" + name.toStdString() + "\" in");
    return control<T>(*root, name);
}

// Clicks a button or triggers a menu item, found by its object name.
inline void click(const QObject& root, const QString& name)
{
    if (root.findChild<QAction*>(name)) control<QAction>(root, name)->trigger();
    else control<QAbstractButton>(root, name)->click();
}
inline void click(const QObject* root, const QString& name)
{
    if (!root) throw std::runtime_error("no window to click \"" + name.toStdString() + "\" in");
    click(*root, name);
}

}  // namespace tarvik::test

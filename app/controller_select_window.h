#pragma once
// TfrmSelectQuelta: shown when several controllers are attached.
#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

namespace tarvik {

class TfrmSelectQuelta : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectQuelta(const std::vector<std::string>& lines, QWidget* parent = nullptr);
    QListWidget* RzEditListBox_Quelta;

public slots:
    void SelectClick();
    void ExitClick();
    // Escape and the window manager's close do nothing: the window has no close box
    // and ends only by a choice or by "Exit Tarvik".
    void reject() override {}

signals:
    void exitRequested();

private:
    void centreOnScreen();
};

// Shows the window modally; the result is the chosen line counted from 1.
int chooseControllerDialog(const std::vector<std::string>& lines);

}  // namespace tarvik

#pragma once
// The database browser's password dialog: the published access code typed before the
// browser opens. "Continue" closes with OK when it matches, otherwise with Abort;
// "Exit" closes with Abort. Nothing is said about a wrong code.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvik {

class TfrmDbPassword : public QDialog {
    Q_OBJECT
public:
    // Results: QDialog::Accepted is OK; Abort is QDialog::Rejected.
    // digest: the access code's digest from the settings (empty: none set up yet).
    explicit TfrmDbPassword(std::string digest, QWidget* parent = nullptr);

    QLabel* RzLabel_Enter;
    QLineEdit* RzEdit_Password;
    QPushButton* RzBitBtn_Continue;
    QPushButton* RzBitBtn_Exit;
    QLabel* RzLabel_Note;

    void RzBitBtn_ContinueClick();
    void RzBitBtn_ExitClick();

private:
    std::string digest_;
};

}  // namespace tarvik

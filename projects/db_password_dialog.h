#pragma once
// The database browser's password dialog: the published access code typed before the
// browser opens. "Continue" closes with OK when it matches, otherwise with Abort;
// "Exit" closes with Abort. Nothing is said about a wrong code. Where no code is set
// up yet, the dialog takes it typed twice, hands its digest to storeDigest and opens.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvik {

class DbPasswordDialog : public QDialog {
    Q_OBJECT
public:
    // Results: QDialog::Accepted is OK; Abort is QDialog::Rejected.
    // digest: the access code's digest from the settings (empty: none set up yet).
    explicit DbPasswordDialog(std::string digest, QWidget* parent = nullptr);

    void continueClicked();
    void exitClicked();

    // No code was configured when the dialog opened.
    bool SettingUp() const { return settingUp_; }
    // Keeps a digest set up here (the feature writes it to the settings).
    std::function<void(const std::string& digest)> storeDigest;

private:
    // Controls (tests find them by these object names).
    QLabel* enterLabel;
    QLineEdit* passwordEdit;
    // Shown only while setting the code up.
    QLabel* repeatLabel;
    QLineEdit* repeatEdit;
    QPushButton* continueButton;
    QPushButton* exitButton;
    QLabel* noteLabel;

    std::string digest_;
    bool settingUp_ = false;
};

}  // namespace tarvik

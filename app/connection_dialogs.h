#pragma once
// The COM port selection (TfrmComSel), the USB connection options (TSetupForm) and
// the About box.
#include <QDialog>
#include <functional>
#include <string>

#include "core/program_version.h"

class QComboBox;
class QLabel;
class QPixmap;

namespace tarvik {

class TfrmComSel : public QDialog {
    Q_OBJECT
public:
    // choices: "none" and the port names offered on this platform.
    TfrmComSel(const std::vector<std::string>& choices, const std::string& current,
               QWidget* parent = nullptr);
    QComboBox* RzCB_comsel;
    std::string selected() const;

public slots:
    void AcceptClick();
    void RejectClick();
};

class TSetupForm : public QDialog {
    Q_OBJECT
public:
    // OK renews the session: renew() asks the link to close the controller and search
    // for it again between two exchanges (a selection window the search brings up,
    // with several controllers attached, opens once it runs).
    explicit TSetupForm(std::function<void()> renew, QWidget* parent = nullptr);

public slots:
    void Button_OKClick();

private:
    std::function<void()> renew_;
};

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    void FormShow();
    QLabel* ProgramIcon;
    QLabel* Version;
};

// The About box's picture.
QPixmap aboutPicture();


}  // namespace tarvik

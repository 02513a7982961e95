#pragma once
// The COM port selection (TfrmComSel), the USB connection options (TSetupForm) and
// the About box.
#include <QDialog>
#include <string>

class QComboBox;
class QLabel;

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
    explicit TSetupForm(QWidget* parent = nullptr);
};

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    void FormShow();
    QLabel* Version;
};

extern const char* const ProgramVersion;

}  // namespace tarvik

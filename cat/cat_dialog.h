#pragma once
// CatServerDialog, "CAT server": on/off, port, listen address, the clients beyond loopback
// that may connect, whether CAT clients may key the transmitter, and the clients
// connected now. OK checks and stores the settings; the caller applies them.
#include <QDialog>

#include "cat/cat_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tarvik {

class CatServer;
class SettingsStore;

class CatServerDialog : public QDialog {
    Q_OBJECT
public:
    CatServerDialog(CatServer& server, SettingsStore& settings, QWidget* parent = nullptr);

    // The settings as OK stored them.
    const CatSettings& chosen() const { return chosen_; }

private:
    QCheckBox* catOnCheck;
    QSpinBox* portSpin;
    QLineEdit* listenEdit;
    QPlainTextEdit* allowedEdit;
    QCheckBox* pttCheck;
    QCheckBox* remotePttCheck;
    QLabel* stateLabel;
    QListWidget* clientsList;
    QPushButton* okButton;
    QPushButton* cancelButton;

    // OK: checks the settings, stores them and closes; a bad entry is said, and the
    // dialog stays open to put it right.
    void okClicked();
    void showClients();

    CatServer& server_;
    SettingsStore& settings_;
    CatSettings chosen_;
};

}  // namespace tarvik

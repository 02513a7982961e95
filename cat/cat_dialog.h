#pragma once
// TfrmCatServer, "CAT server": on/off, port, listen address, the clients beyond loopback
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

class TfrmCatServer : public QDialog {
    Q_OBJECT
public:
    TfrmCatServer(CatServer& server, SettingsStore& settings, QWidget* parent = nullptr);

    // The settings as OK stored them.
    const CatSettings_type& chosen() const { return chosen_; }

    QCheckBox* RzChBx_CatOn;
    QSpinBox* RzSpin_CatPort;
    QLineEdit* RzEdit_CatListen;
    QPlainTextEdit* RzMemo_CatAllow;
    QCheckBox* RzChBx_CatPtt;
    QCheckBox* RzChBx_CatPttRemote;
    QLabel* RzLabel_CatState;
    QListWidget* RzList_CatClients;
    QPushButton* RzBitBtn_CatOk;
    QPushButton* RzBitBtn_CatCancel;

    void RzBitBtn_CatOkClick();
    void ShowClients();

private:
    CatServer& server_;
    SettingsStore& settings_;
    CatSettings_type chosen_;
};

}  // namespace tarvik

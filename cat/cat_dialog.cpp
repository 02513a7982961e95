#include "cat/cat_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "cat/cat_server.h"
#include "common/runtime.h"
#include "core/settings.h"

namespace tarvik {

TfrmCatServer::TfrmCatServer(CatServer& server, SettingsStore& settings, QWidget* parent)
    : QDialog(parent), server_(server), settings_(settings)
{
    setObjectName("frmCatServer");
    setWindowTitle("CAT server");
    const CatSettings_type s = ReadCatSettings(settings_);

    auto* root = new QVBoxLayout(this);
    RzChBx_CatOn = new QCheckBox("Share the radio with other programs (rigctld protocol, Hamlib NET rigctl)", this);
    RzChBx_CatOn->setObjectName("RzChBx_CatOn");
    // On when the settings say so, or while it runs for this session only.
    RzChBx_CatOn->setChecked(s.Enabled || server_.listening());
    root->addWidget(RzChBx_CatOn);

    auto* form = new QFormLayout;
    RzSpin_CatPort = new QSpinBox(this);
    RzSpin_CatPort->setObjectName("RzSpin_CatPort");
    RzSpin_CatPort->setRange(1, 65535);
    RzSpin_CatPort->setValue(s.Port);
    form->addRow("Port", RzSpin_CatPort);
    RzEdit_CatListen = new QLineEdit(QString::fromStdString(s.Listen), this);
    RzEdit_CatListen->setObjectName("RzEdit_CatListen");
    RzEdit_CatListen->setToolTip("127.0.0.1: programs on this computer only; 0.0.0.0: every network");
    form->addRow("Listen on", RzEdit_CatListen);
    RzMemo_CatAllow = new QPlainTextEdit(QString::fromStdString(allowListText(s.AllowList)), this);
    RzMemo_CatAllow->setObjectName("RzMemo_CatAllow");
    RzMemo_CatAllow->setPlaceholderText("192.168.1.20\n192.168.1.0/24");
    RzMemo_CatAllow->setFixedHeight(70);
    form->addRow("Other computers allowed\n(address or subnet a line)", RzMemo_CatAllow);
    root->addLayout(form);

    RzChBx_CatPtt = new QCheckBox("Allow PTT from CAT (programs on this computer)", this);
    RzChBx_CatPtt->setObjectName("RzChBx_CatPtt");
    RzChBx_CatPtt->setChecked(s.AllowPtt);
    root->addWidget(RzChBx_CatPtt);
    RzChBx_CatPttRemote = new QCheckBox("Allow PTT from the other computers too", this);
    RzChBx_CatPttRemote->setObjectName("RzChBx_CatPttRemote");
    RzChBx_CatPttRemote->setChecked(s.AllowPttRemote);
    RzChBx_CatPttRemote->setEnabled(s.AllowPtt);
    connect(RzChBx_CatPtt, &QCheckBox::toggled, RzChBx_CatPttRemote, &QWidget::setEnabled);
    root->addWidget(RzChBx_CatPttRemote);

    RzLabel_CatState = new QLabel(this);
    RzLabel_CatState->setObjectName("RzLabel_CatState");
    root->addWidget(RzLabel_CatState);
    RzList_CatClients = new QListWidget(this);
    RzList_CatClients->setObjectName("RzList_CatClients");
    RzList_CatClients->setFixedHeight(90);
    root->addWidget(RzList_CatClients);
    connect(&server_, &CatServer::clientsChanged, this, &TfrmCatServer::ShowClients);
    ShowClients();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    RzBitBtn_CatOk = new QPushButton("OK", this);
    RzBitBtn_CatOk->setObjectName("RzBitBtn_CatOk");
    RzBitBtn_CatOk->setDefault(true);
    connect(RzBitBtn_CatOk, &QPushButton::clicked, this, &TfrmCatServer::RzBitBtn_CatOkClick);
    RzBitBtn_CatCancel = new QPushButton("Cancel", this);
    RzBitBtn_CatCancel->setObjectName("RzBitBtn_CatCancel");
    connect(RzBitBtn_CatCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(RzBitBtn_CatOk);
    buttons->addWidget(RzBitBtn_CatCancel);
    root->addLayout(buttons);
}

void TfrmCatServer::ShowClients()
{
    RzLabel_CatState->setText(server_.listening()
                                  ? QString::fromStdString("Listening on " + server_.address() + ", " +
                                                           std::to_string(server_.clients().size()) +
                                                           " client(s):")
                                  : QString("Not running"));
    RzList_CatClients->clear();
    for (const CatServer::Client& c : server_.clients()) {
        // The last command is the client's own text, made printable before it is shown.
        QString line = QString::fromStdString(c.peer + "   " + std::to_string(c.commands) + " command(s)");
        if (!c.last.empty()) line += QString::fromStdString("   last: " + c.last);
        if (!c.ptt) line += "   (no PTT)";
        if (c.keyed) line += "   (keyed the transmitter)";
        RzList_CatClients->addItem(line);
    }
    // Clients that have gone but left something the user should know.
    for (const std::string& n : server_.notes()) RzList_CatClients->addItem(QString::fromStdString(n));
}

void TfrmCatServer::RzBitBtn_CatOkClick()
{
    CatSettings_type s;
    s.Enabled = RzChBx_CatOn->isChecked();
    s.Port = RzSpin_CatPort->value();
    s.Listen = RzEdit_CatListen->text().trimmed().toStdString();
    s.AllowList = allowListFromText(RzMemo_CatAllow->toPlainText().toStdString());
    s.AllowPtt = RzChBx_CatPtt->isChecked();
    s.AllowPttRemote = RzChBx_CatPttRemote->isChecked();
    std::string problem = listenAddressProblem(s.Listen);
    for (const std::string& e : s.AllowList)
        if (problem.empty()) problem = allowEntryProblem(e);
    if (!problem.empty()) {
        appMessages().show(MsgIcon::Warning, "", problem + ".", BtnOk);
        return;  // the dialog stays open to put it right
    }
    WriteCatSettings(settings_, s);
    chosen_ = s;
    accept();
}

}  // namespace tarvik

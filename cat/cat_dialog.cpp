/*
 * Shows the CAT server's stored settings for editing, together with the server's live state and
 * clients. The constructor fills the fields from the settings store and ties the client list to
 * the server's change signal, so the list follows the server while the dialog is open. Edits stay
 * in the widgets until OK, which gathers them, checks the addresses and only then writes them to
 * the store. The server itself is only read here: the caller takes the chosen settings after the
 * dialog is accepted and applies them.
 */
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

CatServerDialog::CatServerDialog(CatServer& server, SettingsStore& settings, QWidget* parent)
    : QDialog(parent), server_(server), settings_(settings)
{
    setObjectName("catServerDialog");
    setWindowTitle("CAT server");
    const CatSettings s = ReadCatSettings(settings_);

    auto* root = new QVBoxLayout(this);
    catOnCheck = new QCheckBox("Share the radio with other programs (rigctld protocol, Hamlib NET rigctl)", this);
    catOnCheck->setObjectName("catOnCheck");
    // On when the settings say so, or while it runs for this session only.
    catOnCheck->setChecked(s.Enabled || server_.listening());
    root->addWidget(catOnCheck);

    auto* form = new QFormLayout;
    portSpin = new QSpinBox(this);
    portSpin->setObjectName("portSpin");
    // A fixed port is required here: 0 is outside the range, and the spin box would show a stored
    // 0 as 1.
    portSpin->setRange(1, 65535);
    portSpin->setValue(s.Port);
    form->addRow("Port", portSpin);
    listenEdit = new QLineEdit(QString::fromStdString(s.Listen), this);
    listenEdit->setObjectName("listenEdit");
    listenEdit->setToolTip("127.0.0.1: programs on this computer only; 0.0.0.0: every network");
    form->addRow("Listen on", listenEdit);
    allowedEdit = new QPlainTextEdit(QString::fromStdString(allowListText(s.AllowList)), this);
    allowedEdit->setObjectName("allowedEdit");
    allowedEdit->setPlaceholderText("192.168.1.20\n192.168.1.0/24");
    allowedEdit->setFixedHeight(70);
    form->addRow("Other computers allowed\n(address or subnet a line)", allowedEdit);
    root->addLayout(form);

    pttCheck = new QCheckBox("Allow PTT from CAT (programs on this computer)", this);
    pttCheck->setObjectName("pttCheck");
    pttCheck->setChecked(s.AllowPtt);
    root->addWidget(pttCheck);
    remotePttCheck = new QCheckBox("Allow PTT from the other computers too", this);
    remotePttCheck->setObjectName("remotePttCheck");
    remotePttCheck->setChecked(s.AllowPttRemote);
    // The signal connected next fires only on a change, so the starting state has to be set by
    // hand.
    remotePttCheck->setEnabled(s.AllowPtt);
    connect(pttCheck, &QCheckBox::toggled, remotePttCheck, &QWidget::setEnabled);
    root->addWidget(remotePttCheck);

    stateLabel = new QLabel(this);
    stateLabel->setObjectName("stateLabel");
    root->addWidget(stateLabel);
    clientsList = new QListWidget(this);
    clientsList->setObjectName("clientsList");
    clientsList->setFixedHeight(90);
    root->addWidget(clientsList);
    // With the dialog as receiver, the connection ends when the dialog is destroyed, though the
    // server lives on.
    connect(&server_, &CatServer::clientsChanged, this, &CatServerDialog::showClients);
    // Fills the list for the first time; the signal speaks only of later changes.
    showClients();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton = new QPushButton("OK", this);
    okButton->setObjectName("okButton");
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &CatServerDialog::okClicked);
    cancelButton = new QPushButton("Cancel", this);
    cancelButton->setObjectName("cancelButton");
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
}

// Rebuilds the state line and the whole list at each call, so clients that have gone need no
// tracking. The notes come after the connected clients.
void CatServerDialog::showClients()
{
    stateLabel->setText(server_.listening()
                                  ? QString::fromStdString("Listening on " + server_.address() + ", " +
                                                           std::to_string(server_.clients().size()) +
                                                           " client(s):")
                                  : QString("Not running"));
    clientsList->clear();
    for (const CatServer::Client& c : server_.clients()) {
        // The last command is the client's own text, made printable before it is shown.
        QString line = QString::fromStdString(c.peer + "   " + std::to_string(c.commands) + " command(s)");
        if (!c.last.empty()) line += QString::fromStdString("   last: " + c.last);
        if (!c.ptt) line += "   (no PTT)";
        if (c.keyed) line += "   (keyed the transmitter)";
        clientsList->addItem(line);
    }
    // Clients that have gone but left something the user should know.
    for (const std::string& n : server_.notes()) clientsList->addItem(QString::fromStdString(n));
}

// Gathers the widgets into a fresh CatSettings, so a refused entry leaves both the store and
// chosen_ as they were.
void CatServerDialog::okClicked()
{
    CatSettings s;
    s.Enabled = catOnCheck->isChecked();
    s.Port = portSpin->value();
    s.Listen = listenEdit->text().trimmed().toStdString();
    s.AllowList = allowListFromText(allowedEdit->toPlainText().toStdString());
    s.AllowPtt = pttCheck->isChecked();
    // A greyed box keeps its tick: with PTT off this can still store true, and the choice is back
    // when PTT is allowed again.
    s.AllowPttRemote = remotePttCheck->isChecked();
    // The addresses are checked even when the server is switched off. The first problem found is
    // the one shown: a bad listen address hides a bad entry in the list.
    std::string problem = listenAddressProblem(s.Listen);
    for (const std::string& e : s.AllowList)
        if (problem.empty()) problem = allowEntryProblem(e);
    if (!problem.empty()) {
        appMessages().show(MsgIcon::Warning, "", problem + ".", BtnOk);
        return;  // the dialog stays open to put it right
    }
    WriteCatSettings(settings_, s);
    // Set before accept() ends the modal loop, because the caller reads chosen() as soon as exec()
    // returns. After Cancel it still holds the defaults.
    chosen_ = s;
    accept();
}

}  // namespace tarvik

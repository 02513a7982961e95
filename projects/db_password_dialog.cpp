#include "projects/db_password_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "projects/access_code.h"

namespace tarvik {

TfrmDbPassword::TfrmDbPassword(std::string digest, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      digest_(std::move(digest))
{
    setObjectName("TfrmDbPassword");
    setWindowTitle("TARVIK - Database browser password");
    setModal(true);

    RzLabel_Enter = new QLabel("Enter password:", this);
    RzLabel_Enter->setObjectName("RzLabel_Enter");
    RzEdit_Password = new QLineEdit(this);
    RzEdit_Password->setObjectName("RzEdit_Password");
    RzEdit_Password->setEchoMode(QLineEdit::Password);
    // One "*" for each character typed.
    RzEdit_Password->setStyleSheet("lineedit-password-character: 42");
    RzBitBtn_Continue = new QPushButton("Continue", this);
    RzBitBtn_Continue->setObjectName("RzBitBtn_Continue");
    RzBitBtn_Continue->setDefault(true);
    RzBitBtn_Exit = new QPushButton("Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    RzBitBtn_Exit->setAutoDefault(false);

    QString note =
        "The password is fixed: it is the same for every builder and is published in the file "
        "\"DBpassword.txt\" in the file area of the builders' user group.";
    if (digest_.empty())
        note += "\n\nNo password has been set up on this computer yet: run\n"
                "    tarvik-cli projects access-code\n"
                "once and type the published password there.";
    RzLabel_Note = new QLabel(note, this);
    RzLabel_Note->setObjectName("RzLabel_Note");
    RzLabel_Note->setWordWrap(true);
    RzLabel_Note->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout(this);
    grid->addWidget(RzLabel_Enter, 0, 0);
    grid->addWidget(RzEdit_Password, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn_Continue);
    buttons->addWidget(RzBitBtn_Exit);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->addWidget(RzLabel_Note, 2, 0, 1, 2);
    setFixedWidth(420);

    connect(RzBitBtn_Continue, &QPushButton::clicked, this, &TfrmDbPassword::RzBitBtn_ContinueClick);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &TfrmDbPassword::RzBitBtn_ExitClick);
}

void TfrmDbPassword::RzBitBtn_ContinueClick()
{
    const bool ok = accessCodeMatches(digest_, RzEdit_Password->text());
    RzEdit_Password->clear();
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmDbPassword::RzBitBtn_ExitClick()
{
    RzEdit_Password->clear();
    done(QDialog::Rejected);
}

}  // namespace tarvik

#include "projects/db_password_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "common/runtime.h"
#include "projects/access_code.h"

namespace tarvik {

TfrmDbPassword::TfrmDbPassword(std::string digest, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      digest_(std::move(digest)), settingUp_(digest_.empty())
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
    RzLabel_Repeat = new QLabel("Repeat it:", this);
    RzLabel_Repeat->setObjectName("RzLabel_Repeat");
    RzEdit_Repeat = new QLineEdit(this);
    RzEdit_Repeat->setObjectName("RzEdit_Repeat");
    RzEdit_Repeat->setEchoMode(QLineEdit::Password);
    RzEdit_Repeat->setStyleSheet("lineedit-password-character: 42");
    if (SettingUp()) {
        // Nothing to compare with yet: the dialog takes the password once, typed twice,
        // and keeps it (as a digest) for the next time.
        note += "\n\nNo browser password is set up on this computer yet. Type the published "
                "password in both fields; it is kept on this computer (as a salted digest, never "
                "in the clear) and asked for from then on.";
        RzBitBtn_Continue->setText("Set up and continue");
    } else {
        RzLabel_Repeat->hide();
        RzEdit_Repeat->hide();
    }
    RzLabel_Note = new QLabel(note, this);
    RzLabel_Note->setObjectName("RzLabel_Note");
    RzLabel_Note->setWordWrap(true);
    RzLabel_Note->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout(this);
    grid->addWidget(RzLabel_Enter, 0, 0);
    grid->addWidget(RzEdit_Password, 0, 1);
    grid->addWidget(RzLabel_Repeat, 1, 0);
    grid->addWidget(RzEdit_Repeat, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn_Continue);
    buttons->addWidget(RzBitBtn_Exit);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->addWidget(RzLabel_Note, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The whole note shows: the height follows the wrapped text at this width.
    constexpr int Width = 460;
    setFixedSize(Width, std::max(sizeHint().height(), heightForWidth(Width)));

    connect(RzBitBtn_Continue, &QPushButton::clicked, this, &TfrmDbPassword::RzBitBtn_ContinueClick);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &TfrmDbPassword::RzBitBtn_ExitClick);
}

void TfrmDbPassword::RzBitBtn_ContinueClick()
{
    const QString typed = RzEdit_Password->text();
    if (SettingUp()) {
        const QString repeated = RzEdit_Repeat->text();
        if (typed.isEmpty() || typed != repeated) {
            // Setting up is not a check: saying what is wrong gives nothing away.
            RzEdit_Password->clear();
            RzEdit_Repeat->clear();
            appMessages().warning(typed.isEmpty() ? "Type the published password in both fields."
                                                  : "The two passwords differ: type the published password "
                                                    "in both fields.");
            RzEdit_Password->setFocus();
            return;
        }
        digest_ = makeAccessCodeDigest(typed);
        if (storeDigest) storeDigest(digest_);
    }
    const bool ok = accessCodeMatches(digest_, typed);
    RzEdit_Password->clear();
    RzEdit_Repeat->clear();
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmDbPassword::RzBitBtn_ExitClick()
{
    RzEdit_Password->clear();
    RzEdit_Repeat->clear();
    done(QDialog::Rejected);
}

}  // namespace tarvik

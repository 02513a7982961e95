/*
 * Asks for the access code and closes with the outcome of the check. Whether a digest was handed
 * in decides the mode once, at construction: with one, the typed text is compared with it; without
 * one, a second field appears and a new digest is made and handed out first. Both modes then run
 * the same comparison and leave through done(), with the fields emptied beforehand.
 */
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

// settingUp_ reads the member digest_, not the parameter, which has been moved from by then; this
// relies on digest_ being declared before settingUp_ in the class. CustomizeWindowHint with just
// the title hint leaves the title bar without a close button.
DbPasswordDialog::DbPasswordDialog(std::string digest, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      digest_(std::move(digest)), settingUp_(digest_.empty())
{
    setObjectName("DbPasswordDialog");
    setWindowTitle("TARVIK - Database browser password");
    setModal(true);

    enterLabel = new QLabel("Enter password:", this);
    enterLabel->setObjectName("enterLabel");
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName("passwordEdit");
    passwordEdit->setEchoMode(QLineEdit::Password);
    // One "*" for each character typed.
    passwordEdit->setStyleSheet("lineedit-password-character: 42");
    continueButton = new QPushButton("Continue", this);
    continueButton->setObjectName("continueButton");
    continueButton->setDefault(true);
    exitButton = new QPushButton("Exit", this);
    exitButton->setObjectName("exitButton");
    // Push buttons in a dialog are auto-default unless told otherwise, so without this Enter would
    // press Exit while it has the focus.
    exitButton->setAutoDefault(false);

    QString note =
        "The password is fixed: it is the same for every builder and is published in the file "
        "\"DBpassword.txt\" in the file area of the builders' user group.";
    // The second field is created in both modes and merely hidden when unused, so the click
    // handlers can read and clear it without a null check.
    repeatLabel = new QLabel("Repeat it:", this);
    repeatLabel->setObjectName("repeatLabel");
    repeatEdit = new QLineEdit(this);
    repeatEdit->setObjectName("repeatEdit");
    repeatEdit->setEchoMode(QLineEdit::Password);
    repeatEdit->setStyleSheet("lineedit-password-character: 42");
    if (SettingUp()) {
        // Nothing to compare with yet: the dialog takes the password once, typed twice,
        // and keeps it (as a digest) for the next time.
        note += "\n\nNo browser password is set up on this computer yet. Type the published "
                "password in both fields; it is kept on this computer (as a salted digest, never "
                "in the clear) and asked for from then on.";
        continueButton->setText("Set up and continue");
    } else {
        repeatLabel->hide();
        repeatEdit->hide();
    }
    noteLabel = new QLabel(note, this);
    noteLabel->setObjectName("noteLabel");
    noteLabel->setWordWrap(true);
    // Plain text keeps the blank line in the set-up note, which rich text would fold into a space.
    noteLabel->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout(this);
    grid->addWidget(enterLabel, 0, 0);
    grid->addWidget(passwordEdit, 0, 1);
    grid->addWidget(repeatLabel, 1, 0);
    grid->addWidget(repeatEdit, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(continueButton);
    buttons->addWidget(exitButton);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->addWidget(noteLabel, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The whole note shows: the height follows the wrapped text at this width.
    constexpr int Width = 460;
    // heightForWidth gives -1 when the layout's height does not depend on its width; the size hint
    // then decides.
    setFixedSize(Width, std::max(sizeHint().height(), heightForWidth(Width)));

    connect(continueButton, &QPushButton::clicked, this, &DbPasswordDialog::continueClicked);
    connect(exitButton, &QPushButton::clicked, this, &DbPasswordDialog::exitClicked);
}

// Takes copies of the typed text before the fields are cleared. A failed set-up returns with the
// dialog still open; otherwise the dialog closes, whether the code matched or not.
void DbPasswordDialog::continueClicked()
{
    const QString typed = passwordEdit->text();
    if (SettingUp()) {
        const QString repeated = repeatEdit->text();
        // Two empty fields are equal, so emptiness needs its own test, or an empty password would
        // be set up.
        if (typed.isEmpty() || typed != repeated) {
            // Setting up is not a check: saying what is wrong gives nothing away.
            passwordEdit->clear();
            repeatEdit->clear();
            appMessages().warning(typed.isEmpty() ? "Type the published password in both fields."
                                                  : "The two passwords differ: type the published password "
                                                    "in both fields.");
            passwordEdit->setFocus();
            return;
        }
        // digest_ is replaced before the check below, which then compares the typed code with its
        // own new digest. Without a storeDigest callback the new digest lasts no longer than this
        // dialog.
        digest_ = makeAccessCodeDigest(typed);
        if (storeDigest) storeDigest(digest_);
    }
    const bool ok = accessCodeMatches(digest_, typed);
    passwordEdit->clear();
    repeatEdit->clear();
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

// Ends with the same result as a wrong code, so the caller cannot tell the two apart. During
// set-up nothing is handed to storeDigest.
void DbPasswordDialog::exitClicked()
{
    passwordEdit->clear();
    repeatEdit->clear();
    done(QDialog::Rejected);
}

}  // namespace tarvik

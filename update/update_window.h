#pragma once
// TfrmUpdate, " Quelta / TARVIK internet updates": looks for a newer release on the
// update server (its control file and its signed manifest), fetches the setup program,
// checks it against the manifest before asking anything, and starts it on the user's
// word, after which the program ends. The work is UpdateSession's, which tarvik-cli
// update runs too.
#include <QDialog>
#include <memory>
#include <string>

#include "update/update_control.h"
#include "update/update_session.h"
#include "update/update_settings.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tarvik {

class Frame;

class TfrmUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUpdate(Frame& frame, QWidget* parent = nullptr);
    ~TfrmUpdate() override;

    // The setup program has been started: the program is to end now.
    bool setupStarted() const { return setupStarted_; }
    // The control file's place in the temporary folder.
    std::string localControlPath() const;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private slots:
    void lookClicked();
    void getUpdateClicked();
    void cancelClicked();
    void helpClicked();
    void historyClicked();

private:
    // Run when the window opens and at the start of every look.
    void ResetUpdateWindow();
    // The setup program's place in the temporary folder.
    std::string localSetupPath() const;
    void build();
    void refreshLabels();
    // Lets pending events run (at most every few milliseconds during a transfer).
    void pump();
    void endDownload(bool showOffer);
    void showWarnings();
    void launchSetup();
    std::string tempFile(const std::string& name) const;

    QPushButton* lookButton;
    QPushButton* RzBitBtn_Exit;
    QPushButton* RzBitBtn_Help;
    QLabel* lookingLabel;
    QLabel* latestOnLabel;
    QLabel* installedLabel;
    QLabel* availableLabel;
    QLabel* actionMsgLabel;
    QLabel* report1Label;
    QLabel* report2Label;
    QLabel* report3Label;
    // The signed release the server offers (version, file, size), or why there is none.
    QLabel* releaseLabel;
    // An older release than the installed one; clear FTP allowed or used.
    QLabel* warningLabel;
    QProgressBar* progressBar;
    QLabel* bytesLabel;
    QPushButton* getUpdateButton;
    QPushButton* cancelButton;
    QPushButton* historyButton;
    QTimer* launchTimer;

    Frame& frame_;
    UpdateSettings settings_;
    InstalledVersion installed_;
    UpdateControl control_;
    ReportLines report_;
    std::string report2_, report3_;
    bool downloading_ = false;
    bool cancelRequested_ = false;
    bool launchTimeout_ = false;
    bool busy_ = false;  // a transfer or the launch is running: the window stays open
    bool setupStarted_ = false;
    std::unique_ptr<UpdateSession> session_;
    LookResult look_;
    qint64 lastPump_ = 0;
};

}  // namespace tarvik

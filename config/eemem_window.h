#pragma once
// TfrmEEMEM, "Load /save data to/from Quelta internal EEPROM": moves the whole EEMEM
// image between the controller and QueltaEemem.ini. Its buttons request slot 20 (Save)
// or 21 (Load); the thirteen exchanges run on the link's thread while the window shows
// their progress and stays responsive. A transfer asked for but not started goes with
// the window; once it runs, Exit is disabled and the window cannot be closed until it
// has ended (neither transfer offers Cancel: a load stopped halfway would leave the
// controller with two images mixed, and a save takes three seconds). Load first looks at
// the file: one that cannot be read is refused there, and defaults in place of a
// missing file or of values that are not numbers are sent only after the user agreed.
#include <QDialog>

#include "config/eemem_transfer.h"
#include "link/request_slots.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarvik {

class Frame;

class TfrmEEMEM : public QDialog {
    Q_OBJECT
public:
    // The window's help page, built into the program (it links to the maker's page).
    static constexpr const char* HelpPage = "qrc:/help/eemem.html";
    static constexpr int SlotSave = Slots::EememSave, SlotLoad = Slots::EememLoad;

    explicit TfrmEEMEM(Frame& frame, QWidget* parent = nullptr);
    ~TfrmEEMEM() override;

    void RzBitBtn_SaveEememClick();
    // False when nothing was asked for (a file that cannot be read, defaults declined,
    // a time offset that is not a number of hours, a transfer already under way).
    bool RzBitBtn_LoadEememClick();

    // A transfer is asked for or running.
    bool transferring() const { return slot_ >= 0; }
    // It is on the wire (the link has taken its slot).
    bool transferRunning() const;

public slots:
    // Escape: refused while a transfer runs.
    void reject() override;

signals:
    // A transfer of this window has ended (its result box has been shown): load is
    // "Load to EEMEM", else "Save from EEMEM". Also when it ended with nothing on the
    // wire (a failed status poll dropped it) or was abandoned (the program closing).
    void transferDone(bool load, bool ok);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QPushButton* RzBitBtn_SaveEemem;  // "Save from EEMEM"
    QPushButton* RzBitBtn_LoadEemem;  // "Load to EEMEM"
    QPushButton* RzBitBtn_Help;
    QPushButton* RzBitBtn_Exit;
    // Block n of 13 and the bytes moved, while a transfer runs.
    QProgressBar* eememProgressBar;
    QLabel* eememBytesLabel;

    void RzBitBtn_HelpClick();
    void beginTransfer(int slot);
    void transferStarted();
    void showProgress(int blocksDone);
    void endTransfer();
    void saveDone(const EememBlocks& r, const std::string& valeFolder);
    void loadDone(const EememOutcome& o);
    EememTransferHooks hooks();

    Frame& frame_;
    int slot_ = -1;  // the slot of the transfer asked for, -1 none
    bool started_ = false;
};

}  // namespace tarvik

#pragma once
// TfrmEEMEM, "Load /save data to/from Quelta internal EEPROM": moves the whole EEMEM
// image between the controller and QueltaEemem.ini. Its buttons only mark slot 20
// (Save) or 21 (Load); the transfers run from the frame's queue and work on the
// frame's image, never on the window, so closing the window under a running transfer
// is harmless. Load first looks at the file: one that cannot be read is refused there,
// and defaults in place of a missing file or of values that are not numbers are sent
// only after the user agreed.
#include <QDialog>

#include "config/eemem_transfer.h"

class QPushButton;

namespace tarvik {

class Frame;

class TfrmEEMEM : public QDialog {
    Q_OBJECT
public:
    // The window's help page, built into the program (it links to the maker's page).
    static constexpr const char* HelpPage = "qrc:/help/eemem.html";
    static constexpr int SlotSave = 20, SlotLoad = 21;

    explicit TfrmEEMEM(Frame& frame, QWidget* parent = nullptr);
    ~TfrmEEMEM() override;

    QPushButton* RzBitBtn_SaveEemem;  // "Save from EEMEM"
    QPushButton* RzBitBtn_LoadEemem;  // "Load to EEMEM"
    QPushButton* RzBitBtn_Help;
    QPushButton* RzBitBtn_Exit;

    void RzBitBtn_SaveEememClick();
    // False when nothing was asked for (a file that cannot be read, defaults declined).
    bool RzBitBtn_LoadEememClick();
    void RzBitBtn_HelpClick();

signals:
    // A transfer of this window has run (its result box has been shown): load is
    // "Load to EEMEM", else "Save from EEMEM".
    void transferDone(bool load, bool ok);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    Frame& frame_;
    EememLoadConsent loadConsent_;  // what the user agreed to for the Load asked for
};

// The two exchanges, with the hourglass and the result box; whether they succeeded.
bool SaveEememExchange(Frame& frame);                                        // slot 20
bool LoadEememExchange(Frame& frame, const EememLoadConsent& consent = {});  // slot 21

}  // namespace tarvik

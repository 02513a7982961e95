#pragma once
// TfrmHardware, "Tarvik -  Quelta hardware settings": the controller's 96-byte hardware
// block in lists and boxes. It reads the block through slot 22 when it opens and
// writes it back through slot 23 on "Save to Quelta"; bytes it does not edit go back
// as they were read. Nothing is kept on the PC. Both exchanges run on the link's thread;
// their answers come back here.
#include <QDialog>
#include <vector>

#include "config/hardware_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tarvik {

class Frame;

class TfrmHardware : public QDialog {
    Q_OBJECT
public:
    // The window's help page, built into the program (it links to the maker's page).
    static constexpr const char* HelpPage = "qrc:/help/hardware.html";
    explicit TfrmHardware(Frame& frame, QWidget* parent = nullptr);
    ~TfrmHardware() override;

    // The block as read (what the controller holds), and whether it has been read.
    const HardwareSettings& settings() const { return Settings; }
    bool readDone() const { return ReadDone; }

    // Slot 22: the read of the opening, after its 200 ms.
    void RequestRead();

public slots:
    void RzBitBtn_SaveClick();

protected:
    void showEvent(QShowEvent* e) override;

private slots:
    void RzChkBx_multiplierClick();
    void RzBitBtn_HelpClick();

private:
    // What the read brought; slot 23's answer.
    void TakeRead(bool read, const HardwareSettings& s);
    void TakeWrite(bool written, const HardwareSettings& block);

    void ShowSettings();
    HardwareView ControlsView() const;
    void UpdateTouchPanel();
    QComboBox* list(const char* field) const;

    // The block as read (what the controller holds), and what Save will write.
    HardwareSettings Settings;
    HardwareSettings PendingSave;
    bool ReadDone = false;

    // One combo box per list of hardwareLists(), in that order.
    std::vector<QComboBox*> Lists;
    QLabel* touchPanelLabel;
    QCheckBox *RzCheckBox_PwmMeter, *RzCheckBox_NineBPFs, *RzChkBx_multiplier;
    QSpinBox* RzSpinEdit_multiplier;
    QLabel* multiplierWarningLabel;
    QLineEdit *RzEdit_Callsign, *RzEdit_WelcomeText1, *RzEdit_WelcomeText2;
    QPushButton *RzBitBtn_Help, *RzBitBtn_Exit, *RzBitBtn_Save;

    Frame& frame_;
};

}  // namespace tarvik

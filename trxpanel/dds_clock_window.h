#pragma once
// TfrmDDSclock, "DDS clock, IF offsets": the synthesiser's reference clock, the LSB and
// USB IF offsets and the CW offset. Each "send" requests its slot with the value it
// sends; the link sends it on its own thread. "&Save" keeps the values in the EEMEM image and
// QueltaEemem.ini, so the next full EEMEM load carries them.
#include <QDialog>
#include <optional>
#include <QLineEdit>
#include "link/request_slots.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace tarvik {

class Frame;

// A numeric edit for Hz values: thousands separators, negatives in parentheses; typed
// text that is not a number goes back to the last value when editing ends.
class NumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumEdit(QWidget* parent = nullptr);
    int32_t value() const;
    void setValue(int32_t hz);

private:
    int32_t value_ = 0;
};

// Two arrow buttons side by side: "down" on the left, "up" on the right.
class HSpinButtons : public QWidget {
    Q_OBJECT
public:
    explicit HSpinButtons(QWidget* parent = nullptr);
    QToolButton* down() const { return down_; }
    QToolButton* up() const { return up_; }

private:
    QToolButton* down_;
    QToolButton* up_;
};

class TfrmDDSclock : public QDialog {
    Q_OBJECT
public:
    // The window's help page, built into the program (it links to the maker's page).
    static constexpr const char* HelpPage = "qrc:/help/dds_clock.html";
    static constexpr int SlotClock = Slots::DdsClock, SlotUsbOffset = Slots::DdsUsbOffset,
                         SlotLsbOffset = Slots::DdsLsbOffset, SlotCwOffset = Slots::DdsCwOffset;

    explicit TfrmDDSclock(Frame& frame, QWidget* parent = nullptr);
    ~TfrmDDSclock() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    int Increment = 10;
    // What each slot was last asked to send (the last click wins).
    int32_t PendingClock = 0, PendingUsb = 0, PendingLsb = 0, PendingCw = 0;
    bool PendingCwEnable = false;
    // The two offset sends' results, until both are known.
    std::optional<bool> UsbSent, LsbSent;

    QGroupBox* RzRG_Step;
    QButtonGroup* StepGroup;
    QSpinBox* RzSpinEdit_DDSclock;
    QPushButton* RzBitBtn_SendDDS;
    NumEdit* RzNumEdit_LSBoffset;
    NumEdit* RzNumEdit_USBoffset;
    HSpinButtons* RzSpinButtons_offsets;
    QPushButton* RzBitBtn_SendOffsets;
    QLabel* cwOffsetLabel;
    // What the last send did.
    QLabel* sendResultLabel;
    NumEdit* RzNumEdit_CWoffset;
    HSpinButtons* RzSpinButtons_CWoffset;
    QCheckBox* RzChBox_EnableCWoffset;
    QPushButton* RzBitBtn_SendCWoffset;
    QPushButton* RzBitBtn_Save;
    QPushButton* RzBitBtn_Exit;
    QPushButton* RzBitBtn_Help;

    // Handlers.
    void RzRG_StepClick(int increment);
    void RzBitBtn_SendDDSClick();
    void RzBitBtn_SendOffsetsClick();
    void RzBitBtn_SendCWoffsetClick();
    void RzSpinButtons_offsetsClick(bool downButton);
    void RzSpinButtons_CWoffsetClick(bool downButton);
    void RzChBox_EnableCWoffsetClick();
    void RzBitBtn_SaveClick();
    void RzBitBtn_HelpClick();

    // What the last send did, in the window.
    void ShowSendResult(const QString& what, bool sent);
    void ShowOffsetsResult();

    void buildControls();
    void FormShow();
    void releaseSlots();

    Frame& frame_;
};

}  // namespace tarvik

#pragma once
// TfrmRTC, "Quelta Real Time Clock configuration": reads which clock chip the hardware
// block names (slot 11), then the chip's date and time, frequency output, trimming and
// the local time offset, and sends each of them on its own "Send". Every change acts on
// the controller at once; nothing is kept on the PC.
#include <QDateTime>
#include <QDialog>
#include <array>
#include <functional>

#include "config/hardware_link.h"
#include "config/rtc_logic.h"

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tarvik {

class Frame;

class TfrmRTC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRTC(Frame& frame, QWidget* parent = nullptr);
    ~TfrmRTC() override;

    // Ask the link for a register's exchanges: send (then the chip's settle and the
    // read), or read alone. Each register has its own slots, so two sends asked for
    // before the link reaches them both go out with what was asked.
    void SendByte(RtcReg r, uint8_t value);  // 3, 5, 7, 9
    void ReadByte(RtcReg r);                 // 4, 6, 8, 10

    // The PC clock in UTC (tests set their own).
    std::function<QDateTime()> PcClockUtc;

private:
    RtcKind Kind = RtcUnknown;
    bool KindRead = false;

    QLabel* RzLabel_RtcKind;
    QGroupBox* dateTimeGroup;
    // Year, month, day, hour, minute, second, each with its up/down buttons.
    std::array<QLineEdit*, 6> numEdits{};
    std::array<QToolButton*, 6> upButtons{}, downButtons{};
    QPushButton *sendTimeButton, *setUtcButton;
    // When the date and time shown were read from the clock; reads them again.
    QLabel* timeReadLabel;
    QPushButton* readTimeButton;
    QGroupBox *offsetGroup, *atrGroup, *agingGroup;
    QDoubleSpinBox *offsetSpinBox, *atrSpinBox, *agingSpinBox;
    QPushButton *sendOffsetButton, *sendAtrButton, *sendAgingButton;
    // The three frequency-output panels: ISL1220, PCF8563, DS3231.
    std::array<QGroupBox*, 3> foutGroups{};
    std::array<QComboBox*, 3> foutCombos{};
    std::array<QPushButton*, 3> sendFoutButtons{};
    QPushButton* RzBitBtn_Exit;

    // Ask the link for the slot exchanges; each carries what it sends, and its answer
    // comes back to the window.
    void ReadKind();                         // 11 (then the chip's reads)
    void SendTime(const RtcDateTime& t);     // 1 (then the read)
    void ReadTime();                         // 2

    // The six edits as a date and time (unparsable fields read as -1).
    RtcDateTime EditsDateTime() const;
    void ShowDateTime(const RtcDateTime& t);
    void ShowKind();
    // The output list of the fitted chip (null for none).
    QComboBox* FoutList() const;

    // Handlers.
    void sendTimeClicked();
    void setUtcClicked();
    void SendRegisterClick(RtcReg r);
    void SpinClick(RtcUnit unit, int direction);
    // The corrections made while the user types.
    void EditChanged(int field);

    void TakeKind(bool read, RtcKind kind);
    void TakeTime(bool read, const RtcDateTime& t);
    void TakeByte(RtcReg r, uint8_t b);
    void setDateTimeEnabled(bool on);
    Frame& frame_;
    bool showing_ = false;  // the window itself is filling the edits
};

}  // namespace tarvik

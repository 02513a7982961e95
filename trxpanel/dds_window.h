#pragma once
// TfrmDDS: the transceiver's two VFOs, their settings and meters, run from the PC.
// It never talks to the controller from a handler: a handler takes what is to be sent
// and requests its slot with it (the Request* methods); the exchange runs on the
// link's thread when the slot comes round, and its result comes back to the window
// (the Take*/Show* methods). Presence comes from the model, and the transceiver's
// status is shared there with the CAT server.
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "trxpanel/dds_command.h"
#include "trxpanel/dds_indicators.h"
#include "trxpanel/dds_link.h"
#include "trxpanel/dds_shared.h"
#include "trxpanel/dds_status.h"
#include "trxpanel/manual_entry.h"
#include "trxpanel/meter_scale.h"
#include "trxpanel/tuning_guard.h"
#include "link/request_slots.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;

namespace tarvik {

class ScaledMeter;
class SegmentMeter;
class SpinButtons;
class Frame;

class TfrmDDS : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlotStatus = Slots::DdsStatus, SlotMox = Slots::DdsMox,
                         SlotFrequency = Slots::DdsFrequency, SlotCommand = Slots::DdsCommand,
                         SlotFullScale = Slots::DdsFullScale, SlotPower = Slots::DdsPower;

    explicit TfrmDDS(Frame& frame, QWidget* parent = nullptr);
    ~TfrmDDS() override;

    // Panel state.
    DdsStatus Status;
    uint8_t StatusBlock[DdsStatus::Size] = {};
    uint8_t PowerBlock[6] = {};
    DdsCommand Command;
    FrequencyWrite Frequency;
    ManualEntry Entry;
    uint16_t DdsFullScaleFwd = 0;  // 0 until "$$$SWR_F" has been read
    uint16_t DdsFullScaleRef = 0;
    int TuningStep = 10;
    bool Closing = false;
    // The controller answered its last status poll. While it does not, the panel is
    // dimmed, says so, and its controls send nothing.
    bool Present = true;
    // A status that can be right has been read since the window opened.
    bool StatusSeen = false;
    TuningGuard Guard;

    // Controls, by their documented names.
    std::array<QLabel*, 2> RzLabel_VFO{};     // RzLabel_VFOA, RzLabel_VFOB
    std::array<QLabel*, 2> RzLabel_Letter{};  // RzLabel_A, RzLabel_B
    std::array<SpinButtons*, 2> RzSpin_VFO{};
    std::array<QPushButton*, 2> RzBitBtn_Filter{}, RzBitBtn_IP3{}, RzBitBtn_Transmit{};
    std::array<std::array<QPushButton*, 3>, 2> RzBitBtn_Colour{};  // green, yellow, red
    std::array<std::array<QCheckBox*, 4>, 2> RzChBx_Mode{};        // LSB, USB, CWL, CWH
    std::array<QLabel*, 2> RzLabel_Band{};
    std::array<SpinButtons*, 2> RzSpinButtons_Band{};
    QGroupBox* RzRG_Step;
    QButtonGroup* StepGroup;
    QPushButton *RzBitBtn_ABswap, *RzBitBtn_AtoB, *RzBitBtn_BtoA, *RzBitBtn_RIT, *RzBitBtn_XIT,
        *RzBitBtn_Split, *RzBitBtn_DNR, *RzBitBtn_Atten, *RzBitBtn_Mox;
    QFrame *RzPanel_Smeter, *RzPanel_SWRmeter;
    SegmentMeter *RzMeter_Smeter, *RzMeter_Fwd, *RzMeter_Ref, *RzMeter_SWR;
    std::array<QLabel*, 3> RzLabel_Fwd{}, RzLabel_Ref{};
    ScaledMeter *SmeterScale, *FwdScale, *RefScale, *SwrScale;
    // Our own short notes: the controller is absent, a typed frequency was refused.
    QLabel* RzLabel_Note;
    QTimer* Timer_freq;
    QTimer* Timer_Close;
    // Armed when a command stops Timer_freq: brings the poll back if that command
    // never runs (a failed status poll drops every pending slot).
    QTimer* Timer_Resume;
    // Clears a refusal note after a few seconds.
    QTimer* Timer_Note;
    // A typed frequency's eighth digit stays on show for half a second before it goes.
    QTimer* Timer_Entry;

    // The slot requests: each takes what it sends now (the last request wins).
    void RequestStatus();     // 16
    void RequestMox();        // 17
    void RequestFrequency();  // 18, Frequency
    void RequestCommand();    // 19, Command
    void RequestFullScale();  // 33
    void RequestPower();      // 34

    void ShowDdsStatus();
    void ShowFrequency(Vfo v);
    void ShowIndicators();
    void ShowPower();
    void ShowFullScaleLabels();
    // Follows the controller's presence (the model's signal).
    void ShowPresence(bool present, bool force = false);
    // Opened again while its close is running: the close is called off.
    void Reopen();

    // Handlers (public so tests drive them as a click would).
    void Timer_freqTimer();
    void Timer_CloseTimer();
    void Timer_ResumeTimer();
    void Timer_EntryTimer();
    void FilterClick(Vfo v);
    void IP3Click(Vfo v);
    void ModePress(Vfo v, int mode);
    void ColourClick(Vfo v, int set);
    void BandStep(Vfo v, bool up);
    void DisplayLeftClick(Vfo v);
    void DisplayRightClick(Vfo v, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
    void Tune(Vfo v, int direction);
    // Another window's "Tune" (the memories window's): the active VFO to a frequency
    // and mode, as typed digits and a mode box send them (slots 18 and 19). False when
    // nothing could be sent: no controller, or a frequency outside the receiver's range.
    bool TuneTo(int32_t hz, int mode);
    void RzBitBtn_MoxClick();
    // The form's own key handling, ahead of its controls: true when the key was used.
    bool FormKeyDown(int key);
    void FormMouseWheel(int direction);

signals:
    // The close has run its course; the owner frees the window now.
    void closeFinished();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void InitDdsPanel();
    void buildVfoPanel(int i, QWidget* panel);
    void buildControls();
    void SendDdsCommand(char letter, Vfo v, int value, bool stopsPolling);
    void ShowEntry();
    void ShowActiveVfo(const DdsIndicators& d);
    // A status read (ok: it may be shown): the panel's tuned frequencies are kept while
    // their writes are on their way. publish: tell the shared state (not for a status
    // the CAT server published itself).
    void TakeStatus(const DdsStatusRead& r, bool publish = true);
    void EnterFrequency(Vfo v, int32_t hz);
    void ShowNote(const QString& text, bool stays);
    bool writePendingFor(Vfo v) const;

    Frame& frame_;
    // Frequency writes requested and not yet answered, by request number: the VFO each
    // is for. A write's answer settles it and every earlier one (replaced, or answered).
    std::map<uint64_t, Vfo> writes_;
    uint64_t writeSeq_ = 0;
    // A command requested and not yet answered (its number), 0: none.
    uint64_t commandSeq_ = 0, commandOpen_ = 0;
    // A typed frequency waiting for Timer_Entry.
    std::optional<std::pair<Vfo, int32_t>> pendingEntry_;
    // The close runs in two steps: 0 not closing, 1 the first wait, 2 the second.
    int closeStep_ = 0;
    // The transceiver's status, shared with the CAT server through the model.
    std::shared_ptr<DdsShared> shared_;
    DdsShared::Subscription heard_;
    // Controls that send something; disabled while the controller is absent.
    std::vector<QWidget*> sending_;
};

}  // namespace tarvik

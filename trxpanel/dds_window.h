#pragma once
// TfrmDDS: the transceiver's two VFOs, their settings and meters, run from the PC.
// It never talks to the controller from a handler: a handler takes what is to be sent
// and requests its slot with it (the Request* methods); the exchange runs on the
// link's thread when the slot comes round, and its result comes back to the window
// (the Take*/Show* methods). What the panel knows and decides is its DdsPanelLogic;
// the window mirrors it into its controls. Presence comes from the model, and the
// transceiver's status is shared there with the CAT server.
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/dds_shared.h"
#include "link/request_slots.h"
#include "trxpanel/dds_indicators.h"
#include "trxpanel/dds_panel_logic.h"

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

    // What the panel knows and decides; the window mirrors it into its controls.
    const DdsPanelLogic& logic() const { return logic_; }

    // A status read (ok: it may be shown): the panel's tuned frequencies are kept while
    // their writes are on their way. publish: tell the shared state (not for a status
    // the CAT server published itself).
    void TakeStatus(const DdsStatusRead& r, bool publish = true);
    // "$$$SWR_F" (slot 33): asked for at opening on the USB route.
    void RequestFullScale();
    // Opened again while its close is running: the close is called off.
    void Reopen();
    // Another window's "Tune" (the memories window's): the active VFO to a frequency
    // and mode, as typed digits and a mode box send them (slots 18 and 19). False when
    // nothing could be sent: no controller, or a frequency outside the receiver's range.
    bool TuneTo(int32_t hz, int mode);

    // The timers' handlers: tests on virtual time turn the timers by calling them.
    void Timer_freqTimer();
    void Timer_CloseTimer();
    void resumeTimerTimeout();
    void entryTimerTimeout();
    // The filter button's handler; it keeps its own guard for a controller that is
    // absent (the button is disabled then) or a CW mode (the button is hidden then).
    void FilterClick(Vfo v);

signals:
    // The close has run its course; the owner frees the window now.
    void closeFinished();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    // Controls, by their documented names; arrays hold the A and B controls
    // ("RzLabel_VFOA", "RzLabel_VFOB", ...).
    std::array<QLabel*, 2> RzLabel_VFO{};
    std::array<QLabel*, 2> letterLabels{};  // RzLabel_A, RzLabel_B
    std::array<SpinButtons*, 2> RzSpin_VFO{};
    std::array<QPushButton*, 2> RzBitBtn_Filter{}, RzBitBtn_IP3{}, RzBitBtn_Transmit{};
    std::array<std::array<QPushButton*, 3>, 2> colourButtons{};  // RzBitBtn_Green_A, _Yellow_, _Red_
    std::array<std::array<QCheckBox*, 4>, 2> modeChecks{};       // RzChBx_LSB_A, _USB_, _CWL_, _CWH_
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
    QLabel* noteLabel;
    QTimer* Timer_freq;
    QTimer* Timer_Close;
    // Armed when a command stops Timer_freq: brings the poll back if that command
    // never runs (a failed status poll drops every pending slot).
    QTimer* resumeTimer;
    // Clears a refusal note after a few seconds.
    QTimer* noteTimer;
    // A typed frequency's eighth digit stays on show for half a second before it goes.
    QTimer* entryTimer;

    // The slot requests: each takes what it sends now (the last request wins).
    void RequestStatus();     // 16
    void RequestMox();        // 17
    void RequestFrequency();  // 18, Frequency
    void RequestCommand();    // 19, Command
    void RequestPower();      // 34

    void ShowDdsStatus();
    void ShowFrequency(Vfo v);
    void ShowIndicators();
    void ShowPower();
    void ShowFullScaleLabels();
    // Follows the controller's presence (the model's signal).
    void ShowPresence(bool present, bool force = false);

    // Handlers.
    void IP3Click(Vfo v);
    void ModePress(Vfo v, int mode);
    void ColourClick(Vfo v, int set);
    void BandStep(Vfo v, bool up);
    void DisplayLeftClick(Vfo v);
    void DisplayRightClick(Vfo v, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
    void Tune(Vfo v, int direction);
    void RzBitBtn_MoxClick();
    // The form's own key handling, ahead of its controls: true when the key was used.
    bool FormKeyDown(int key);
    void FormMouseWheel(int direction);

    void InitDdsPanel();
    void buildVfoPanel(int i, QWidget* panel);
    void buildControls();
    void SendDdsCommand(char letter, Vfo v, int value, bool stopsPolling);
    void ShowEntry();
    void ShowActiveVfo(const DdsIndicators& d);
    void EnterFrequency(Vfo v, int32_t hz);
    void ShowNote(const QString& text, bool stays);

    Frame& frame_;
    DdsPanelLogic logic_;
    // The transceiver's status, shared with the CAT server through the model.
    std::shared_ptr<DdsShared> shared_;
    DdsShared::Subscription heard_;
    // Controls that send something; disabled while the controller is absent.
    std::vector<QWidget*> sending_;
};

}  // namespace tarvik

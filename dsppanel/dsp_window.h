#pragma once
// TfrmDSP, "Brenvale DSP control": the live view of the DSP. A thin window over
// DspPanelLogic: it holds the controls, runs the timers, asks the link for the panel's
// slots (each request carries what it sends; the exchange runs on the link's thread)
// and mirrors the logic and the results into its controls. Presence comes from the
// model's presenceChanged.
#include <QWidget>
#include <array>
#include <memory>

#include "dsppanel/dsp_panel_logic.h"

class QCheckBox;
class QScrollArea;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTableView;
class QTimer;

namespace tarvik {

class Frame;
class DimOverlay;
class ScaledMeter;
class SegmentMeter;
class DspGridModel;
class MeterModel;
class GainModel;

class TfrmDSP : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDSP(Frame& frame, QWidget* parent = nullptr);
    ~TfrmDSP() override;

    DspPanelLogic& logic() { return logic_; }
    // True once the two-step close has finished (the slots run nothing after it).
    bool closeDone() const { return closeDone_; }
    bool closing() const { return closing_; }
    // Opened again while its close is running: the close is called off.
    void Reopen();

    // What the panel holds, whole; it scrolls in less room (down to the minimum).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The panel's help page, shipped inside the program.
    static constexpr const char* HelpPage = "qrc:/help/dsp_panel.html";

public slots:
    void Timer_DSPTimer();
    void Timer_TelemTimer();
    void Timer_CloseTimer();
    void Timer_UnblockChBoxClicksTimer();
    // Opens the value editor of a grid's focused row (the popup).
    void openEditor(int grid, int rowInGrid);
    void gridMousePressed(int grid, int column);
    void ValueEdited(int grid);
    void SetBackupValue();
    void Set254Value();
    void SwitchClicked(SwitchBox box);
    void RzBitBtn_ModeClick();
    void RzBitBtn_QROQRPClick();
    void RzBitBtn_WidthSpotClick();
    void SelectColourSet(int n);
    void RzBitBtn_BkpClick();
    void RzBitBtn_ZeroMaxMinClick();
    void RzBitBtn_HelpClick();
    void SetTelemetrySource(char route);
    void UpdateBackupMenus();
    void UpdateColourButtons();
    void ShowSwitches();
    // Follows the controller's presence (the model's presenceChanged).
    void ShowPresence(bool present, bool force = false);

    // The panel's requests of the link, and what their exchanges brought.
    void RequestStatus();
    void RequestTelemetry();
    void RequestFullScale();
    void TakeStatus(const DspStatusRead& r);
    void TakeTelemetry(const DspTelemetryRead& r);
    void TakeFullScale(const DspFullScaleRead& r);
    // The serial route: the frame the DSP sent on its own, read from its port.
    void ReadSerialTelemetry();
    bool anySpinShowing() const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QScrollArea* Scroll = nullptr;
    // The controller answered its last status poll. While it does not, the displays
    // are veiled with a "No controller" note and the controls that send are disabled.
    bool Present = true;
    DimOverlay *MetersVeil, *GridsVeil;

    // Controls (tests find them by their object names).
    // Grids, editors and menus.
    std::array<QTableView*, 3> grids{};
    std::array<QDoubleSpinBox*, 3> spins{};
    std::array<QMenu*, 3> popupMenus{};
    std::array<QAction*, 3> set254Items{}, backupItems{};
    QCheckBox* RzChBox_LockXparams;
    QPushButton* RzBitBtn_Help;
    QPushButton* RzBitBtn_Close;
    QLabel* RzLabel_Telem;
    // Meter area.
    QTableView* dxDBGrid_Meter;
    QTableView* dxDBGrid_Gain;
    QLabel *RzLabel_GainLeft, *RzLabel_GainRight, *RzLabel_AD603, *RzLabel_DAC,
        *RzLabel_AD603gain, *RzLabel_ADC, *RzLabel_AGC;
    SegmentMeter *RzMeter_Smeter, *RzMeter_Fwd, *RzMeter_Ref, *RzMeter_SWR;
    QLabel *RzLabel_S1, *RzLabel_S5, *RzLabel_S9, *RzLabel_S930, *RzLabel_ss, *RzLabel_Hang,
        *RzLabel_Spike;
    std::array<QLabel*, 3> fwdLabels{}, refLabels{};
    ScaledMeter *SmeterScale, *FwdScale, *RefScale, *SwrScale;
    QLabel* RzPanel_RT;
    QCheckBox* RzChBox_Lock;
    QPushButton* RzBitBtn_ZeroMaxMin;
    // Right-hand panel.
    std::array<QCheckBox*, BoxCount> switchBoxes{};
    QPushButton *RzBitBtn_QROQRP, *RzBitBtn_WidthSpot, *RzBitBtn_Mode, *RzBitBtn_Green,
        *RzBitBtn_Yellow, *RzBitBtn_Red, *RzBitBtn_Bkp;
    QLabel *RzLabel_QROQRP, *RzLabel_RxFilter;
    // Timers.
    QTimer *Timer_DSP, *Timer_Telem, *Timer_Close, *Timer_UnblockChBoxClicks, *Timer_UnBlockSpot,
        *Timer_SpotFlash;

    void buildMeterArea(QWidget* host);
    void buildGrids(QWidget* host);
    void buildRightPanel(QWidget* host);
    // The logic's slot requests, on the link with what the logic holds now.
    void requestSlot(int slot);
    void cancelSlots();
    void showTelemetry();
    void showPowerScales();

    Frame& frame_;
    DspPanelLogic logic_;
    std::array<DspGridModel*, 3> models_{};
    MeterModel* meterModel_;
    GainModel* gainModel_;
    bool closeDone_ = false;
    bool closing_ = false;
    int closeStep_ = 0;
    bool modeClick_ = false;  // the mode button's write is being asked for
    // Whether a status read brings the set values too: read and updated on the link's
    // thread only, by the status exchanges.
    std::shared_ptr<DspRebuildTracker> tracker_ = std::make_shared<DspRebuildTracker>();
    bool showing_ = false;  // setting controls from the status, not the user
    bool lockedBeforeClose_ = false;
};

}  // namespace tarvik

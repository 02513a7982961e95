#pragma once
// TfrmDebug, "ATmega2560 internal variable display": the variables and registers the
// controller's firmware publishes, and its I/O ports, on request ("All", "Var") or at
// a chosen period through slot 37.
#include <QWidget>
#include <vector>

#include "debug/debug_reply.h"

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTimer;

namespace tarvik {

class DebugGrid;
class DebugTableModel;
class Frame;
struct DebugReply;

class TfrmDebug : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlotDebug = 37;
    enum RequestFlag { RequestVars = 1, RequestPorts = 2 };
    // The splitter never lets the variables pane be narrower than this.
    static constexpr int MinSplitterPosition = 360;

    explicit TfrmDebug(Frame& frame, QWidget* parent = nullptr);
    ~TfrmDebug() override;

    // Applies the saved layout and options; layout changes are saved from here on.
    void SetupDebugWindow();
    // "$$$DBG_V" into the variables grid, then "$$$DBG_P" into the ports grid, as the
    // flags ask; then lets pending window messages run once.
    void RequestDebugData(int flags);
    // Slot 37's exchange: the ticked auto boxes, and a button request that found the
    // link busy.
    void ServiceDebugSlot();

    // The rows of the latest reply (one list for both requests).
    std::vector<TVarDataObj> VarDataList;
    DebugFailureCounters Counters;
    bool Closing = false;
    bool LayoutLoaded = false;
    // Set when the window closed while another window's exchange was on the wire: the
    // device reset is left to slot 37, after that exchange.
    bool ResetPending = false;

    // Controls, by their names.
    QFrame* RzPanel_Tools;
    QPushButton* RzBitBtn_All;
    QPushButton* RzBitBtn_Var;
    QCheckBox* RzChBx_AutoVars;
    QCheckBox* RzChBx_AutoPorts;
    QLabel* RzLabel_Refresh;
    QDoubleSpinBox* RzSpinEdit_Refresh;
    QPushButton* RzBitBtn_Exit;
    QSplitter* RzSplitter_Debug;
    DebugTableModel* dxMemData_DebugA;
    DebugTableModel* dxMemData_DebugB;
    DebugGrid* dxDBGrid_DebugA;
    DebugGrid* dxDbGrid_DebugB;
    QTimer* Timer_Refresh;
    // Shown by the frame in place of its own "View" menu while this window is active.
    QMenu* Menu_View;
    QAction* Menu_ViewAll;
    QAction* Menu_ViewVar;
    QAction* Menu_ViewAutoVars;
    QAction* Menu_ViewAutoPorts;

    // Handlers (public so tests drive them as a click would).
    void RzBitBtn_AllClick();
    void RzBitBtn_VarClick();
    void RzBitBtn_ExitClick();
    void RzChBx_AutoVarsClick();
    void RzChBx_AutoPortsClick();
    void RzSpinEdit_RefreshChange();
    void Timer_RefreshTimer();
    // The value columns fill their grids; the layout is saved once set up.
    void FitColumns();

    // The refresh period the spin box gives, in milliseconds.
    int refreshIntervalMs() const;
    // An exchange of this window is on the stack.
    bool busy() const { return busy_ > 0; }

signals:
    // The window has closed and none of its exchanges is on the stack: free it now.
    void closeFinished();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void ButtonRequest(int flags);
    void ShowReply(DebugTableModel* table, const DebugReply& reply);
    void ApplyRefresh();
    void SaveOptions();
    void SaveLayout();
    void leaveExchange();

    Frame& frame_;
    int busy_ = 0;
    // Button requests that found another exchange on the wire, served by slot 37.
    int pendingButtons_ = 0;
    // The splitter position as last applied or dragged (the pane widths are not
    // settled while the window is hidden).
    int splitterPos_ = MinSplitterPosition;
    bool fitting_ = false;
    bool closeSignalled_ = false;
};

}  // namespace tarvik

#pragma once
// TfrmDebug, "ATmega2560 internal variable display": the variables and registers the
// controller's firmware publishes, and its I/O ports, on request ("All", "Var") or at
// a chosen period. Every request goes through slot 37 and runs on the link's thread,
// the reply's wait of up to 4 seconds included; the rows come back to the window.
#include <QWidget>
#include <atomic>
#include <memory>
#include <vector>

#include "debug/debug_reply.h"
#include "link/request_slots.h"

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
    static constexpr int SlotDebug = Slots::DebugMonitor;
    enum RequestFlag { RequestVars = 1, RequestPorts = 2 };
    // The splitter never lets the variables pane be narrower than this.
    static constexpr int MinSplitterPosition = 360;

    explicit TfrmDebug(Frame& frame, QWidget* parent = nullptr);
    ~TfrmDebug() override;

    // Applies the saved layout and options; layout changes are saved from here on.
    void SetupDebugWindow();
    // The window is closing: a wait for an answer ends at its next turn.
    bool closing() const { return Closing; }

    // The refresh timer's tick (public so tests turn it on virtual time).
    void refreshTimerTick();

signals:
    // The window has closed: free it now (an answer still on its way is dropped).
    void closeFinished();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks for slot 37: "$$$DBG_V" into the variables grid, then "$$$DBG_P" into the
    // ports grid, as the flags, the buttons clicked and not yet served and the ticked
    // auto boxes ask. A request the link has not taken yet is replaced, with nothing
    // asked for dropped.
    void RequestDebugData(int flags);

    // The rows of the latest reply (one list for both requests).
    std::vector<TVarDataObj> VarDataList;
    DebugFailureCounters Counters;
    bool Closing = false;
    bool LayoutLoaded = false;

    // Controls, by their names.
    QFrame* toolsPanel;
    QPushButton* allButton;
    QPushButton* varButton;
    QCheckBox* autoVarsCheck;
    QCheckBox* autoPortsCheck;
    QLabel* refreshLabel;
    QDoubleSpinBox* refreshSpinBox;
    QPushButton* RzBitBtn_Exit;
    QSplitter* splitter;
    DebugTableModel* dxMemData_DebugA;
    DebugTableModel* dxMemData_DebugB;
    DebugGrid* dxDBGrid_DebugA;
    DebugGrid* dxDbGrid_DebugB;
    QTimer* refreshTimer;
    // Shown by the frame in place of its own "View" menu while this window is active.
    QMenu* Menu_View;
    QAction* Menu_ViewAll;
    QAction* Menu_ViewVar;
    QAction* Menu_ViewAutoVars;
    QAction* Menu_ViewAutoPorts;

    // Handlers.
    void allClicked();
    void varClicked();
    void RzBitBtn_ExitClick();
    void autoVarsClicked();
    void autoPortsClicked();
    void refreshChanged();
    // The value columns fill their grids; the layout is saved once set up.
    void FitColumns();

    // The refresh period the spin box gives, in milliseconds.
    int refreshIntervalMs() const;

    void buildControls();
    void ShowReply(DebugTableModel* table, const DebugReply& reply);
    void ApplyRefresh();
    void SaveOptions();
    void SaveLayout();

    Frame& frame_;
    // Set on close; the wait on the link's thread looks at it at every turn.
    std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
    // Buttons clicked whose request has not been answered yet, and the number of the
    // last click: an answer clears them only when no click came after its request.
    int pendingButtons_ = 0;
    int clicks_ = 0;
    // The splitter position as last applied or dragged (the pane widths are not
    // settled while the window is hidden).
    int splitterPos_ = MinSplitterPosition;
    bool fitting_ = false;
    bool closeSignalled_ = false;
};

}  // namespace tarvik

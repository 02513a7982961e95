/*
 * Builds the monitor window with its two grids and fills them from the controller. The All and Var
 * buttons, their menu twins and the refresh timer end in RequestDebugData, which hands one
 * exchange to the link; the result comes back to ShowReply, which fills a grid or keeps the old
 * rows. SetupDebugWindow has to follow construction: until it sets LayoutLoaded, option changes
 * and column moves are not written to the settings. Once closeEvent sets Closing, new requests,
 * late replies and the layout saves made by FitColumns stop.
 */
#include "debug/debug_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"
#include "debug/debug_grid.h"
#include "debug/debug_link.h"
#include "link/device_layer.h"
#include "link/usb_link.h"
#include "link/usb_session.h"
#include "widgets/decimal_point.h"

namespace tarvik {

namespace {

using Col = DebugTableModel::Column;

// The variables grid's columns beyond the value column, and the scroll bar and
// borders, leave this much less for the value column.
constexpr int FitMargin = 21;

QLabel* paneHeader(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setContentsMargins(4, 2, 4, 2);
    return l;
}

}  // namespace

// The controls come first because the timer's interval is read from refreshSpinBox. The timer is
// left stopped here; ApplyRefresh starts it when an auto box is ticked.
TfrmDebug::TfrmDebug(Frame& frame, QWidget* parent) : QWidget(parent), frame_(frame)
{
    setObjectName("frmDebug");
    setWindowTitle("ATmega2560 internal variable display");
    buildControls();
    refreshTimer = new QTimer(this);
    refreshTimer->setObjectName("refreshTimer");
    refreshTimer->setInterval(refreshIntervalMs());
    connect(refreshTimer, &QTimer::timeout, this, &TfrmDebug::refreshTimerTick);
}

TfrmDebug::~TfrmDebug() = default;

void TfrmDebug::buildControls()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    toolsPanel = new QFrame(this);
    toolsPanel->setObjectName("toolsPanel");
    toolsPanel->setAutoFillBackground(true);
    QPalette pal = toolsPanel->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xF0, 0xC0));
    toolsPanel->setPalette(pal);
    auto* tools = new QHBoxLayout(toolsPanel);
    tools->setContentsMargins(6, 4, 6, 4);
    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(text, toolsPanel);
        b->setObjectName(name);
        return b;
    };
    allButton = button("All", "allButton");
    varButton = button("Var", "varButton");
    autoVarsCheck = new QCheckBox("Auto variables", toolsPanel);
    autoVarsCheck->setObjectName("autoVarsCheck");
    autoPortsCheck = new QCheckBox("Auto ports", toolsPanel);
    autoPortsCheck->setObjectName("autoPortsCheck");
    refreshLabel = new QLabel("Auto refesh (sec)", toolsPanel);
    refreshLabel->setObjectName("refreshLabel");
    refreshSpinBox = new QDoubleSpinBox(toolsPanel);
    refreshSpinBox->setObjectName("refreshSpinBox");
    refreshSpinBox->setDecimals(1);
    useDecimalPoint(refreshSpinBox);
    refreshSpinBox->setSingleStep(0.1);
    refreshSpinBox->setRange(0.2, 100.0);
    refreshSpinBox->setValue(2.0);
    RzBitBtn_Exit = button("Exit debug", "RzBitBtn_Exit");
    tools->addWidget(allButton);
    tools->addWidget(varButton);
    tools->addSpacing(12);
    tools->addWidget(autoVarsCheck);
    tools->addWidget(autoPortsCheck);
    tools->addSpacing(12);
    tools->addWidget(refreshLabel);
    tools->addWidget(refreshSpinBox);
    tools->addStretch(1);
    tools->addWidget(RzBitBtn_Exit);
    main->addWidget(toolsPanel);

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("splitter");
    splitter->setHandleWidth(10);
    splitter->setOpaqueResize(true);
    splitter->setChildrenCollapsible(false);

    auto* left = new QWidget(splitter);
    left->setObjectName("varsPanel");
    left->setMinimumWidth(MinSplitterPosition);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    ll->addWidget(paneHeader("User specified variables and registers", left));
    dxMemData_DebugA = new DebugTableModel({"Id", "Name  ", "   Value", "VARTYPE", "SHOWAS"}, this);
    dxMemData_DebugA->setObjectName("dxMemData_DebugA");
    dxDBGrid_DebugA = new DebugGrid(dxMemData_DebugA, {22, 75, 220, 0, 0}, {Col::ColVARTYPE, Col::ColSHOWAS}, left);
    dxDBGrid_DebugA->setObjectName("dxDBGrid_DebugA");
    ll->addWidget(dxDBGrid_DebugA);

    auto* right = new QWidget(splitter);
    right->setObjectName("portsPanel");
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    rl->addWidget(paneHeader("I/O ports", right));
    dxMemData_DebugB = new DebugTableModel({"Id", "   Name", "   Value", "VARTYPE", "SHOWAS"}, this);
    dxMemData_DebugB->setObjectName("dxMemData_DebugB");
    dxDbGrid_DebugB = new DebugGrid(dxMemData_DebugB, {0, 50, 160, 0, 0},
                                    {Col::ColID, Col::ColVARTYPE, Col::ColSHOWAS}, right);
    dxDbGrid_DebugB->setObjectName("dxDbGrid_DebugB");
    rl->addWidget(dxDbGrid_DebugB);

    splitter->addWidget(left);
    splitter->addWidget(right);
    // Extra width goes to the ports pane; the splitter position stays where it was put.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    main->addWidget(splitter, 1);

    QHeaderView* ha = dxDBGrid_DebugA->horizontalHeader();
    ha->resizeSection(Col::ColID, 25);
    ha->resizeSection(Col::ColVARNAME, 95);
    ha->resizeSection(Col::ColVARVALUE, 227);
    QHeaderView* hb = dxDbGrid_DebugB->horizontalHeader();
    hb->resizeSection(Col::ColVARNAME, 56);
    hb->resizeSection(Col::ColVARVALUE, 160);

    Menu_View = new QMenu("View", this);
    Menu_View->setObjectName("Menu_View");
    Menu_ViewAll = Menu_View->addAction("All");
    Menu_ViewAll->setObjectName("Menu_ViewAll");
    Menu_ViewVar = Menu_View->addAction("Var");
    Menu_ViewVar->setObjectName("Menu_ViewVar");
    Menu_View->addSeparator();
    Menu_ViewAutoVars = Menu_View->addAction("Auto variables");
    Menu_ViewAutoVars->setObjectName("Menu_ViewAutoVars");
    Menu_ViewAutoVars->setCheckable(true);
    Menu_ViewAutoPorts = Menu_View->addAction("Auto ports");
    Menu_ViewAutoPorts->setObjectName("Menu_ViewAutoPorts");
    Menu_ViewAutoPorts->setCheckable(true);

    connect(allButton, &QPushButton::clicked, this, &TfrmDebug::allClicked);
    connect(varButton, &QPushButton::clicked, this, &TfrmDebug::varClicked);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &TfrmDebug::RzBitBtn_ExitClick);
    connect(autoVarsCheck, &QCheckBox::toggled, this, &TfrmDebug::autoVarsClicked);
    connect(autoPortsCheck, &QCheckBox::toggled, this, &TfrmDebug::autoPortsClicked);
    connect(refreshSpinBox, &QDoubleSpinBox::valueChanged, this, &TfrmDebug::refreshChanged);
    connect(Menu_ViewAll, &QAction::triggered, this, &TfrmDebug::allClicked);
    connect(Menu_ViewVar, &QAction::triggered, this, &TfrmDebug::varClicked);
    // Each menu action and its check box drive each other. toggled is emitted only on a real
    // change, so the echo finds the state already set and the loop ends after one round. The boxes
    // hold the state the rest of the class reads.
    connect(Menu_ViewAutoVars, &QAction::toggled, autoVarsCheck, &QCheckBox::setChecked);
    connect(Menu_ViewAutoPorts, &QAction::toggled, autoPortsCheck, &QCheckBox::setChecked);
    connect(autoVarsCheck, &QCheckBox::toggled, Menu_ViewAutoVars, &QAction::setChecked);
    connect(autoPortsCheck, &QCheckBox::toggled, Menu_ViewAutoPorts, &QAction::setChecked);

    connect(splitter, &QSplitter::splitterMoved, this, [this](int pos, int) {
        splitterPos_ = pos;
        FitColumns();
    });
    connect(dxDBGrid_DebugA, &DebugGrid::columnResized, this, [this] { FitColumns(); });
    connect(dxDbGrid_DebugB, &DebugGrid::columnResized, this, [this] { FitColumns(); });
    // The grids resize with the window and with the splitter, so their own resize events are
    // watched instead of this widget's.
    dxDBGrid_DebugA->installEventFilter(this);
    dxDbGrid_DebugB->installEventFilter(this);
}

// Copies the saved layout and options into the controls. LayoutLoaded is set last: on the first
// call the column and splitter changes made on the way run FitColumns, and an earlier flag would
// let it save a half-applied layout over the stored one.
void TfrmDebug::SetupDebugWindow()
{
    const DebugFormData_type& d = frame_.model().debugFormData();
    QHeaderView* ha = dxDBGrid_DebugA->horizontalHeader();
    ha->resizeSection(Col::ColID, d.DebugIdColWidthA);
    ha->resizeSection(Col::ColVARNAME, d.DebugVarNameColWidthA);
    dxDbGrid_DebugB->horizontalHeader()->resizeSection(Col::ColVARNAME, d.DebugVarNameColWidthB);
    splitterPos_ = std::max(MinSplitterPosition, d.DebugSplitterPosition);
    // A window narrower than the splitter position would give the ports pane a negative size:
    // width 300 with position 360 gives -60, which is raised to 1.
    splitter->setSizes({splitterPos_, std::max(1, width() - splitterPos_)});
    {
        // Blocking the signals keeps the stored values from being written straight back, and also
        // cuts the links to the menu actions and to ApplyRefresh. That is why both are brought up
        // to date by hand below.
        const QSignalBlocker b1(autoVarsCheck), b2(autoPortsCheck), b3(refreshSpinBox);
        autoVarsCheck->setChecked(d.DebugAutoVars);
        autoPortsCheck->setChecked(d.DebugAutoPorts);
        // The model keeps the period in tenths of a second, so 25 becomes 2.5. The spin box holds
        // the result within its range of 0.2 to 100.
        refreshSpinBox->setValue(d.DebugRefresh / 10.0);
    }
    // The boxes already have these values, so the setChecked that each action sends back changes
    // nothing and no handler runs.
    Menu_ViewAutoVars->setChecked(d.DebugAutoVars);
    Menu_ViewAutoPorts->setChecked(d.DebugAutoPorts);
    ApplyRefresh();
    Counters = DebugFailureCounters{};
    VarDataList.clear();
    FitColumns();
    LayoutLoaded = true;
}

int TfrmDebug::refreshIntervalMs() const
{
    // In whole tenths of a second: the spin box's 0.3 is 0.29999… as a double, and
    // truncating its thousandfold would give 299 ms.
    return qRound(refreshSpinBox->value() * 10.0) * 100;
}

// Brings the timer in line with the spin box and the two auto boxes. Starting a running timer
// begins its period anew, so after a change the next tick is one full interval away.
void TfrmDebug::ApplyRefresh()
{
    refreshTimer->setInterval(refreshIntervalMs());
    if (!Closing && (autoVarsCheck->isChecked() || autoPortsCheck->isChecked()))
        refreshTimer->start();
    else
        refreshTimer->stop();
}

void TfrmDebug::SaveOptions() { WriteDebugOptions(frame_.settings(), frame_.model().debugFormData()); }

// Stores the widths the user can choose. The value columns are left out because FitColumns works
// them out again from the grid widths.
void TfrmDebug::SaveLayout()
{
    DebugFormData_type& d = frame_.model().debugFormData();
    QHeaderView* ha = dxDBGrid_DebugA->horizontalHeader();
    d.DebugIdColWidthA = ha->sectionSize(Col::ColID);
    d.DebugVarNameColWidthA = ha->sectionSize(Col::ColVARNAME);
    d.DebugVarNameColWidthB = dxDbGrid_DebugB->horizontalHeader()->sectionSize(Col::ColVARNAME);
    d.DebugSplitterPosition = splitterPos_;
    WriteDebugLayout(frame_.settings(), d);
}

// Gives each value column what the other visible columns leave. With a variables grid 345 wide, Id
// 25 and Name 95, that is 345 - 25 - 95 - 21 = 204, or the column's minimum width if that is
// larger.
void TfrmDebug::FitColumns()
{
    // Resizing a section here can raise columnResized, which is connected back to this method. The
    // flag ends that nested call before it resizes or saves anything.
    if (fitting_) return;
    fitting_ = true;
    QHeaderView* ha = dxDBGrid_DebugA->horizontalHeader();
    const int va = dxDBGrid_DebugA->width() - ha->sectionSize(Col::ColID) -
                   ha->sectionSize(Col::ColVARNAME) - FitMargin;
    ha->resizeSection(Col::ColVARVALUE, std::max(va, dxDBGrid_DebugA->minWidth(Col::ColVARVALUE)));
    QHeaderView* hb = dxDbGrid_DebugB->horizontalHeader();
    const int vb = dxDbGrid_DebugB->width() - hb->sectionSize(Col::ColVARNAME) - FitMargin;
    hb->resizeSection(Col::ColVARVALUE, std::max(vb, dxDbGrid_DebugB->minWidth(Col::ColVARVALUE)));
    fitting_ = false;
    // After setup every fit is saved, whether it came from a column, the splitter or a resize.
    // While the window closes, closeEvent makes the last save itself.
    if (LayoutLoaded && !Closing) SaveLayout();
}

// A widget already has its new geometry when its resize event is delivered, so FitColumns can read
// the width here. The event is passed on, not swallowed, because the grid still has to handle it.
bool TfrmDebug::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == dxDBGrid_DebugA || watched == dxDbGrid_DebugB))
        FitColumns();
    return QWidget::eventFilter(watched, event);
}

void TfrmDebug::autoVarsClicked()
{
    if (!LayoutLoaded) return;
    frame_.model().debugFormData().DebugAutoVars = autoVarsCheck->isChecked();
    SaveOptions();
    ApplyRefresh();
}

void TfrmDebug::autoPortsClicked()
{
    if (!LayoutLoaded) return;
    frame_.model().debugFormData().DebugAutoPorts = autoPortsCheck->isChecked();
    SaveOptions();
    ApplyRefresh();
}

void TfrmDebug::refreshChanged()
{
    if (!LayoutLoaded) return;
    // Rounded to tenths as the model stores it: 2.5 seconds becomes 25, the reverse of the
    // division in SetupDebugWindow.
    frame_.model().debugFormData().DebugRefresh = qRound(refreshSpinBox->value() * 10.0);
    SaveOptions();
    ApplyRefresh();
}

void TfrmDebug::refreshTimerTick()
{
    // A flag of 0 means no click: the request then covers the ticked auto boxes and any click
    // still unanswered. Without a controller the tick is skipped, and the timer keeps running for
    // the next one.
    if (frame_.model().controllerPresent()) RequestDebugData(0);
}

void TfrmDebug::allClicked() { RequestDebugData(RequestVars | RequestPorts); }

void TfrmDebug::varClicked() { RequestDebugData(RequestVars); }

namespace {
// What one exchange brings back. flags tells the receiving side which replies were asked for; the
// other one is left as constructed and must not be shown.
struct DebugExchange {
    int flags = 0;
    DebugReply vars, ports;
};
}  // namespace

// Collects everything still owed before asking. If Var is clicked and then All before an answer,
// pendingButtons_ goes from 1 to 3 and clicks_ from 1 to 2, so the second request asks for both
// parts even if it replaces the first.
void TfrmDebug::RequestDebugData(int flags)
{
    if (Closing) return;
    if (flags) {
        pendingButtons_ |= flags;
        ++clicks_;
    }
    flags |= pendingButtons_;
    if (autoVarsCheck->isChecked()) flags |= RequestVars;
    if (autoPortsCheck->isChecked()) flags |= RequestPorts;
    if (!flags) return;
    UsbLink& link = frame_.link();
    // The wait for each reply runs on the link's thread; it ends at once when the window
    // closes or the program stops.
    auto closing = [closed = closed_, &link] { return closed->load() || link.stopping(); };
    // The first function does the exchange and uses nothing but its captured values and the TUsb,
    // since it runs on the link's thread. The window's members and grids are touched only in the
    // second one, which takes the finished result.
    link.request<DebugExchange>(
        SlotDebug, this,
        [flags, closing](TUsb& usb) {
            DebugExchange x;
            x.flags = flags;
            // closing is asked again before each command, so a window closed during the variables
            // reply does not begin the ports exchange.
            if ((flags & RequestVars) && !closing()) x.vars = requestDebugReply(usb, DebugVarsCommand, closing);
            if ((flags & RequestPorts) && !closing())
                x.ports = requestDebugReply(usb, DebugPortsCommand, closing);
            return x;
        },
        [this, clicks = clicks_](const DebugExchange& x) {
            // The count captured with the request is compared with the current one. In the example
            // of two clicks, an answer to the first carries 1 while clicks_ is 2, so the pending
            // flags stay for a later request.
            if (clicks_ == clicks) pendingButtons_ = 0;
            if (Closing) return;
            if (x.flags & RequestVars) ShowReply(dxMemData_DebugA, x.vars);
            if (x.flags & RequestPorts) ShowReply(dxMemData_DebugB, x.ports);
        });
}

// Shows one reply and counts its outcome. Rows that came with a wrong count or without an end mark
// are still shown, but they go on to the counters like a failed reply. A Closed outcome returns
// before record, so a wait ended by closing is not counted.
void TfrmDebug::ShowReply(DebugTableModel* table, const DebugReply& reply)
{
    switch (reply.Outcome) {
    case DebugOutcome::Closed:
        return;
    case DebugOutcome::Complete:
    case DebugOutcome::CountMismatch:
    case DebugOutcome::Unterminated:
        // The list is replaced, not extended. When both parts are shown, the ports come second and
        // their rows are what remains here.
        VarDataList = reply.Rows;
        table->setRows(debugTableRows(VarDataList));
        break;
    case DebugOutcome::ShortReply:
    case DebugOutcome::EmptyQueue:
        break;  // the grid keeps what it showed
    }
    // record is called for a complete reply too. It decides from the running counts whether there
    // is something to tell; an empty text means no message box.
    const std::string message = Counters.record(reply.Outcome);
    if (!message.empty() && !Closing) appMessages().show(MsgIcon::Warning, "", message, BtnOk);
}

// Inside an MDI area the parent is the QMdiSubWindow, and closing that takes this widget with it.
// Standing alone, the window closes itself. Both ways lead to closeEvent.
void TfrmDebug::RzBitBtn_ExitClick()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmDebug::closeEvent(QCloseEvent* e)
{
    e->accept();
    // A second close event is accepted but does nothing more, so the chip reset is requested and
    // closeFinished emitted once per window.
    if (Closing) return;
    refreshTimer->stop();
    Closing = true;
    // Set before the reset is requested: a wait still running on the link's thread has to see it
    // and end, because the reset runs only after that exchange.
    closed_->store(true);
    // The reset drops what is left of a reply in the chip. It takes the monitor's slot
    // in place of anything the window still asked for, so it comes after the exchange on
    // the wire (a wait of this window ends at its next turn), never inside one. A monitor
    // opened again before it runs takes the slot over; its first request purges what the
    // reset would have dropped.
    frame_.link().request(SlotDebug, frame_.frameWidget(),
                          [](TUsb& usb) { usb.device().ResetDevice(); });
    // A window closed before setup still has its built-in widths, and saving those would overwrite
    // the user's layout. closeFinished comes last, since its receiver may free the window.
    if (LayoutLoaded) SaveLayout();
    VarDataList.clear();
    emit closeFinished();
}

}  // namespace tarvik

/*
 * Shows the panel logic's state in Qt controls and turns clicks and edits into requests. Two
 * timers drive it: one asks for the status, the other for telemetry, either through the
 * controller's link or straight from the DSP's serial port. Link exchanges run on the link's
 * thread and their results come back to the Take... methods, which feed logic_ and then redraw
 * from it. User actions go to logic_ first, whose Request hook leads back to requestSlot. Closing
 * takes two timed steps, and after the last one late answers are dropped.
 */
#include "dsppanel/dsp_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"
#include "core/params.h"
#include "dsppanel/dsp_delegates.h"
#include "dsppanel/dsp_models.h"
#include "link/usb_link.h"
#include "link/usb_session.h"
#include "link/vale_com_port.h"
#include "widgets/decimal_point.h"
#include "widgets/dim_overlay.h"
#include "widgets/scaled_meter.h"
#include "widgets/screen_fit.h"
#include "widgets/segment_meter.h"

namespace tarvik {

namespace {
// Index 0, 1 and 2 stand for the left, middle and right grid in these five arrays, as in models_,
// grids and spins, so their order must stay the same.
const char* const SpinNames[3] = {"RzSpinEdit_ValueLeft", "RzSpinEdit_ValueMid",
                                  "RzSpinEdit_ValueRight"};
const char* const GridNames[3] = {"dxDBGrid_DSPleft", "dxDBGrid_DSPmid", "dxDBGrid_DSPright"};
const char* const MenuNames[3] = {"PopupMenu_Left", "PopupMenu_Mid", "PopupMenu_Right"};
const char* const Set254Names[3] = {"MI_Set254_Left", "MI_Set254_Mid", "MI_Set254_Right"};
const char* const BackupNames[3] = {"MI_SetBackup_Left", "MI_SetBackup_Mid", "MI_SetBackup_Right"};

// Returns the pointer it was given, so that a control can be created, named and stored in one
// expression. It serves menu actions as well as widgets.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(name);
    return w;
}

// The timer is a child of parent and is deleted with it. It is not started here.
QTimer* makeTimer(QObject* parent, const char* name, int ms, bool single)
{
    auto* t = new QTimer(parent);
    t->setObjectName(name);
    t->setInterval(ms);
    t->setSingleShot(single);
    return t;
}

// Gives the colour as "#rrggbb" text, ready for a style sheet.
QString rgb(int r, int g, int b) { return QColor(r, g, b).name(); }

// Notes a mouse press on a grid (the edit hold).
class PressFilter : public QObject {
public:
    PressFilter(std::function<void(QMouseEvent*)> fn, QObject* parent)
        : QObject(parent), fn_(std::move(fn))
    {
    }
    // Returning false lets the press travel on to the table, which still selects the cell and
    // later emits clicked. The press is thus noted before the editor opens.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) fn_(static_cast<QMouseEvent*>(e));
        return false;
    }

private:
    std::function<void(QMouseEvent*)> fn_;
};
}  // namespace

// Scroll is null until the constructor has built its body; a size asked for before that falls back
// to the plain widget's hint.
QSize TfrmDSP::sizeHint() const
{
    // Everything it holds, not the scroll area's modest default.
    const QWidget* body = Scroll ? Scroll->widget() : nullptr;
    return body ? body->sizeHint() + QSize(2, 2) : QWidget::sizeHint();
}

// Kept far below the size of the content, so that a host can shrink the panel and let the scroll
// area take over.
QSize TfrmDSP::minimumSizeHint() const { return {320, 200}; }

TfrmDSP::TfrmDSP(Frame& frame, QWidget* parent)
    : QWidget(parent), frame_(frame), logic_(&frame.model().params())
{
    setObjectName("TfrmDSP");
    setWindowTitle("Brenvale DSP control");
    // Closing must not delete the window: closeEvent merely starts the closing, and the timers
    // still need the object afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    logic_.Queue = &frame_.queue();
    // The hooks capture this. logic_ is a member of the window, so they cannot outlive it. They
    // are set before anything below can make the logic ask for a slot.
    logic_.Request = [this](int slot) { requestSlot(slot); };
    logic_.Cancel = [this](int slot) { frame_.link().cancel(slot); };
    logic_.ComWrite = [this](const uint8_t* d, size_t n) {
        return frame_.comPort().writeBytes(d, n);
    };

    auto* top = new QVBoxLayout(this);
    auto* meterHost = new QWidget(this);
    buildMeterArea(meterHost);
    top->addWidget(meterHost);
    auto* bottom = new QWidget(this);
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* gridHost = new QWidget(bottom);
    buildGrids(gridHost);
    bl->addWidget(gridHost, 1);
    // The veils are made on the hosts after their contents. They cover the meters and the grids
    // but not the right panel, whose sending controls ShowPresence disables one by one.
    MetersVeil = new DimOverlay(meterHost);
    MetersVeil->setObjectName("MetersVeil");
    MetersVeil->setNote("No controller");
    GridsVeil = new DimOverlay(gridHost);
    GridsVeil->setObjectName("GridsVeil");
    auto* right = new QWidget(bottom);
    buildRightPanel(right);
    bl->addWidget(right);
    top->addWidget(bottom, 1);
    // The panel may be given less room than it holds (a small screen, Window → Tile
    // beside the DDS panel): it scrolls then.
    top->setContentsMargins(0, 0, 0, 0);
    Scroll = scrollBody(top, 0);
    Scroll->setObjectName("PanelScroll");

    // The timers must exist before ShowPresence runs below, since it asks Timer_UnBlockSpot
    // whether the spot button is still held.
    Timer_DSP = makeTimer(this, "Timer_DSP", 500, false);
    Timer_Telem = makeTimer(this, "Timer_Telem", 180, false);
    Timer_Close = makeTimer(this, "Timer_Close", 2300, true);
    Timer_UnblockChBoxClicks = makeTimer(this, "Timer_UnblockChBoxClicks", 2000, true);
    Timer_UnBlockSpot = makeTimer(this, "Timer_UnBlockSpot", 2500, true);
    Timer_SpotFlash = makeTimer(this, "Timer_SpotFlash", 1000, true);
    connect(Timer_DSP, &QTimer::timeout, this, &TfrmDSP::Timer_DSPTimer);
    connect(Timer_Telem, &QTimer::timeout, this, &TfrmDSP::Timer_TelemTimer);
    connect(Timer_Close, &QTimer::timeout, this, &TfrmDSP::Timer_CloseTimer);
    connect(Timer_UnblockChBoxClicks, &QTimer::timeout, this,
            &TfrmDSP::Timer_UnblockChBoxClicksTimer);
    // Enables with Present rather than true, because the controller may have gone during the 2.5
    // seconds.
    connect(Timer_UnBlockSpot, &QTimer::timeout, this,
            [this] { RzBitBtn_WidthSpot->setEnabled(Present); });
    connect(Timer_SpotFlash, &QTimer::timeout, this, [this] {
        RzBitBtn_WidthSpot->setStyleSheet("background: silver; color: grey;");
    });

    // InitPanel.
    logic_.InitPanel();
    RzChBox_LockXparams->setChecked(true);
    Timer_Close->stop();
    // A stored setting of 0 means the USB route and any other value the serial one. The route must
    // be set before the next line tests it.
    SetTelemetrySource(frame_.model().regIniData().DspTelemetry != 0 ? 'S' : 'U');
    // The serial frame carries 24 bytes, while the power words start at offset 24 of the block, so
    // the full scales are asked for on the USB route.
    if (logic_.Route == 'U') RequestFullScale();
    frame_.model().params().LoadAd603Table();
    // The logic works on its own copy, so the table has to be loaded first, and a later change to
    // the parameters' table does not reach it by itself.
    logic_.Ad603Table = frame_.model().params().Ad603Table;
    RzChBox_Lock->setChecked(false);
    // Forced, because Present may already equal the model's answer, and the veils and buttons
    // would then never get their first state.
    ShowPresence(frame_.model().controllerPresent(), true);
    connect(&frame_.model(), &Model::presenceChanged, this, [this](bool present) { ShowPresence(present); });
    // Started last, when the controls, the route and the presence are in place, so the first tick
    // finds a complete panel.
    Timer_DSP->start();
    Timer_Telem->start();
    Timer_UnblockChBoxClicks->start();
}

TfrmDSP::~TfrmDSP() = default;

void TfrmDSP::requestSlot(int slot)
{
    // Reached through logic_.Request. The values are copied into the functions now, because the
    // exchange runs later on the link's thread, when the logic may already hold the next index or
    // value.
    UsbLink& link = frame_.link();
    switch (slot) {
    case SlotDspWrite: {
        // The mode button's write comes after a second of quiet on the wire, as it did
        // when the click held everything up for that second; the window stays free.
        const int pauseMs = modeClick_ && logic_.Route == 'U' ? 1000 : 0;
        link.request(slot, this, [i = logic_.WriteIndex, v = logic_.WriteValue, pauseMs](TUsb& usb) {
            // This wait happens on the link's thread, ahead of the write in the same exchange.
            if (pauseMs) appClock().pause(pauseMs);
            writeDspParam(usb, i, v);
        });
        break;
    }
    case SlotDspColourSet:
        link.request(slot, this, [n = logic_.RequestedColourSet](TUsb& usb) { writeDspColourSet(usb, n); });
        break;
    // The other slots of this window are requested by its own methods, such as RequestStatus and
    // SetBackupValue, and need nothing here.
    default: break;
    }
}

void TfrmDSP::cancelSlots()
{
    // These are the slots the window asks for. A new request made here needs its slot in this
    // list, or it would stay asked for after the window has closed. The set values have no entry
    // because they are read inside the status exchange.
    for (int s : {SlotDspStatus, SlotDspFullScale, SlotDspBackup, SlotDspCopyBackup, SlotDspTelemetry,
                  SlotDspColourSet, SlotDspWrite})
        frame_.link().cancel(s);
}

// ---- Building the controls ----

void TfrmDSP::buildMeterArea(QWidget* host)
{
    // Layout: the level table fills row 0, the gain bar with its two labels row 1 and the gain
    // details row 2, across columns 0 to 2. The vertical meters and the side buttons take column 3
    // over the three rows.
    auto* l = new QGridLayout(host);
    meterModel_ = new MeterModel(logic_, this);
    dxDBGrid_Meter = named(new QTableView(host), "dxDBGrid_Meter");
    dxDBGrid_Meter->setModel(meterModel_);
    dxDBGrid_Meter->setItemDelegate(new MeterBarDelegate(logic_, MeterModel::ColBar, this));
    dxDBGrid_Meter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGrid_Meter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGrid_Meter->verticalHeader()->hide();
    dxDBGrid_Meter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBGrid_Meter->horizontalHeader()->setStyleSheet("QHeaderView::section { background: #87CEEB; }");
    dxDBGrid_Meter->setColumnWidth(MeterModel::ColName, 130);
    for (int c : {MeterModel::ColHex, MeterModel::ColPercent, MeterModel::ColDb, MeterModel::ColMin,
                  MeterModel::ColMax, MeterModel::ColDiff})
        dxDBGrid_Meter->setColumnWidth(c, 40);
    dxDBGrid_Meter->setColumnWidth(MeterModel::ColBar, 371);
    dxDBGrid_Meter->verticalHeader()->setDefaultSectionSize(18);
    // With both scroll bars off, the table must have room for its whole content: eight rows of 18
    // pixels and 26 more for the header give 170. The width below adds up the columns in the same
    // way, 130 + 371 + 6 * 40 and 4 spare, which makes 745.
    dxDBGrid_Meter->setFixedHeight(18 * 8 + 26);
    dxDBGrid_Meter->setMinimumWidth(130 + 371 + 6 * 40 + 4);
    l->addWidget(dxDBGrid_Meter, 0, 0, 1, 3);

    gainModel_ = new GainModel(logic_, this);
    RzLabel_GainLeft = named(new QLabel(host), "RzLabel_GainLeft");
    RzLabel_GainLeft->setStyleSheet("color: blue;");
    dxDBGrid_Gain = named(new QTableView(host), "dxDBGrid_Gain");
    dxDBGrid_Gain->setModel(gainModel_);
    dxDBGrid_Gain->setItemDelegate(new GainBarDelegate(logic_, this));
    dxDBGrid_Gain->horizontalHeader()->hide();
    dxDBGrid_Gain->verticalHeader()->hide();
    dxDBGrid_Gain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGrid_Gain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGrid_Gain->setColumnWidth(0, 496);
    dxDBGrid_Gain->verticalHeader()->setDefaultSectionSize(20);
    dxDBGrid_Gain->setFixedSize(500, 24);
    RzLabel_GainRight = named(new QLabel(host), "RzLabel_GainRight");
    RzLabel_GainRight->setStyleSheet("color: green;");
    l->addWidget(RzLabel_GainLeft, 1, 0);
    l->addWidget(dxDBGrid_Gain, 1, 1);
    l->addWidget(RzLabel_GainRight, 1, 2);
    auto* details = new QHBoxLayout;
    RzLabel_AD603 = named(new QLabel("AD603", host), "RzLabel_AD603");
    RzLabel_DAC = named(new QLabel(host), "RzLabel_DAC");
    RzLabel_AD603gain = named(new QLabel(host), "RzLabel_AD603gain");
    RzLabel_ADC = named(new QLabel(host), "RzLabel_ADC");
    RzLabel_AGC = named(new QLabel(host), "RzLabel_AGC");
    for (QLabel* lab : {RzLabel_AD603, RzLabel_DAC, RzLabel_AD603gain, RzLabel_ADC, RzLabel_AGC})
        details->addWidget(lab);
    l->addLayout(details, 2, 0, 1, 3);

    // S-meter and power meters; each scale label sits where the reading reaches its value.
    auto* meters = new QHBoxLayout;
    auto* sbox = new QGridLayout;
    RzMeter_Smeter = named(new SegmentMeter(host), "RzMeter_Smeter");
    RzMeter_Smeter->setOrientation(Qt::Vertical);
    RzMeter_Smeter->setSegmentCount(12);
    RzMeter_Smeter->setGap(0);
    // Segments 0 to 3 are green, 4 to 7 yellow and 8 to 11 red. There are twelve, the width of the
    // pattern that smeterBars measures, at 12 pixels each in the 144 pixel height.
    std::vector<QColor> sc;
    for (int i = 0; i < 12; ++i) sc.push_back(i < 4 ? QColor(Qt::green) : i < 8 ? QColor(Qt::yellow) : QColor(Qt::red));
    RzMeter_Smeter->setSegmentColors(sc);
    RzMeter_Smeter->setUnlitColor(Qt::gray);
    RzMeter_Smeter->setFixedSize(24, 144);
    // One segment per S-unit up to S9, then one per 10 dB: S9+30 is the top.
    RzMeter_Smeter->setTicks({1, 5, 9});
    SmeterScale = named(new ScaledMeter(RzMeter_Smeter, host), "SmeterScale");
    RzLabel_S930 = named(new QLabel("S9+30", host), "RzLabel_S930");
    RzLabel_S9 = named(new QLabel("S9", host), "RzLabel_S9");
    RzLabel_S5 = named(new QLabel("S5", host), "RzLabel_S5");
    RzLabel_S1 = named(new QLabel("S1", host), "RzLabel_S1");
    SmeterScale->addLabel(RzLabel_S1, 1);
    SmeterScale->addLabel(RzLabel_S5, 5);
    SmeterScale->addLabel(RzLabel_S9, 9);
    SmeterScale->addLabel(RzLabel_S930, 12);
    sbox->addWidget(SmeterScale, 0, 0, 1, 2);
    RzLabel_ss = named(new QLabel(host), "RzLabel_ss");
    sbox->addWidget(RzLabel_ss, 1, 0, 1, 2);
    RzLabel_Hang = named(new QLabel("Hang", host), "RzLabel_Hang");
    RzLabel_Spike = named(new QLabel("Spike", host), "RzLabel_Spike");
    for (QLabel* lab : {RzLabel_Hang, RzLabel_Spike}) {
        lab->setStyleSheet("color: purple;");
        // Coming and going, they must not move the meters.
        QSizePolicy sp = lab->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        lab->setSizePolicy(sp);
        lab->setVisible(false);
    }
    sbox->addWidget(RzLabel_Hang, 2, 0);
    sbox->addWidget(RzLabel_Spike, 2, 1);
    sbox->setRowStretch(3, 1);
    meters->addLayout(sbox);

    // Power and SWR: 0 to 31 segments; the labels at 10, 20 and 30 segments.
    auto powerMeter = [&](const char* name, const QColor& c, ScaledMeter*& scale) {
        // The meter is returned while its scale goes out through the reference parameter, so one
        // call fills both members. A height of 155 gives the 31 segments 5 pixels each.
        auto* m = named(new SegmentMeter(host), name);
        m->setOrientation(Qt::Vertical);
        m->setSegmentCount(PowerSegments);
        m->setGap(0);
        m->setUniformColor(c);
        m->setFixedSize(18, 155);
        scale = new ScaledMeter(m, host);
        auto* col = new QVBoxLayout;
        col->addWidget(scale);
        col->addStretch();
        meters->addLayout(col);
        return m;
    };
    RzMeter_Fwd = powerMeter("RzMeter_Fwd", QColor(0, 255, 0), FwdScale);
    RzMeter_Ref = powerMeter("RzMeter_Ref", QColor(255, 0, 255), RefScale);
    RzMeter_SWR = powerMeter("RzMeter_SWR", QColor(255, 0, 0), SwrScale);
    FwdScale->setObjectName("FwdScale");
    RefScale->setObjectName("RefScale");
    SwrScale->setObjectName("SwrScale");
    for (int i = 0; i < 3; ++i) {
        // The temporary string lives until the end of the whole statement, so its c_str() is still
        // valid while named copies the text into the object name.
        fwdLabels[size_t(i)] = named(new QLabel(host), ("RzLabel_Fwd" + std::to_string(i + 1)).c_str());
        // powerBars maps the full scale to 30 segments, so the labels at 10, 20 and 30 mark one
        // third, two thirds and the whole of it.
        FwdScale->addLabel(fwdLabels[size_t(i)], 10 * (i + 1));
        refLabels[size_t(i)] = named(new QLabel(host), ("RzLabel_Ref" + std::to_string(i + 1)).c_str());
        RefScale->addLabel(refLabels[size_t(i)], 10 * (i + 1));
    }
    FwdScale->addLabel(new QLabel("0", host), 0);
    RefScale->addLabel(new QLabel("0", host), 0);
    // Puts 1 to 4 at segments 0, 10, 20 and 30, matching powerBars: an SWR word of 250 gives (250
    // - 100) * 30 / 300 = 15 segments, halfway between the labels 2 and 3.
    for (int i = 0; i < 4; ++i) SwrScale->addLabel(new QLabel(QString::number(i + 1), host), 10 * i);
    auto* side = new QVBoxLayout;
    RzPanel_RT = named(new QLabel("Transmit", host), "RzPanel_RT");
    RzPanel_RT->setStyleSheet("background: red; color: white; padding: 4px;");
    RzPanel_RT->setVisible(false);
    RzChBox_Lock = named(new QCheckBox("&Lock display", host), "RzChBox_Lock");
    RzBitBtn_ZeroMaxMin = named(new QPushButton("&Zero maxmin", host), "RzBitBtn_ZeroMaxMin");
    connect(RzBitBtn_ZeroMaxMin, &QPushButton::clicked, this, &TfrmDSP::RzBitBtn_ZeroMaxMinClick);
    side->addWidget(RzPanel_RT);
    side->addWidget(RzChBox_Lock);
    side->addWidget(RzBitBtn_ZeroMaxMin);
    side->addStretch();
    meters->addLayout(side);
    l->addLayout(meters, 0, 3, 3, 1);
    // Needs both label arrays filled. The full scales are still at their starting value here;
    // TakeFullScale repeats the call once they have been read.
    showPowerScales();
}

void TfrmDSP::buildGrids(QWidget* host)
{
    auto* l = new QHBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    // The three grids are alike apart from the index g. It selects the names, the model and the
    // editor, and the lambdas capture it by value so that their handlers know which grid they
    // serve.
    for (int g = 0; g < 3; ++g) {
        models_[size_t(g)] = new DspGridModel(logic_, g, this);
        QTableView* v = named(new QTableView(host), GridNames[g]);
        v->setModel(models_[size_t(g)]);
        v->setItemDelegate(new DspGridDelegate(logic_, this));
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The table has no menu of its own; the popup menu belongs to the editor laid over the
        // cell.
        v->setContextMenuPolicy(Qt::NoContextMenu);
        // The view's own editing stays off, because an edit has to pass through openEditor, which
        // sets up the logic for the row.
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->verticalHeader()->hide();
        v->verticalHeader()->setDefaultSectionSize(18);
        v->setColumnWidth(DspGridModel::ColNo, 30);
        v->setColumnWidth(DspGridModel::ColName, 170);
        v->setColumnWidth(DspGridModel::ColValue, 60);
        v->setColumnWidth(DspGridModel::ColEnc, 30);
        v->setMinimumWidth(300);
        // Nineteen rows of 18 pixels and 26 more for the header; the scroll bars are off, so rows
        // beyond the height would have no bar to reach them.
        v->setMinimumHeight(18 * 19 + 26);
        grids[size_t(g)] = v;
        l->addWidget(v);
        // The filter sits on the viewport because that is the widget which receives a table's
        // mouse presses. The event's position is then already in the coordinates that columnAt
        // expects.
        v->viewport()->installEventFilter(new PressFilter(
            [this, g, v](QMouseEvent* e) { gridMousePressed(g, v->columnAt(int(e->position().x()))); },
            this));
        connect(v, &QTableView::clicked, this, [this, g](const QModelIndex& i) {
            if (i.column() == DspGridModel::ColValue) openEditor(g, i.row());
        });

        // A child of the viewport, so that openEditor can place it with the cell rectangle from
        // visualRect without converting coordinates.
        auto* spin = named(new QDoubleSpinBox(v->viewport()), SpinNames[g]);
        spin->setStyleSheet("background: yellow;");
        useDecimalPoint(spin);
        // Only the right one takes typed values; the others step with arrows and keys.
        spin->setKeyboardTracking(g == 2);
        spin->findChild<QLineEdit*>()->setReadOnly(g != 2);
        spin->setVisible(false);
        spin->setContextMenuPolicy(Qt::CustomContextMenu);
        // Without this the inner line edit would show its standard edit menu; now the right click
        // passes to the spin box, which asks for the custom one.
        spin->findChild<QLineEdit*>()->setContextMenuPolicy(Qt::NoContextMenu);
        spins[size_t(g)] = spin;
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, g] { ValueEdited(g); });
        // Enter or loss of focus hides the editor, and with that anySpinShowing no longer holds
        // back the status poll.
        connect(spin, &QDoubleSpinBox::editingFinished, spin, &QWidget::hide);

        QMenu* menu = named(new QMenu(spin), MenuNames[g]);
        // These two texts are starting values. UpdateBackupMenus rewrites them for the colour set
        // when a status read rebuilds the rows.
        set254Items[size_t(g)] = named(menu->addAction("Set yellow param to 254"), Set254Names[g]);
        backupItems[size_t(g)] =
            named(menu->addAction("Set yellow param to backup value"), BackupNames[g]);
        connect(set254Items[size_t(g)], &QAction::triggered, this, &TfrmDSP::Set254Value);
        connect(backupItems[size_t(g)], &QAction::triggered, this, &TfrmDSP::SetBackupValue);
        popupMenus[size_t(g)] = menu;
        connect(spin, &QWidget::customContextMenuRequested, this,
                [menu, spin](const QPoint& p) { menu->popup(spin->mapToGlobal(p)); });
        spin->setToolTip(g == 2 ? "Right click to show 254 or backup value"
                                : "Right click to set 254 or backup value");
    }
}

void TfrmDSP::buildRightPanel(QWidget* host)
{
    auto* l = new QVBoxLayout(host);
    // The order must follow SwitchBox, because the index b is cast to that type in the click
    // handler and also picks the entry of logic_.Checked in ShowSwitches.
    static const std::pair<const char*, const char*> boxes[BoxCount] = {
        {"RzChBx_Denoiser", "&NR + TK"},     {"RzChBx_NoiseBlank", "&Noise blanker"},
        {"RzChBx_AutoNotch", "&Auto/man notch"}, {"RzChBx_ManualNotch", "&Manual notch"},
        {"RzChBx_VoxQsk", "&Vox / QSK"},     {"RzChBx_SpeechComp", "&Speech comp."}};
    for (int b = 0; b < BoxCount; ++b) {
        auto* c = named(new QCheckBox(boxes[b].second, host), boxes[b].first);
        switchBoxes[size_t(b)] = c;
        l->addWidget(c);
        // clicked comes from the user and not from setChecked, so ShowSwitches can set the boxes
        // without sending anything back to the controller.
        connect(c, &QCheckBox::clicked, this, [this, b] { SwitchClicked(SwitchBox(b)); });
    }
    RzLabel_QROQRP = named(new QLabel("QRO/QRP", host), "RzLabel_QROQRP");
    RzBitBtn_QROQRP = named(new QPushButton("QRP", host), "RzBitBtn_QROQRP");
    RzLabel_RxFilter = named(new QLabel("  Rx filter", host), "RzLabel_RxFilter");
    RzBitBtn_WidthSpot = named(new QPushButton("Wide", host), "RzBitBtn_WidthSpot");
    auto* modeLabel = new QLabel("Mode", host);
    RzBitBtn_Mode = named(new QPushButton("USB", host), "RzBitBtn_Mode");
    for (QWidget* w : std::initializer_list<QWidget*>{RzLabel_QROQRP, RzBitBtn_QROQRP, RzLabel_RxFilter,
                                                      RzBitBtn_WidthSpot, modeLabel, RzBitBtn_Mode})
        l->addWidget(w);
    // Hidden at first; ShowSwitches shows the pair in the two CW modes.
    RzLabel_QROQRP->setVisible(false);
    RzBitBtn_QROQRP->setVisible(false);
    connect(RzBitBtn_QROQRP, &QPushButton::clicked, this, &TfrmDSP::RzBitBtn_QROQRPClick);
    connect(RzBitBtn_WidthSpot, &QPushButton::clicked, this, &TfrmDSP::RzBitBtn_WidthSpotClick);
    connect(RzBitBtn_Mode, &QPushButton::clicked, this, &TfrmDSP::RzBitBtn_ModeClick);
    auto* colours = new QHBoxLayout;
    RzBitBtn_Green = named(new QPushButton("&G", host), "RzBitBtn_Green");
    RzBitBtn_Yellow = named(new QPushButton("&Y", host), "RzBitBtn_Yellow");
    RzBitBtn_Red = named(new QPushButton("&R", host), "RzBitBtn_Red");
    int n = 1;
    for (QPushButton* b : {RzBitBtn_Green, RzBitBtn_Yellow, RzBitBtn_Red}) {
        b->setFixedWidth(32);
        colours->addWidget(b);
        // n is captured by value before it is raised: 1 for green, 2 for yellow and 3 for red, the
        // same numbers that UpdateColourButtons finds in logic_.ColourSet.
        connect(b, &QPushButton::clicked, this, [this, n] { SelectColourSet(n); });
        ++n;
    }
    l->addLayout(colours);
    RzBitBtn_Bkp = named(new QPushButton("Copy to backup", host), "RzBitBtn_Bkp");
    connect(RzBitBtn_Bkp, &QPushButton::clicked, this, &TfrmDSP::RzBitBtn_BkpClick);
    l->addWidget(RzBitBtn_Bkp);
    RzChBox_LockXparams = named(new QCheckBox("Lock xparams", host), "RzChBox_LockXparams");
    l->addWidget(RzChBox_LockXparams);
    l->addStretch();
    RzLabel_Telem = named(new QLabel(host), "RzLabel_Telem");
    l->addWidget(RzLabel_Telem);
    RzBitBtn_Help = named(new QPushButton("Help", host), "RzBitBtn_Help");
    RzBitBtn_Close = named(new QPushButton("Exit", host), "RzBitBtn_Close");
    connect(RzBitBtn_Help, &QPushButton::clicked, this, &TfrmDSP::RzBitBtn_HelpClick);
    connect(RzBitBtn_Close, &QPushButton::clicked, this, [this] {
        if (parentWidget()) parentWidget()->close(); else close();
    });
    l->addWidget(RzBitBtn_Help);
    l->addWidget(RzBitBtn_Close);
}

// ---- Timers ----

void TfrmDSP::Timer_DSPTimer()
{
    // The locked display stops the hold count below as well, so a hold in progress continues where
    // it stood once the box is cleared.
    if (!Present || RzChBox_Lock->isChecked()) return;
    if (logic_.EditHold) {
        // A press on a value sets the count to 0. Nine ticks return here and the tenth ends the
        // hold and polls in the same tick, about five seconds after the press at 500 ms a tick.
        if (++logic_.EditHoldCount < 10) return;
        logic_.EditHold = false;
        logic_.EditHoldCount = 0;
    }
    // While an editor can be used the poll rests, so that a status read does not change the rows
    // under the user's hand.
    if (!anySpinShowing() && logic_.Route == 'U') RequestStatus();
}

void TfrmDSP::Timer_TelemTimer()
{
    if (!Present || RzChBox_Lock->isChecked()) return;
    // The serial frame is read in place during this tick, while the USB route merely queues a
    // request and is answered later.
    if (logic_.Route == 'S')
        ReadSerialTelemetry();
    else
        RequestTelemetry();
}

void TfrmDSP::ShowPresence(bool present, bool force)
{
    // Repeated reports of the same state stop here. Otherwise they would raise the veils and hide
    // the editors again.
    if (present == Present && !force) return;
    Present = present;
    // What the panel shows stays readable under the veil, but it no longer looks live,
    // and nothing that would send can be used until the controller is back.
    MetersVeil->setVisible(!present);
    GridsVeil->setVisible(!present);
    if (!present) {
        // Raised above the other children of their hosts, so that they really cover them.
        MetersVeil->raise();
        GridsVeil->raise();
        // An editor left open could still turn key steps into write requests.
        for (QDoubleSpinBox* spin : spins) spin->hide();
    }
    // The lock box, the zero button, Help and Exit are left out of this list and stay usable,
    // since they need no controller.
    for (QWidget* w : std::initializer_list<QWidget*>{RzBitBtn_QROQRP, RzBitBtn_Mode, RzBitBtn_Green,
                                                      RzBitBtn_Yellow, RzBitBtn_Red, RzBitBtn_Bkp})
        w->setEnabled(present);
    for (QCheckBox* c : switchBoxes) c->setEnabled(present);
    // Two conditions hold this button: the controller's presence and the 2.5 second block that
    // SwitchClicked starts. A returning controller must not cut that block short.
    RzBitBtn_WidthSpot->setEnabled(present && !Timer_UnBlockSpot->isActive());
}

void TfrmDSP::Timer_UnblockChBoxClicksTimer()
{
    Timer_UnblockChBoxClicks->stop();
    // From here on a switch click is no longer held back by the start-up block.
    logic_.ClickBlock = false;
}

bool TfrmDSP::anySpinShowing() const
{
    // A locked editor never takes focus, so it never finishes; it must not hold the poll.
    for (QDoubleSpinBox* s : spins)
        if (s->isVisible() && s->isEnabled()) return true;
    return false;
}

// ---- Status ----

void TfrmDSP::RequestStatus()
{
    // The first function runs on the link's thread and touches nothing of the window but the
    // tracker, captured as a pointer so that what it remembers lasts from one poll to the next.
    // The second one gets the result by reference on the user-interface thread.
    frame_.link().request<DspStatusRead>(
        SlotDspStatus, this, [tracker = tracker_](TUsb& usb) { return readDspStatus(usb, *tracker); },
        [this](const DspStatusRead& r) { TakeStatus(r); });
}

void TfrmDSP::TakeStatus(const DspStatusRead& read)
{
    // An exchange that was already on the wire can still answer after the closing has finished;
    // its result must not touch the panel.
    if (closeDone_) return;
    const auto r = logic_.takeStatusRead(read);
    // After a failed read the panel keeps showing what it had.
    if (!r.ok) return;
    if (r.rebuilt) {
        // A rebuild may come from a new colour set, so the menus and the colour buttons follow it,
        // and the three models are told that their whole content changed.
        UpdateBackupMenus();
        UpdateColourButtons();
        for (DspGridModel* m : models_) m->rebuilt();
    } else {
        // changedRows holds panel-wide row numbers from 1 to 55; gridOfRow finds the model that
        // owns the row, so untouched rows are not redrawn.
        for (int row : r.changedRows) models_[size_t(gridOfRow(row))]->rowChanged(row);
    }
    ShowSwitches();
}

void TfrmDSP::ShowSwitches()
{
    showing_ = true;
    // Copies the logic's state over the boxes, so whatever a box displayed before gives way to it.
    for (int b = 0; b < BoxCount; ++b) switchBoxes[size_t(b)]->setChecked(logic_.Checked[size_t(b)]);
    const bool cw = logic_.isCw();
    switchBoxes[BoxSpeechComp]->setVisible(!cw);
    RzLabel_QROQRP->setVisible(cw);
    RzBitBtn_QROQRP->setVisible(cw);
    if (cw) {
        RzLabel_RxFilter->setText("CW spot");
        RzBitBtn_QROQRP->setText(logic_.QroQrp != 0 ? "QRO" : "QRP");
        RzBitBtn_WidthSpot->setText("CWspot");
        // The poll calls this twice a second; without the test it would wipe out the one-second
        // flash that RzBitBtn_WidthSpotClick has started.
        if (!Timer_SpotFlash->isActive())
            RzBitBtn_WidthSpot->setStyleSheet("background: silver; color: grey;");
    } else {
        RzBitBtn_WidthSpot->setStyleSheet("color: blue;");
        RzLabel_RxFilter->setText("  Rx filter");
        RzBitBtn_WidthSpot->setText(logic_.FilterWidth != 0 ? "Nar." : "Wide");
    }
    static const char* const modes[4] = {"LSB", "USB", "CW_L", "CW_U"};
    // Modes 0 to 3 have a name. With a larger number the button keeps its last text instead of
    // reading past the table.
    if (logic_.Mode <= 3) RzBitBtn_Mode->setText(modes[logic_.Mode]);
    showing_ = false;
}

void TfrmDSP::UpdateBackupMenus()
{
    const int set = logic_.ColourSet;
    // The set number indexes the colour table below; outside 1..3 the menus stay as they are.
    if (set < 1 || set > 3) return;
    static const char* const colour[4] = {"", "green", "yellow", "red"};
    for (int g = 0; g < 3; ++g) {
        // The item makes a yellow or red parameter follow the green set, so it has no use while
        // green itself is selected.
        set254Items[size_t(g)]->setVisible(set != 1);
        set254Items[size_t(g)]->setText(QString("Set this %1 param to use green value").arg(colour[set]));
        backupItems[size_t(g)]->setText(QString("Set this %1 param to backup value").arg(colour[set]));
        spins[size_t(g)]->setToolTip(set == 1 ? "Right click to set backup value"
                                              : "Right click to use green value or backup value");
    }
}

void TfrmDSP::UpdateColourButtons()
{
    struct Look {
        QString colour;
        bool bold;
    };
    // In the cases below the selected set gets its strong colour in bold and the other two a pale
    // tint. An unknown set returns before a button is touched.
    Look looks[3];
    switch (logic_.ColourSet) {
    case 1: looks[0] = {rgb(0, 255, 0), true}; looks[1] = {rgb(255, 255, 0xE0), false}; looks[2] = {rgb(255, 0xE0, 0xE0), false}; break;
    case 2: looks[0] = {rgb(0xE0, 255, 0xE0), false}; looks[1] = {rgb(0xE8, 0xE8, 0), true}; looks[2] = {rgb(255, 0xE0, 0xE0), false}; break;
    case 3: looks[0] = {rgb(0xE0, 255, 0xE0), false}; looks[1] = {rgb(255, 255, 0xE0), false}; looks[2] = {rgb(255, 0, 0), true}; break;
    default: return;
    }
    int i = 0;
    for (QPushButton* b : {RzBitBtn_Green, RzBitBtn_Yellow, RzBitBtn_Red}) {
        b->setStyleSheet(QString("background: %1;").arg(looks[i].colour));
        QFont f = b->font();
        f.setBold(looks[i].bold);
        b->setFont(f);
        ++i;
    }
}

// ---- Editing ----

void TfrmDSP::gridMousePressed(int, int column)
{
    // The next press puts a locked editor away (an editable one goes when it loses focus).
    for (QDoubleSpinBox* s : spins)
        if (!s->isEnabled()) s->hide();
    // The press starts the hold, so a poll cannot run between it and the click that opens the
    // editor. A further press starts the count again.
    if (column == DspGridModel::ColValue) {
        logic_.EditHold = true;
        logic_.EditHoldCount = 0;
    }
}

void TfrmDSP::openEditor(int grid, int rowInGrid)
{
    // Turns the position inside one grid into the panel-wide row number that the logic uses.
    const int r = firstRowOfGrid(grid) + rowInGrid;
    if (logic_.row(r).VALUE == 255) return;
    // This also makes the logic remember the row's parameter and multiplier. ValueEdited and the
    // two menu items work on that parameter, not on a row of their own.
    const ValueEditorSetup s = logic_.InitPopup(r, RzChBox_LockXparams->isChecked());
    QDoubleSpinBox* spin = spins[size_t(grid)];
    QTableView* v = grids[size_t(grid)];
    // setRange and setValue would emit valueChanged, and merely opening the editor would then
    // request a write.
    spin->blockSignals(true);
    spin->setEnabled(s.enabled);
    if (s.enabled) {
        // The decimals come first because the spin box rounds its range and value to them: with 0
        // decimals still set from an earlier row, 1.25 would become 1.
        spin->setDecimals(s.decimals);
        spin->setSingleStep(s.step);
        spin->setRange(s.minimum, s.maximum);
        spin->setValue(s.value);
    }
    spin->blockSignals(false);
    const QRect cell = v->visualRect(v->model()->index(rowInGrid, DspGridModel::ColValue));
    // The editor starts at the cell's corner and is 20 pixels wider and 2 taller than the cell.
    spin->setGeometry(cell.adjusted(0, 0, 20, 2));
    spin->show();
    // Without the focus the editor would not notice losing it, and editingFinished would not put
    // it away when the user clicks elsewhere.
    spin->setFocus();
}

void TfrmDSP::ValueEdited(int grid)
{
    QDoubleSpinBox* spin = spins[size_t(grid)];
    if (!spin->isEnabled()) return;
    // The logic turns the shown figure into the raw value and asks for the write through its hook,
    // which ends in requestSlot with SlotDspWrite.
    logic_.ValueEdited(spin->value());
}

void TfrmDSP::Set254Value()
{
    logic_.Set254();
    // Set254 changes the logic's data without saying which row it touched, so the three models are
    // refreshed whole.
    for (DspGridModel* m : models_) m->rebuilt();
}

void TfrmDSP::SetBackupValue()
{
    // Parameter, colour set and mode are fixed at the moment of the click, since a poll may change
    // them before the link gets to the exchange.
    frame_.link().request(SlotDspBackup, this,
                          [p = logic_.EditParamNo, set = logic_.ColourSet, mode = logic_.Mode](TUsb& usb) {
                              writeDspParamFromBackup(usb, p, set, mode);
                          });
}

// ---- Switches and buttons ----

void TfrmDSP::SwitchClicked(SwitchBox box)
{
    QCheckBox* c = switchBoxes[size_t(box)];
    // By the time clicked arrives the box has already changed, so this is the state the user
    // wants, not the one before.
    const bool want = c->isChecked();
    const auto res = logic_.SwitchClicked(box, want);
    if (res == DspPanelLogic::Click::Ignored) {
        c->setChecked(logic_.Checked[size_t(box)]);  // a blocked click changes nothing
        return;
    }
    // A click that was not sent stops before the filter button.
    if (res == DspPanelLogic::Click::Sent && logic_.spotBlockDue(box)) {
        // Another click within the 2.5 seconds restarts the timer, so the block runs from the
        // latest one.
        RzBitBtn_WidthSpot->setEnabled(false);
        Timer_UnBlockSpot->start();
    }
}

void TfrmDSP::RzBitBtn_ModeClick()
{
    // On the USB route its write asks the link for the second's pause first.
    modeClick_ = true;
    // The logic asks for its write during this call, and requestSlot reads modeClick_ at that
    // point. The flag must therefore be set around this call and nothing else, or ordinary writes
    // would get the pause too.
    logic_.ModeClicked();
    modeClick_ = false;
    ShowSwitches();
}

void TfrmDSP::RzBitBtn_QROQRPClick()
{
    logic_.QroQrpClicked();
    ShowSwitches();
}

void TfrmDSP::RzBitBtn_WidthSpotClick()
{
    const bool cw = logic_.isCw();
    // Tested here, ahead of the logic's own test, so that the button does not flash for a click
    // that has no effect.
    if (cw && logic_.Checked[BoxAutoNotch]) return;
    if (cw) {
        RzBitBtn_WidthSpot->setStyleSheet("background: fuchsia; color: black;");
        // Started before the logic is called; while it runs, ShowSwitches leaves the fuchsia style
        // alone.
        Timer_SpotFlash->start();
    }
    logic_.WidthSpotClicked();
}

// The buttons are not restyled here. They change when a status read leads to a rebuild and
// TakeStatus calls UpdateColourButtons.
void TfrmDSP::SelectColourSet(int n) { logic_.SelectColourSet(uint8_t(n)); }

void TfrmDSP::RzBitBtn_BkpClick()
{
    frame_.link().request(SlotDspCopyBackup, this, [](TUsb& usb) { copyDspToBackup(usb); });
}

// Resets the figures alone; the table is redrawn by the next showTelemetry.
void TfrmDSP::RzBitBtn_ZeroMaxMinClick() { logic_.ResetMaxMin(); }

void TfrmDSP::RzBitBtn_HelpClick()
{
    // Topic 3010: our own help page, built into the program.
    frame_.ShowWebPage(HelpPage);
}

void TfrmDSP::SetTelemetrySource(char route)
{
    // Model, logic and label are changed together, so they name the same route. The timer handlers
    // look at logic_.Route on each tick, so a change takes effect without restarting them.
    frame_.model().setTelemetrySource(route);
    logic_.Route = route;
    RzLabel_Telem->setText(route == 'S' ? "Serial-DSP" : "USB-Quelta");
    // An open port is left as it is, and switching back to the USB route does not close it.
    if (route == 'S' && !frame_.comPort().isOpen()) frame_.OpenDspPort();
}

// ---- Telemetry ----

void TfrmDSP::RequestTelemetry()
{
    // The block is read on the link's thread and returned as a value; the window's controls are
    // touched in TakeTelemetry.
    frame_.link().request<DspTelemetryRead>(
        SlotDspTelemetry, this, [](TUsb& usb) { return readDspTelemetry(usb); },
        [this](const DspTelemetryRead& r) { TakeTelemetry(r); });
}

void TfrmDSP::TakeTelemetry(const DspTelemetryRead& r)
{
    if (closeDone_) return;
    logic_.takeTelemetryRead(r);
    // Also runs after a failed read, when the logic still holds the previous block and shows it
    // again.
    showTelemetry();
}

void TfrmDSP::ReadSerialTelemetry()
{
    // The DSP's own port, not the controller's link: read here, as it comes.
    if (closeDone_) return;
    ValeComPort& port = frame_.comPort();
    // Runs on the user-interface thread, so it relies on the default limits of the frame search,
    // 300 ms or 256 bytes. Without a frame the display stays as it was.
    if (!logic_.ReadTelemetryFrame([&port] { return port.readByte(); })) return;
    showTelemetry();
}

void TfrmDSP::RequestFullScale()
{
    frame_.link().request<DspFullScaleRead>(
        SlotDspFullScale, this, [](TUsb& usb) { return readDspFullScale(usb); },
        [this](const DspFullScaleRead& r) { TakeFullScale(r); });
}

void TfrmDSP::TakeFullScale(const DspFullScaleRead& r)
{
    if (closeDone_) return;
    // The ok flag is passed on, so the logic decides what a failed read does to the full scales;
    // the labels are then rewritten from whatever it holds.
    logic_.setFullScale(r.ok, r.bytes.data());
    showPowerScales();
}

void TfrmDSP::showPowerScales()
{
    // The three texts belong to the labels at segments 10, 20 and 30, in that order.
    const auto f = powerFullScaleLabels(logic_.FullScaleFwd);
    const auto r = powerFullScaleLabels(logic_.FullScaleRef);
    for (int i = 0; i < 3; ++i) {
        fwdLabels[size_t(i)]->setText(QString::fromStdString(f[size_t(i)]));
        refLabels[size_t(i)]->setText(QString::fromStdString(r[size_t(i)]));
    }
}

void TfrmDSP::showTelemetry()
{
    // Both routes end here. It reads what the logic has already decoded, so it must follow
    // takeTelemetryRead or a successful ReadTelemetryFrame.
    const DspTelemetryBlock& t = logic_.Telemetry;
    const bool tx = logic_.Transmitting;
    RzPanel_RT->setVisible(tx);
    // S-meter.
    RzLabel_ss->setText(tx ? QString() : QString::fromStdString(SmeterText(t.smeterDb())));
    // While transmitting, the same bar shows the output level, so the S-unit labels would mislead
    // and the top label changes its text.
    for (QLabel* lab : {RzLabel_S1, RzLabel_S5, RzLabel_S9}) lab->setVisible(!tx);
    RzLabel_S930->setText(tx ? "Tx out" : "S9 + 30dB");
    RzLabel_Hang->setVisible(!tx && t.hang());
    RzLabel_Spike->setVisible(!tx && t.spike());
    RzMeter_Smeter->setLit(smeterBars(t.barPattern()));
    meterModel_->refresh();
    // Gain.
    const GainFigures& g = logic_.GainInfo;
    // computeGain fills in just the VOGAD figure while transmitting. The other labels are emptied
    // and the gain bar is hidden, as their figures would be plain zeros.
    if (tx) {
        for (QLabel* lab : {RzLabel_DAC, RzLabel_AD603, RzLabel_ADC, RzLabel_AGC}) lab->clear();
        RzLabel_AD603gain->setText(QString("VOGAD gain %1dB").arg(g.vogad));
        RzLabel_GainLeft->setVisible(false);
        RzLabel_GainRight->setVisible(false);
        dxDBGrid_Gain->setVisible(false);
    } else {
        RzLabel_AD603->setText("AD603");
        RzLabel_DAC->setText(QString("dac %1").arg(g.dac));
        RzLabel_AD603gain->setText(QString("AD603 gain %1dB").arg(g.ad603));
        RzLabel_ADC->setText(QString("ADC %1dB").arg(g.adc));
        RzLabel_AGC->setText(QString("AGC %1dB").arg(g.agc));
        RzLabel_GainLeft->setText(QString("Gain %1dB").arg(g.total));
        RzLabel_GainRight->setText(QString("%1dB").arg(g.headroom));
        RzLabel_GainLeft->setVisible(true);
        RzLabel_GainRight->setVisible(true);
        dxDBGrid_Gain->setVisible(true);
        gainModel_->refresh();
    }
    // Power.
    RzMeter_Fwd->setLit(logic_.Power.forward);
    RzMeter_Ref->setLit(logic_.Power.reflected);
    RzMeter_SWR->setLit(logic_.Power.swr);
}

// ---- Closing in two steps ----

void TfrmDSP::closeEvent(QCloseEvent* e)
{
    // The event is accepted once the closing has run its course. Before that it is refused, and a
    // repeated close during the wait does not restart the timer.
    if (closeDone_) {
        e->accept();
        return;
    }
    e->ignore();
    if (closing_) return;
    closing_ = true;
    Timer_Telem->stop();
    Timer_DSP->stop();
    // Remembered because the box is forced on for the closing; Reopen puts the user's own choice
    // back.
    lockedBeforeClose_ = RzChBox_Lock->isChecked();
    RzChBox_Lock->setChecked(true);
    // Gone from the screen at once; the window itself lives on for the close timer.
    (parentWidget() ? parentWidget() : static_cast<QWidget*>(this))->hide();
    closeStep_ = 1;
    // Set again because an earlier closing that was undone in its second step left the interval at
    // 1200.
    Timer_Close->setInterval(2300);
    Timer_Close->start();
}

void TfrmDSP::Reopen()
{
    // Undoes a closing at any time before its last step; after that, and when no closing is under
    // way, it does nothing. It does not show the window, which was hidden at the start of the
    // closing.
    if (!closing_ || closeDone_) return;
    closing_ = false;
    closeStep_ = 0;
    Timer_Close->stop();
    RzChBox_Lock->setChecked(lockedBeforeClose_);
    Timer_DSP->start();
    Timer_Telem->start();
}

void TfrmDSP::Timer_CloseTimer()
{
    Timer_Close->stop();
    if (!closing_) return;  // opened again meanwhile
    if (closeStep_ == 1) {
        // The second step: 1200 ms more, on the timer rather than a wait, so the
        // program goes on meanwhile.
        closeStep_ = 2;
        // Together with the first 2300 ms the closing takes 3.5 seconds, during which Reopen can
        // still call it off.
        Timer_Close->setInterval(1200);
        Timer_Close->start();
        return;
    }
    // Whatever is still asked for goes with the window; an exchange already on the
    // wire finishes there, and its answer is not shown.
    cancelSlots();
    // Set before the signal, so that a receiver which closes the window gets the event accepted,
    // and so that an answer still under way finds the flag.
    closeDone_ = true;
    emit closed();
}

}  // namespace tarvik

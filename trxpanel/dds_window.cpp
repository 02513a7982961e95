/*
 * Shows the transceiver's state and turns clicks, keys and wheel steps into requests to the link,
 * leaving the decisions to logic_. Timer_freq asks for a status every 100 ms; each answer goes
 * through TakeStatus into logic_, and the Show methods redraw the controls from what logic_ holds.
 * User actions take the other way: logic_ accepts or refuses them first, then a Request method
 * hands a copy of the data to its link slot. Commands that stop the poll rely on their answer, or
 * on resumeTimer, to start it. Closing takes two timer steps, which Reopen can call off.
 */
#include "trxpanel/dds_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"
#include "link/exchange.h"
#include "link/usb_link.h"
#include "link/usb_session.h"
#include "trxpanel/dds_link.h"
#include "trxpanel/frequency_text.h"
#include "trxpanel/spin_buttons.h"
#include "trxpanel/status_check.h"
#include "widgets/scaled_meter.h"
#include "widgets/segment_meter.h"

namespace tarvik {

namespace {

// Pads to six hex digits, because a style sheet reads a shorter colour differently: 0xFF becomes
// "#0000ff", not "#ff".
QString rgb(uint32_t c) { return QString("#%1").arg(c, 6, 16, QLatin1Char('0')); }

// Brings a button to the given look and touches only what differs, since it runs for many buttons
// on every status, about ten times a second.
void applyLook(QPushButton* b, const ButtonLook& look)
{
    const QString text = QString::fromStdString(look.Text);
    if (b->text() != text) b->setText(text);
    QString style = "QPushButton { color: " + rgb(look.TextColour) + ";";
    if (look.Face) style += " background-color: " + rgb(*look.Face) + ";";
    if (look.Bold) style += " font-weight: bold;";
    // Greyed while the controller is absent, whatever the last status made it.
    style += " } QPushButton:disabled { color: #a0a0a0; }";
    // Re-polishing a style sheet is the one costly step of a refresh: only when it
    // changed.
    if (b->styleSheet() != style) b->setStyleSheet(style);
    // isVisibleTo asks whether the button would show if its parent did. isVisible would be false
    // for every button while the window itself is hidden, and the comparison would go wrong.
    if (b->isVisibleTo(b->parentWidget()) != look.Visible) b->setVisible(look.Visible);
}

// Indexed by the mode number that ModePress sends and ModeChecked reports, so the order must stay:
// 0 LSB, 1 USB, 2 CWL, 3 CWH.
const char* const ModeNames[4] = {"LSB", "USB", "CWL", "CWH"};
// The digits of both displays while the controller is absent.
constexpr uint32_t AbsentDigits = 0x606060;
const char* const NoControllerNote = "No controller";
const char* const ColourNames[3] = {"Green", "Yellow", "Red"};

QLabel* scaleLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(7);
    l->setFont(f);
    return l;
}

}  // namespace

// The order matters: the controls and timers must exist before InitDdsPanel, which writes to the
// labels and stops noteTimer through ShowPresence. The poll starts after that, and the size is
// fixed last, when the first texts are in place.
TfrmDDS::TfrmDDS(Frame& frame, QWidget* parent)
    : QWidget(parent), frame_(frame), shared_(frame.model().ddsShared())
{
    setObjectName("frmDDS");
    setWindowTitle("DDS / CAT transceiver control");
    buildControls();
    Timer_freq = new QTimer(this);
    Timer_freq->setObjectName("Timer_freq");
    Timer_freq->setInterval(100);
    connect(Timer_freq, &QTimer::timeout, this, &TfrmDDS::Timer_freqTimer);
    Timer_Close = new QTimer(this);
    Timer_Close->setObjectName("Timer_Close");
    Timer_Close->setInterval(2300);
    Timer_Close->setSingleShot(true);
    connect(Timer_Close, &QTimer::timeout, this, &TfrmDDS::Timer_CloseTimer);
    resumeTimer = new QTimer(this);
    resumeTimer->setObjectName("resumeTimer");
    resumeTimer->setInterval(500);
    resumeTimer->setSingleShot(true);
    connect(resumeTimer, &QTimer::timeout, this, &TfrmDDS::resumeTimerTimeout);
    noteTimer = new QTimer(this);
    noteTimer->setObjectName("noteTimer");
    noteTimer->setInterval(4000);
    noteTimer->setSingleShot(true);
    // When a passing note has had its four seconds, the label goes back to what presence calls for
    // rather than simply to empty.
    connect(noteTimer, &QTimer::timeout, this,
            [this] { noteLabel->setText(logic_.Present ? QString() : NoControllerNote); });
    entryTimer = new QTimer(this);
    entryTimer->setObjectName("entryTimer");
    entryTimer->setInterval(500);
    entryTimer->setSingleShot(true);
    connect(entryTimer, &QTimer::timeout, this, &TfrmDDS::entryTimerTimeout);
    // The controller's presence as the status poll finds it.
    connect(&frame_.model(), &Model::presenceChanged, this, [this](bool present) { ShowPresence(present); });
    // What the CAT server reads shows here too.
    heard_ = shared_->listen([this](const DdsStatus& s, DdsShared::Source from) {
        // The panel's own publish and tuned calls come back through this listener too. They are
        // skipped because the panel already holds that state.
        if (from == this || logic_.Closing) return;
        DdsStatusRead r;
        r.ok = true;
        // Encoded back into a block so that it takes the same path as a status read by the panel,
        // including the guard on tuned frequencies. Passing false keeps it from being published
        // again, which would send the same status round the listeners once more.
        r.block = s.encode();
        TakeStatus(r, false);
    });
    InitDdsPanel();
    Timer_freq->start();
    setFixedSize(sizeHint());
}

TfrmDDS::~TfrmDDS() = default;

// Builds the controls of one VFO. Index 0 is A and 1 is B; ShowFrequency and ShowEntry get the
// same index by casting a Vfo, so the two numberings must agree.
void TfrmDDS::buildVfoPanel(int i, QWidget* panel)
{
    const bool b = i == 1;
    const QString sfx = b ? "B" : "A";
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(4, 4, 4, 4);

    letterLabels[i] = new QLabel(sfx, panel);
    letterLabels[i]->setObjectName("RzLabel_" + sfx);
    QFont lf = letterLabels[i]->font();
    lf.setPixelSize(24);
    lf.setBold(true);
    letterLabels[i]->setFont(lf);
    RzBitBtn_Transmit[i] = new QPushButton("Transmit", panel);
    RzBitBtn_Transmit[i]->setObjectName("RzBitBtn_Transmit" + sfx);
    // Dimmed with the rest while the controller is absent: it says what was last known.
    RzBitBtn_Transmit[i]->setStyleSheet(
        "QPushButton { color: white; background-color: #ff0000; font-weight: bold; }"
        " QPushButton:disabled { color: #f4e4e4; background-color: #c8a8a8; }");
    RzBitBtn_Transmit[i]->setFocusPolicy(Qt::NoFocus);
    RzBitBtn_Transmit[i]->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(letterLabels[i]);
    top->addStretch();
    top->addWidget(RzBitBtn_Transmit[i]);
    g->addLayout(top, 0, 0, 1, 3);

    RzLabel_VFO[i] = new QLabel(panel);
    RzLabel_VFO[i]->setObjectName("RzLabel_VFO" + sfx);
    QFont df("Arial");
    df.setPixelSize(37);
    df.setBold(true);
    df.setStyleHint(QFont::SansSerif);
    RzLabel_VFO[i]->setFont(df);
    RzLabel_VFO[i]->setAutoFillBackground(true);
    RzLabel_VFO[i]->setFixedSize(260, 52);
    RzLabel_VFO[i]->setStyleSheet("background-color: black; color: #c0dcc0;");
    RzLabel_VFO[i]->setText(QString::fromStdString(frequencyText(0)));
    RzLabel_VFO[i]->installEventFilter(this);
    RzSpin_VFO[i] = new SpinButtons(panel);
    RzSpin_VFO[i]->setObjectName(b ? "RzSpin_VFOB" : "RzSpin_VFOA");
    RzSpin_VFO[i]->setFixedSize(22, 52);
    const Vfo v = b ? Vfo::B : Vfo::A;
    connect(RzSpin_VFO[i], &SpinButtons::upClicked, this, [this, v] { Tune(v, +1); });
    connect(RzSpin_VFO[i], &SpinButtons::downClicked, this, [this, v] { Tune(v, -1); });
    // sending_ collects the controls that ShowPresence greys while the controller is absent. A new
    // control that sends something has to be added here as well, or it stays enabled.
    sending_.push_back(RzSpin_VFO[i]);
    auto* disp = new QHBoxLayout;
    disp->addWidget(RzLabel_VFO[i]);
    disp->addWidget(RzSpin_VFO[i]);
    g->addLayout(disp, 1, 0, 1, 3);

    auto* modes = new QGroupBox(b ? "VFO B mode" : "VFO A mode", panel);
    auto* ml = new QHBoxLayout(modes);
    for (int m = 0; m < 4; ++m) {
        auto* c = new QCheckBox(ModeNames[m], modes);
        c->setObjectName(QString("RzChBx_%1_%2").arg(ModeNames[m], sfx));
        // No click handler is connected to the mode boxes. eventFilter takes the mouse press,
        // sends the mode and swallows the event; the tick itself is set from the status in
        // ShowIndicators.
        c->setFocusPolicy(Qt::NoFocus);
        c->installEventFilter(this);
        modeChecks[i][m] = c;
        sending_.push_back(c);
        ml->addWidget(c);
    }
    g->addWidget(modes, 2, 0, 1, 3);

    RzBitBtn_Filter[i] = new QPushButton("Wide", panel);
    RzBitBtn_Filter[i]->setObjectName("RzBitBtn_Filter" + sfx);
    connect(RzBitBtn_Filter[i], &QPushButton::clicked, this, [this, v] { FilterClick(v); });
    RzBitBtn_IP3[i] = new QPushButton("Best NF", panel);
    RzBitBtn_IP3[i]->setObjectName("RzBitBtn_IP3" + sfx);
    connect(RzBitBtn_IP3[i], &QPushButton::clicked, this, [this, v] { IP3Click(v); });
    g->addWidget(RzBitBtn_Filter[i], 3, 0);
    g->addWidget(RzBitBtn_IP3[i], 3, 1);
    // The filter button comes and goes with the mode; its place stays.
    QSizePolicy fp = RzBitBtn_Filter[i]->sizePolicy();
    fp.setRetainSizeWhenHidden(true);
    RzBitBtn_Filter[i]->setSizePolicy(fp);
    sending_.insert(sending_.end(), {RzBitBtn_Filter[i], RzBitBtn_IP3[i]});

    auto* colours = new QHBoxLayout;
    for (int c = 0; c < 3; ++c) {
        auto* btn = new QPushButton(ColourNames[c], panel);
        btn->setObjectName(QString("RzBitBtn_%1_%2").arg(ColourNames[c], sfx));
        // The colour sets are numbered from 1 in the command while the buttons count from 0:
        // "Yellow" is c = 1 and sends 2.
        connect(btn, &QPushButton::clicked, this, [this, v, c] { ColourClick(v, c + 1); });
        colourButtons[i][c] = btn;
        sending_.push_back(btn);
        colours->addWidget(btn);
    }
    g->addLayout(colours, 4, 0, 1, 3);

    auto* band = new QGroupBox("Band step", panel);
    auto* bl = new QHBoxLayout(band);
    RzLabel_Band[i] = new QLabel("--", band);
    RzLabel_Band[i]->setObjectName("RzLabel_Band" + sfx);
    RzLabel_Band[i]->setMinimumWidth(50);
    QFont bf = RzLabel_Band[i]->font();
    bf.setBold(true);
    RzLabel_Band[i]->setFont(bf);
    RzSpinButtons_Band[i] = new SpinButtons(band);
    RzSpinButtons_Band[i]->setObjectName("RzSpinButtons_Band" + sfx);
    RzSpinButtons_Band[i]->setFixedSize(20, 30);
    connect(RzSpinButtons_Band[i], &SpinButtons::upClicked, this, [this, v] { BandStep(v, true); });
    connect(RzSpinButtons_Band[i], &SpinButtons::downClicked, this,
            [this, v] { BandStep(v, false); });
    bl->addWidget(RzLabel_Band[i]);
    bl->addWidget(RzSpinButtons_Band[i]);
    sending_.push_back(RzSpinButtons_Band[i]);
    g->addWidget(band, 3, 2, 1, 1);
}

// Lays out the window from top to bottom: the two VFO panels, the command buttons with the tuning
// rates, the meters, then the notes. The event filters go on at the very end because findChildren
// sees only widgets that exist by then; a control created later would get keys and wheel steps
// past the form.
void TfrmDDS::buildControls()
{
    auto* root = new QVBoxLayout(this);
    auto* vfos = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QFrame(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        buildVfoPanel(i, panel);
        vfos->addWidget(panel);
    }
    root->addLayout(vfos);

    auto button = [this](const char* text, const char* name, auto handler) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    // A value of -1 leaves the value byte as the previous command set it, whereas the 0 given for
    // RIT, XIT and Split is written into it. The last argument, false, lets the status poll run on
    // beside the command.
    RzBitBtn_ABswap = button("A <> B", "RzBitBtn_ABswap", [this] { SendDdsCommand('W', Vfo::A, -1, false); });
    RzBitBtn_AtoB = button("A > B", "RzBitBtn_AtoB", [this] { SendDdsCommand('>', Vfo::A, -1, false); });
    RzBitBtn_BtoA = button("B > A", "RzBitBtn_BtoA", [this] { SendDdsCommand('<', Vfo::B, -1, false); });
    RzBitBtn_RIT = button("RIT off", "RzBitBtn_RIT", [this] { SendDdsCommand('R', Vfo::A, 0, false); });
    RzBitBtn_XIT = button("XIT off", "RzBitBtn_XIT", [this] { SendDdsCommand('X', Vfo::A, 0, false); });
    RzBitBtn_Split = button("Split off", "RzBitBtn_Split", [this] { SendDdsCommand('S', Vfo::A, 0, false); });
    RzBitBtn_DNR = button("NR TK off", "RzBitBtn_DNR", [this] { SendDdsCommand('N', Vfo::A, -1, false); });
    RzBitBtn_Atten = button("Atten OFF", "RzBitBtn_Atten", [this] { SendDdsCommand('T', Vfo::A, -1, false); });
    RzBitBtn_Mox = button("MOX", "RzBitBtn_Mox", [this] { RzBitBtn_MoxClick(); });
    sending_.insert(sending_.end(), {RzBitBtn_ABswap, RzBitBtn_AtoB, RzBitBtn_BtoA, RzBitBtn_RIT,
                                     RzBitBtn_XIT, RzBitBtn_Split, RzBitBtn_DNR, RzBitBtn_Atten,
                                     RzBitBtn_Mox});

    RzRG_Step = new QGroupBox("Tuning rate", this);
    RzRG_Step->setObjectName("RzRG_Step");
    StepGroup = new QButtonGroup(this);
    auto* sl = new QHBoxLayout(RzRG_Step);
    const std::pair<const char*, int> steps[] = {{"10Hz", 10}, {"100Hz", 100}, {"1kHz", 1000}, {"10kHz", 10000}};
    for (auto [text, hz] : steps) {
        auto* r = new QRadioButton(text, RzRG_Step);
        r->setFocusPolicy(Qt::NoFocus);
        // The button's id is the step in hertz, so idClicked delivers the new TuningStep directly
        // and InitDdsPanel can find the 10 Hz button as button(10).
        StepGroup->addButton(r, hz);
        sl->addWidget(r);
    }
    connect(StepGroup, &QButtonGroup::idClicked, this, [this](int hz) { logic_.TuningStep = hz; });

    auto* controls = new QGridLayout;
    controls->addWidget(RzRG_Step, 0, 0, 1, 3);
    controls->addWidget(RzBitBtn_ABswap, 0, 3);
    controls->addWidget(RzBitBtn_AtoB, 0, 4);
    controls->addWidget(RzBitBtn_BtoA, 0, 5);
    controls->addWidget(RzBitBtn_RIT, 1, 0);
    controls->addWidget(RzBitBtn_XIT, 1, 1);
    controls->addWidget(RzBitBtn_Split, 1, 2);
    controls->addWidget(RzBitBtn_DNR, 1, 3);
    controls->addWidget(RzBitBtn_Atten, 1, 4);
    controls->addWidget(RzBitBtn_Mox, 1, 5);
    root->addLayout(controls);

    // The meters: S-meter while receiving, forward/reflected/SWR while transmitting,
    // in the same place. Both keep their room when hidden, so switching between them
    // never moves another control of the fixed-size window.
    auto meter = [this](const char* name, std::vector<QColor> colours, QWidget* parent) {
        auto* m = new SegmentMeter(parent);
        m->setObjectName(name);
        m->setSegmentCount(MeterSegments);
        m->setSegmentColors(std::move(colours));
        m->setGap(1);
        m->setMinimumHeight(14);
        return m;
    };
    RzPanel_Smeter = new QFrame(this);
    RzPanel_Smeter->setObjectName("RzPanel_Smeter");
    RzPanel_Smeter->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    std::vector<QColor> sColours;
    // The colours change at the scale's own marks: yellow for segments 0 to 17, cyan from 18 where
    // S9 stands, red from 30 where +60 stands.
    for (int s = 0; s < MeterSegments; ++s)
        sColours.push_back(s < 18 ? QColor(0xFF, 0xFF, 0x00) : s < 30 ? QColor(0x00, 0xFF, 0xFF)
                                                                     : QColor(0xFF, 0x00, 0x00));
    RzMeter_Smeter = meter("RzMeter_Smeter", sColours, RzPanel_Smeter);
    // 3 dB a segment up to S9 (54 dB, segment 18): S-unit n lands on segment 2n; above
    // S9 5 dB a segment, so +20, +40 and +60 dB land on 22, 26 and 30.
    const std::pair<const char*, int> sMarks[] = {{"1", 2},    {"3", 6},    {"5", 10},
                                                  {"7", 14},   {"9", 18},   {"+20", 22},
                                                  {"+40", 26}, {"+60", 30}};
    std::vector<int> ticks;
    for (auto [text, seg] : sMarks) ticks.push_back(seg);
    RzMeter_Smeter->setTicks(ticks);
    SmeterScale = new ScaledMeter(RzMeter_Smeter, RzPanel_Smeter);
    SmeterScale->setObjectName("SmeterScale");
    for (auto [text, seg] : sMarks) SmeterScale->addLabel(scaleLabel(text, SmeterScale), seg);
    SmeterScale->setTrailingLabel(scaleLabel("dB", SmeterScale));
    auto* sm = new QVBoxLayout(RzPanel_Smeter);
    sm->addWidget(SmeterScale);
    sm->addStretch();

    RzPanel_SWRmeter = new QFrame(this);
    RzPanel_SWRmeter->setObjectName("RzPanel_SWRmeter");
    RzPanel_SWRmeter->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* pw = new QGridLayout(RzPanel_SWRmeter);
    pw->setVerticalSpacing(2);
    RzMeter_Fwd = meter("RzMeter_Fwd", {QColor(0x00, 0xFF, 0x00)}, RzPanel_SWRmeter);
    RzMeter_Ref = meter("RzMeter_Ref", {QColor(0xFF, 0x00, 0xFF)}, RzPanel_SWRmeter);
    RzMeter_SWR = meter("RzMeter_SWR", {QColor(0xFF, 0x00, 0x00)}, RzPanel_SWRmeter);
    FwdScale = new ScaledMeter(RzMeter_Fwd, RzPanel_SWRmeter);
    FwdScale->setObjectName("FwdScale");
    RefScale = new ScaledMeter(RzMeter_Ref, RzPanel_SWRmeter);
    RefScale->setObjectName("RefScale");
    SwrScale = new ScaledMeter(RzMeter_SWR, RzPanel_SWRmeter);
    SwrScale->setObjectName("SwrScale");
    // The full-scale labels at 10, 20 and 30 segments; SWR 1 to 4 at 0 to 30.
    for (int k = 0; k < 3; ++k) {
        RzLabel_Fwd[k] = scaleLabel(QString(), FwdScale);
        RzLabel_Fwd[k]->setObjectName(QString("RzLabel_Fwd%1").arg(k + 1));
        FwdScale->addLabel(RzLabel_Fwd[k], 10 * (k + 1));
        RzLabel_Ref[k] = scaleLabel(QString(), RefScale);
        RzLabel_Ref[k]->setObjectName(QString("RzLabel_Ref%1").arg(k + 1));
        RefScale->addLabel(RzLabel_Ref[k], 10 * (k + 1));
    }
    for (int k = 0; k < 4; ++k) SwrScale->addLabel(scaleLabel(QString::number(k + 1), SwrScale), 10 * k);
    const char* rowNames[3] = {"Fwd", "Ref", "SWR"};
    ScaledMeter* rows[3] = {FwdScale, RefScale, SwrScale};
    for (int r = 0; r < 3; ++r) {
        pw->addWidget(scaleLabel(rowNames[r], RzPanel_SWRmeter), r, 0, Qt::AlignTop);
        pw->addWidget(rows[r], r, 1);
    }
    auto* meters = new QGridLayout;
    // Both frames sit in grid cell 0,0, one on top of the other. ShowIndicators keeps their
    // visibility opposite, so the forward, reflected and SWR bars appear exactly where the S-meter
    // was.
    for (QFrame* panel : {RzPanel_Smeter, RzPanel_SWRmeter}) {
        QSizePolicy sp = panel->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        panel->setSizePolicy(sp);
        meters->addWidget(panel, 0, 0);
    }
    root->addLayout(meters);

    auto* bottom = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    for (const char* note : {"Left-click frequency window to select VFO",
                             "Right-click frequency for manual entry."}) {
        auto* l = new QLabel(note, this);
        l->setStyleSheet("color: #008000;");
        notes->addWidget(l);
    }
    bottom->addLayout(notes);
    noteLabel = new QLabel(this);
    noteLabel->setObjectName("noteLabel");
    noteLabel->setStyleSheet("color: #c00000; font-weight: bold;");
    noteLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Reserves room for the longest form of the out-of-range note. The window's size is fixed once
    // it is built, so a note wider than this could not make it grow.
    noteLabel->setMinimumWidth(noteLabel->fontMetrics().horizontalAdvance(
        "00.000.000 is outside " + QString::fromStdString(receiverRangeText()) + "  "));
    bottom->addWidget(noteLabel, 1);
    root->addLayout(bottom);

    // The form sees keys and the wheel before any of its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // Lets the window itself hold the keyboard focus. Its keys then arrive through keyPressEvent,
    // because the filter above is on the children and not on the window.
    setFocusPolicy(Qt::StrongFocus);
}

// Puts the panel into a known state before the first status arrives. Some of it has to be set here
// because ShowIndicators is not reached until a good status has been seen.
void TfrmDDS::InitDdsPanel()
{
    RzPanel_SWRmeter->hide();
    RzPanel_Smeter->show();
    RzMeter_Smeter->setLit(0);
    logic_.Status.DdsTransmitting = false;
    logic_.Entry.EntryActive = false;
    // A status may carry no colours, and ShowIndicators then leaves these buttons alone. Without
    // this first look they would stay unstyled until a status does carry some.
    const auto pale = paleColourButtons();
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c) applyLook(colourButtons[i][c], pale[size_t(c)]);
    StepGroup->button(10)->setChecked(true);
    logic_.TuningStep = 10;
    ShowFullScaleLabels();
    // Forced, because Present starts out as true: a controller that is there from the start would
    // otherwise count as no change and the controls would not be set up.
    ShowPresence(frame_.model().controllerPresent(), true);
    // The same test of the source guards the power reads in Timer_freqTimer. With another source
    // the full scales are not asked for here and the labels stay as drawn for 0.
    if (frame_.model().telemetrySource() == 'U') RequestFullScale();
}

// ---- Timers and exchanges ----

void TfrmDDS::Timer_freqTimer()
{
    // Periodic requests only while the controller answers its status polls.
    if (!logic_.Present) return;
    // The timer itself keeps ticking while the controller is absent, so polling resumes on the
    // next tick once ShowPresence has set Present again.
    RequestStatus();
    // DdsTransmitting comes from the last status taken, so the power reads begin and end with what
    // the controller reported, not with a click on MOX.
    if (logic_.Status.DdsTransmitting && frame_.model().telemetrySource() == 'U') RequestPower();
}

// The first lambda runs the exchange and the second takes its result. In all the requests of this
// window the exchange lambda captures only copies and never this, because an exchange on the wire
// can outlast the window.
void TfrmDDS::RequestStatus()
{
    frame_.link().request<DdsStatusRead>(
        SlotStatus, this, [](TUsb& usb) { return readDdsStatus(usb); },
        [this](const DdsStatusRead& r) { TakeStatus(r); });
}

// Takes the telemetry source at the time of the click and carries it into the exchange as a copy,
// so the exchange does not have to reach back to the model.
void TfrmDDS::RequestMox()
{
    // The toggle decides on the telemetry it reads itself; nothing comes back to show.
    frame_.link().request(SlotMox, this, [route = frame_.model().telemetrySource()](TUsb& usb) {
        runMoxExchange(usb, route);
    });
}

// Queues the write that logic_.Frequency holds. The number is drawn before the request goes out,
// so from that moment writePendingFor is true and a status read in between is settled against the
// tuned frequency instead of simply replacing it.
void TfrmDDS::RequestFrequency()
{
    struct Written {
        bool ok = false;
        int64_t atMs = 0;
    };
    // A copy, because the next tuning step overwrites logic_.Frequency while this write may still
    // be waiting.
    const FrequencyWrite fw = logic_.Frequency;
    const uint64_t seq = logic_.frequencyRequested();
    frame_.link().request<Written>(
        SlotFrequency, this,
        [fw](TUsb& usb) {
            Written w;
            w.ok = writeFrequency(usb, fw);
            // Taken right after the write, inside the exchange. Taking it in the answer below
            // would add the time the answer waited to be handled, and the guard would get a later
            // moment than the true one.
            w.atMs = appClock().nowMs();
            // The answer settles this number and every earlier one. If writes 5 and 6 are both
            // open and 6 is answered, both are cleared, which also covers a 5 that was replaced
            // and will get no answer.
            return w;
        },
        [this, seq, v = fw.FrequencyVfo](const Written& w) { logic_.frequencyAnswered(seq, v, w.ok, w.atMs); },
        // A failed status poll dropped it: nothing of it reaches the controller.
        [this] { logic_.frequencyDropped(); });
}

// Sends the command now in logic_.Command and shows the status that comes back with it. The number
// tells answers apart: if 7 is answered while 8 is open, 8 stays open and resumeTimer goes on
// waiting for it.
void TfrmDDS::RequestCommand()
{
    const uint64_t seq = logic_.commandRequested();
    frame_.link().request<DdsCommandResult>(
        SlotCommand, this, [cmd = logic_.Command](TUsb& usb) { return runDdsCommandExchange(usb, cmd); },
        [this, seq](const DdsCommandResult& r) {
            logic_.commandAnswered(seq);
            // written says only that the command went out. The status read after it can still have
            // failed, and TakeStatus then shows the last good state.
            if (r.written) TakeStatus(r.status);
            // Restarted after a failed write too: a controller that missed one command
            // must not leave the panel frozen on its last status.
            if (!logic_.Closing) Timer_freq->start();
        },
        [this] { logic_.commandDropped(); });
}

// The labels are drawn again from the answer, since InitDdsPanel drew them before the full scales
// were known.
void TfrmDDS::RequestFullScale()
{
    frame_.link().request<FullScales>(
        SlotFullScale, this, [](TUsb& usb) { return readFullScales(usb); },
        [this](const FullScales& fs) {
            logic_.takeFullScales(fs);
            ShowFullScaleLabels();
        });
}

void TfrmDDS::RequestPower()
{
    struct Power {
        bool ok = false;
        std::array<uint8_t, 6> block{};
    };
    frame_.link().request<Power>(
        SlotPower, this,
        [](TUsb& usb) {
            Power p;
            p.ok = readPowerBlock(usb, p.block.data());
            return p;
        },
        [this](const Power& p) {
            // A failed read shows the last reading again.
            logic_.takePower(p.ok, p.block.data());
            ShowPower();
        });
}

// The one way in for a status, whether from the poll, from a command's answer or from the shared
// listener. logic_ settles the frequencies first, then the display follows, and publishing comes
// last so that listeners get the settled state and not the raw read.
void TfrmDDS::TakeStatus(const DdsStatusRead& r, bool publish)
{
    // A failed or refused read leaves the block as it was: the last good state is
    // shown again.
    logic_.takeStatus(r, r.ok ? appClock().nowMs() : 0);
    ShowDdsStatus();
    // The CAT server answers from what the panel shows (a step on its way included).
    if (r.ok && publish) shared_->publish(logic_.Status, appClock().nowMs(), this);
}

// ---- Display ----

void TfrmDDS::ShowDdsStatus()
{
    const DdsIndicators d = DdsIndicators::from(logic_.Status);
    ShowActiveVfo(d);
    ShowFrequency(Vfo::A);
    ShowFrequency(Vfo::B);
    ShowIndicators();
}

// Colours the digits of both displays by what the status says of each VFO, or grey for both while
// the controller is absent. It is kept apart from ShowIndicators so that ShowPresence can dim the
// digits before any status has been seen.
void TfrmDDS::ShowActiveVfo(const DdsIndicators& d)
{
    for (int i = 0; i < 2; ++i) {
        const uint32_t digits = logic_.Present ? d.DigitColour[size_t(i)] : AbsentDigits;
        const QString style = "background-color: black; color: " + rgb(digits) + ";";
        if (RzLabel_VFO[i]->styleSheet() != style) RzLabel_VFO[i]->setStyleSheet(style);
    }
}

void TfrmDDS::ShowFrequency(Vfo v)
{
    const ManualEntry& entry = logic_.Entry;
    // A display being typed into is left alone; otherwise the next poll, at most a tenth of a
    // second later, would wipe the digits. To get the VFO's frequency back, the entry must
    // therefore have ended or moved to the other VFO before this is called.
    if (entry.EntryActive && entry.EntryVfo == v) return;
    const QString t = QString::fromStdString(frequencyText(logic_.Status.vfo(v).Frequency));
    QLabel* l = RzLabel_VFO[static_cast<size_t>(v)];
    if (l->text() != t) l->setText(t);
}

void TfrmDDS::ShowEntry()
{
    const ManualEntry& entry = logic_.Entry;
    RzLabel_VFO[static_cast<size_t>(entry.EntryVfo)]->setText(QString::fromStdString(entry.text()));
}

// Redraws everything but the digits from the last status. Visibility and texts are compared first
// so that an unchanged status causes hardly any repainting.
void TfrmDDS::ShowIndicators()
{
    const bool present = logic_.Present;
    const DdsIndicators d = DdsIndicators::from(logic_.Status);
    for (int i = 0; i < 2; ++i) {
        // ModeChecked holds a single number for each VFO, so at most one of its four boxes is
        // ticked.
        for (int m = 0; m < 4; ++m) modeChecks[i][m]->setChecked(d.ModeChecked[size_t(i)] == m);
    }
    for (int i = 0; i < 2; ++i) {
        applyLook(RzBitBtn_Filter[i], d.Filter[size_t(i)]);
        applyLook(RzBitBtn_IP3[i], d.FrontEnd[size_t(i)]);
        // When the status brings no colours the buttons keep the look they had.
        if (d.Colours[size_t(i)])
            for (int c = 0; c < 3; ++c) applyLook(colourButtons[i][c], (*d.Colours[size_t(i)])[size_t(c)]);
        if (RzBitBtn_Transmit[i]->isVisibleTo(this) != d.TransmitMarker[size_t(i)])
            RzBitBtn_Transmit[i]->setVisible(d.TransmitMarker[size_t(i)]);
        const QString band = QString::fromStdString(d.Band[size_t(i)]);
        if (RzLabel_Band[i]->text() != band) RzLabel_Band[i]->setText(band);
    }
    applyLook(RzBitBtn_XIT, d.Xit);
    applyLook(RzBitBtn_RIT, d.Rit);
    applyLook(RzBitBtn_Split, d.Split);
    applyLook(RzBitBtn_Mox, d.Mox);
    letterLabels[0]->setText(QString::fromStdString(d.LetterA));
    letterLabels[1]->setText(QString::fromStdString(d.LetterB));
    applyLook(RzBitBtn_DNR, d.NoiseReduction);
    applyLook(RzBitBtn_Atten, d.Attenuator);
    // The two frames are switched together and only on a change, so one is shown whenever the
    // other is hidden.
    if (RzPanel_Smeter->isVisibleTo(this) != d.ShowSmeter) {
        RzPanel_Smeter->setVisible(d.ShowSmeter);
        RzPanel_SWRmeter->setVisible(!d.ShowSmeter);
    }
    RzMeter_Smeter->setEnabled(d.SmeterEnabled && present);
    // While absent the S-meter reads empty rather than holding its last level, which could pass
    // for a live signal.
    RzMeter_Smeter->setLit(present ? d.SmeterLit : 0);
}

// Follows the controller's coming and going. logic_ changes its state first and reports whether
// anything changed; everything below then draws from the new Present, so the order cannot be
// turned round.
void TfrmDDS::ShowPresence(bool present, bool force)
{
    bool dropped = false;
    if (!logic_.setPresent(present, force, &dropped)) return;
    for (QWidget* w : sending_) w->setEnabled(present);
    // The transmit badges send nothing and so are not in sending_, but they have to be greyed
    // along with it.
    for (QPushButton* badge : RzBitBtn_Transmit) badge->setEnabled(present);
    if (!present) {
        // What was shown is no longer the radio's state: say so, dim the displays,
        // empty the meters, and drop a half-typed frequency.
        if (dropped) ShowFrequency(logic_.Entry.EntryVfo);
        ShowNote(NoControllerNote, true);
        // The S-meter is missing from this list because ShowIndicators empties it below when a
        // status has been seen; before that InitDdsPanel has left it at 0.
        for (SegmentMeter* m : {RzMeter_Fwd, RzMeter_Ref, RzMeter_SWR}) m->setLit(0);
    } else {
        noteTimer->stop();
        noteLabel->clear();
    }
    // Shows what was last known, dimmed while absent; the next status takes over.
    if (logic_.StatusSeen)
        ShowDdsStatus();
    else
        ShowActiveVfo(DdsIndicators::from(logic_.Status));
}

// A note that stays stops the timer, so that no earlier note's timeout replaces it. A passing note
// restarts the timer and gets its full four seconds even when it follows another closely.
void TfrmDDS::ShowNote(const QString& text, bool stays)
{
    noteLabel->setText(text);
    if (stays)
        noteTimer->stop();
    else
        noteTimer->start();
}

void TfrmDDS::ShowPower()
{
    // A power answer can arrive just after the controller went absent. Drawing it would light the
    // bars that ShowPresence has emptied.
    if (!logic_.Present) return;
    const PowerBars b = logic_.powerBars();
    RzMeter_Fwd->setLit(b.Forward);
    RzMeter_Ref->setLit(b.Reflected);
    RzMeter_SWR->setLit(b.Swr);
}

void TfrmDDS::ShowFullScaleLabels()
{
    const auto f = powerFullScaleLabels(logic_.DdsFullScaleFwd);
    const auto r = powerFullScaleLabels(logic_.DdsFullScaleRef);
    for (int k = 0; k < 3; ++k) {
        RzLabel_Fwd[k]->setText(QString::fromStdString(f[size_t(k)]));
        RzLabel_Ref[k]->setText(QString::fromStdString(r[size_t(k)]));
    }
}

// ---- Commands ----

void TfrmDDS::SendDdsCommand(char letter, Vfo v, int value, bool stopsPolling)
{
    // False while the controller is absent, so nothing is queued. For the letters that move
    // frequencies setCommand also resets the tuning guard, which lets the next status replace the
    // tuned values.
    if (!logic_.setCommand(letter, v, value)) return;
    if (stopsPolling) {
        // The command's own status read follows it; a poll in between would show
        // the state from before the command.
        Timer_freq->stop();
        // Stopping the timer prevents new polls only; one already waiting in the slot has to be
        // cancelled too.
        frame_.link().cancel(SlotStatus);
        // A safeguard for a command that is dropped without an answer, since the answer is what
        // normally restarts the poll.
        resumeTimer->start();
    }
    RequestCommand();
}

void TfrmDDS::resumeTimerTimeout()
{
    // An active poll timer means that the answer has already done this work. While closing, the
    // poll must stay stopped.
    if (logic_.Closing || Timer_freq->isActive()) return;
    if (logic_.commandOpen()) {
        // The command is still to come (the link may be busy with a long transfer);
        // its answer restarts the poll.
        resumeTimer->start();
        return;
    }
    // The command was dropped from the queue without running: nothing else would
    // start the poll again and the panel would stay frozen on its last status.
    Timer_freq->start();
}

void TfrmDDS::FilterClick(Vfo v)
{
    // toggleFilter flips the byte in the local status at once and returns the new value. Two quick
    // clicks starting from 0 therefore send 1 and then 0, without waiting for the controller in
    // between. In CW or with no controller it returns nothing and no command goes out.
    if (const std::optional<int> filter = logic_.toggleFilter(v)) SendDdsCommand('F', v, *filter, true);
}

void TfrmDDS::IP3Click(Vfo v) { SendDdsCommand('I', v, -1, true); }

void TfrmDDS::ModePress(Vfo v, int mode) { SendDdsCommand('M', v, mode, true); }

void TfrmDDS::ColourClick(Vfo v, int set) { SendDdsCommand('P', v, set, false); }

// The value gives the direction, 1 for up and 0 for down. The frequency this leads to is chosen by
// the controller and shows with a later status.
void TfrmDDS::BandStep(Vfo v, bool up) { SendDdsCommand('Q', v, up ? 1 : 0, false); }

// Here the letter itself names the VFO to select; the VFO argument is the same for both.
void TfrmDDS::DisplayLeftClick(Vfo v) { SendDdsCommand(v == Vfo::A ? 'A' : 'B', Vfo::A, -1, false); }

void TfrmDDS::DisplayRightClick(Vfo v, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    // buttons holds everything pressed at this moment, so a right click with another button held
    // down does not start an entry, nor does one with a modifier key.
    if (!logic_.Present || buttons != Qt::RightButton || mods != Qt::NoModifier) return;
    ManualEntry& entry = logic_.Entry;
    const bool wasActive = entry.EntryActive;
    const Vfo old = entry.EntryVfo;
    entry.start(v);
    // The entry has moved to the other display, so the half-typed digits on the old one give way
    // to its frequency. old must be read before start, which sets the new VFO.
    if (wasActive && old != v) ShowFrequency(old);
    ShowEntry();
    setFocus(Qt::MouseFocusReason);
}

// Moves the local frequency first and sends it afterwards, so quick steps add up without waiting
// for answers: three steps of 10 Hz from 7.074.000 give 7.074.030. When tune refuses, as at the
// edge of the range or before a usable frequency is known, nothing is shared or sent.
void TfrmDDS::Tune(Vfo v, int direction)
{
    if (!logic_.tune(v, direction)) return;
    shared_->tuned(v, logic_.Frequency.NewFrequency, this);
    ShowFrequency(v);
    RequestFrequency();
}

void TfrmDDS::EnterFrequency(Vfo v, int32_t hz)
{
    if (!logic_.enterFrequency(v, hz)) {
        // Refused: nothing is sent and the display shows the VFO again.
        ShowFrequency(v);
        ShowNote(QString::fromStdString(frequencyText(hz)).trimmed() + " is outside " +
                     QString::fromStdString(receiverRangeText()),
                 false);
        return;
    }
    shared_->tuned(v, hz, this);
    RequestFrequency();
    ShowFrequency(v);
}

bool TfrmDDS::TuneTo(int32_t hz, int mode)
{
    // Everything is checked before anything is sent, so a bad mode cannot leave the new frequency
    // set with the old mode. True means that both requests were handed on, not that the controller
    // has taken them.
    if (!logic_.Present || !inReceiverRange(hz) || mode < 0 || mode > 3) return false;
    const Vfo v = logic_.Status.ActiveVfo;
    EnterFrequency(v, hz);
    ModePress(v, mode);
    return true;
}

void TfrmDDS::RzBitBtn_MoxClick()
{
    // MOX does not go through SendDdsCommand, so it needs its own presence check.
    if (!logic_.Present) return;
    // Through the MOX slot, so the toggle never starts in the middle of another
    // exchange.
    RequestMox();
}

// Returns true when the key was used. Both eventFilter and keyPressEvent rely on this: a true
// result keeps the key from the focused control, so Enter during an entry cannot also press a
// button.
bool TfrmDDS::FormKeyDown(int key)
{
    ManualEntry& entry = logic_.Entry;
    if (!entry.EntryActive) {
        // Up and Down tune the active VFO as the wheel does.
        if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
        Tune(logic_.Status.ActiveVfo, key == Qt::Key_Up ? +1 : -1);
        return true;
    }
    // Keys that match nothing below go to the entry as Other, and the entry decides what becomes
    // of them.
    ManualEntry::Key k = ManualEntry::Key::Other;
    int digit = 0;
    if (key == Qt::Key_Escape) {
        k = ManualEntry::Key::Escape;
    } else if (key == Qt::Key_Backspace) {
        k = ManualEntry::Key::Backspace;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        k = ManualEntry::Key::Enter;
    } else if (key == Qt::Key_Period || key == Qt::Key_Comma) {  // the number pad's point too
        k = ManualEntry::Key::Point;
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {  // main row and number pad alike
        k = ManualEntry::Key::Digit;
        digit = key - Qt::Key_0;
    }
    switch (entry.key(k, digit)) {
    case ManualEntry::Result::Ignored:
        break;
    case ManualEntry::Result::Changed:
        ShowEntry();
        break;
    case ManualEntry::Result::Cancelled:
        ShowFrequency(entry.EntryVfo);
        break;
    case ManualEntry::Result::Complete:
        ShowEntry();
        // The eighth digit stays on show for half a second (the window goes on
        // meanwhile); Enter needs no pause.
        if (k == ManualEntry::Key::Digit) {
            // The VFO and value are copied aside, so an entry begun during the pause cannot change
            // what will be sent.
            logic_.holdEntry();
            entryTimer->start();
        } else {
            EnterFrequency(entry.EntryVfo, entry.value());
        }
        break;
    }
    // While entry runs every key belongs to it.
    return true;
}

void TfrmDDS::FormMouseWheel(int direction) { Tune(logic_.Status.ActiveVfo, direction); }

void TfrmDDS::entryTimerTimeout()
{
    entryTimer->stop();
    // Taking the entry also clears it, so it is sent once at most. It is empty if the close began
    // meanwhile.
    const auto held = logic_.takeHeldEntry();
    if (!held) return;
    const auto [v, hz] = *held;
    // The controller may have gone absent during the half second. The entry is then discarded,
    // since EnterFrequency does not check presence itself.
    if (logic_.Present) EnterFrequency(v, hz);
}

// Calls off a close that is still waiting and starts the poll again. It does not show the window;
// closeEvent hid it, and bringing it back is left to the caller.
void TfrmDDS::Reopen()
{
    if (!logic_.reopen()) return;
    Timer_Close->stop();
    // The close may have been in its second wait, which runs with 1200 ms.
    Timer_Close->setInterval(2300);
    Timer_freq->start();
}

// ---- Events ----

bool TfrmDDS::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return FormKeyDown(static_cast<QKeyEvent*>(event)->key());
    case QEvent::Wheel: {
        // One event is one step whatever its size, and only its sign counts: a delta of 240 tunes
        // no further than 120. A purely horizontal movement has dy 0 and tunes nothing, but is
        // swallowed all the same.
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (dy != 0) FormMouseWheel(dy > 0 ? +1 : -1);
        return true;
    }
    case QEvent::MouseButtonPress:
    // Qt delivers the second press of a fast pair as a double click. Without this case the second
    // of two quick clicks would be lost.
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        for (int i = 0; i < 2; ++i) {
            const Vfo v = i == 0 ? Vfo::A : Vfo::B;
            if (watched == RzLabel_VFO[i]) {
                if (me->button() == Qt::LeftButton)
                    DisplayLeftClick(v);
                else if (me->button() == Qt::RightButton)
                    DisplayRightClick(v, me->buttons(), me->modifiers());
                return true;
            }
            for (int m = 0; m < 4; ++m)
                if (watched == modeChecks[i][m]) {
                    // Swallowing the press means the box does not toggle itself; its tick changes
                    // when a status reports the new mode.
                    if (me->button() == Qt::LeftButton) ModePress(v, m);
                    return true;
                }
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // The mode boxes show the controller's state, never their own toggling.
        for (int i = 0; i < 2; ++i)
            for (int m = 0; m < 4; ++m)
                if (watched == modeChecks[i][m]) return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmDDS::keyPressEvent(QKeyEvent* e)
{
    // Keys the panel has no use for go to the base class, so they can travel on to the parent.
    if (!FormKeyDown(e->key())) QWidget::keyPressEvent(e);
}

// Reached when the wheel turns over the window's bare background; over a child, eventFilter does
// the same work. Accepting the event keeps a parent from scrolling with it.
void TfrmDDS::wheelEvent(QWheelEvent* e)
{
    const int dy = e->angleDelta().y();
    if (dy != 0) FormMouseWheel(dy > 0 ? +1 : -1);
    e->accept();
}

void TfrmDDS::closeEvent(QCloseEvent* e)
{
    // Two steps: an exchange already queued for this window may still run, so the
    // window outlives the close request by the close timer.
    e->ignore();
    // A second close request while the first still runs ends here, so it cannot start the waiting
    // time afresh.
    if (!logic_.beginClose()) return;
    Timer_freq->stop();
    resumeTimer->stop();
    // Gone from the screen at once; the window itself lives on for the close timer.
    (parentWidget() ? parentWidget() : static_cast<QWidget*>(this))->hide();
    // beginClose has already dropped a held entry, so there is nothing left for this timer to
    // send.
    entryTimer->stop();
    Timer_Close->setInterval(2300);
    Timer_Close->start();
}

// Reached twice in a full close: after 2300 ms it starts the second wait, and 1200 ms later it
// finishes, 3500 ms in all. Until then Reopen can still call the close off.
void TfrmDDS::Timer_CloseTimer()
{
    Timer_Close->stop();
    switch (logic_.closeTick()) {
    case DdsPanelLogic::CloseTick::Ignored:  // opened again meanwhile
        return;
    case DdsPanelLogic::CloseTick::SecondWait:
        // The second step: 1200 ms more, on the timer rather than a wait, so the
        // program goes on meanwhile.
        Timer_Close->setInterval(1200);
        Timer_Close->start();
        return;
    case DdsPanelLogic::CloseTick::Finished:
        break;
    }
    // Whatever is still queued for this window goes with it; an exchange already on
    // the wire finishes there, and its answer finds no window.
    for (int slot : {SlotStatus, SlotMox, SlotFrequency, SlotCommand, SlotFullScale, SlotPower})
        frame_.link().cancel(slot);
    // Emitted last, after the slots are cancelled, so a receiver that disposes of the window finds
    // nothing left to run here.
    emit closeFinished();
}

}  // namespace tarvik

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

#include "core/frame.h"
#include "common/runtime.h"
#include "trxpanel/dds_link.h"
#include "trxpanel/frequency_text.h"
#include "trxpanel/spin_buttons.h"
#include "widgets/segment_meter.h"

namespace tarvik {

namespace {

QString rgb(uint32_t c) { return QString("#%1").arg(c, 6, 16, QLatin1Char('0')); }

void applyLook(QPushButton* b, const ButtonLook& look)
{
    const QString text = QString::fromStdString(look.Text);
    if (b->text() != text) b->setText(text);
    QString style = "color: " + rgb(look.TextColour) + ";";
    if (look.Face) style += " background-color: " + rgb(*look.Face) + ";";
    if (look.Bold) style += " font-weight: bold;";
    // Re-polishing a style sheet is the one costly step of a refresh: only when it
    // changed.
    if (b->styleSheet() != style) b->setStyleSheet(style);
    if (b->isVisibleTo(b->parentWidget()) != look.Visible) b->setVisible(look.Visible);
}

const char* const ModeNames[4] = {"LSB", "USB", "CWL", "CWH"};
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

struct BusyScope {
    explicit BusyScope(TfrmDDS& w) : w_(w) { ++w_.busy_; }
    ~BusyScope() { --w_.busy_; }
    TfrmDDS& w_;
};

TfrmDDS::TfrmDDS(Frame& frame, QWidget* parent) : QWidget(parent), frame_(frame)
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
    Timer_Resume = new QTimer(this);
    Timer_Resume->setObjectName("Timer_Resume");
    Timer_Resume->setInterval(500);
    Timer_Resume->setSingleShot(true);
    connect(Timer_Resume, &QTimer::timeout, this, &TfrmDDS::Timer_ResumeTimer);
    InitDdsPanel();
    Timer_freq->start();
    setFixedSize(sizeHint());
}

TfrmDDS::~TfrmDDS() = default;

void TfrmDDS::buildVfoPanel(int i, QWidget* panel)
{
    const bool b = i == 1;
    const QString sfx = b ? "B" : "A";
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(4, 4, 4, 4);

    RzLabel_Letter[i] = new QLabel(sfx, panel);
    RzLabel_Letter[i]->setObjectName("RzLabel_" + sfx);
    QFont lf = RzLabel_Letter[i]->font();
    lf.setPixelSize(24);
    lf.setBold(true);
    RzLabel_Letter[i]->setFont(lf);
    RzBitBtn_Transmit[i] = new QPushButton("Transmit", panel);
    RzBitBtn_Transmit[i]->setObjectName("RzBitBtn_Transmit" + sfx);
    RzBitBtn_Transmit[i]->setStyleSheet("color: white; background-color: #ff0000; font-weight: bold;");
    RzBitBtn_Transmit[i]->setFocusPolicy(Qt::NoFocus);
    RzBitBtn_Transmit[i]->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(RzLabel_Letter[i]);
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
    auto* disp = new QHBoxLayout;
    disp->addWidget(RzLabel_VFO[i]);
    disp->addWidget(RzSpin_VFO[i]);
    g->addLayout(disp, 1, 0, 1, 3);

    auto* modes = new QGroupBox(b ? "VFO B mode" : "VFO A mode", panel);
    auto* ml = new QHBoxLayout(modes);
    for (int m = 0; m < 4; ++m) {
        auto* c = new QCheckBox(ModeNames[m], modes);
        c->setObjectName(QString("RzChBx_%1_%2").arg(ModeNames[m], sfx));
        c->setFocusPolicy(Qt::NoFocus);
        c->installEventFilter(this);
        RzChBx_Mode[i][m] = c;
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

    auto* colours = new QHBoxLayout;
    for (int c = 0; c < 3; ++c) {
        auto* btn = new QPushButton(ColourNames[c], panel);
        btn->setObjectName(QString("RzBitBtn_%1_%2").arg(ColourNames[c], sfx));
        connect(btn, &QPushButton::clicked, this, [this, v, c] { ColourClick(v, c + 1); });
        RzBitBtn_Colour[i][c] = btn;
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
    g->addWidget(band, 3, 2, 1, 1);
}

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
    RzBitBtn_ABswap = button("A <> B", "RzBitBtn_ABswap", [this] { SendDdsCommand('W', Vfo::A, -1, false); });
    RzBitBtn_AtoB = button("A > B", "RzBitBtn_AtoB", [this] { SendDdsCommand('>', Vfo::A, -1, false); });
    RzBitBtn_BtoA = button("B > A", "RzBitBtn_BtoA", [this] { SendDdsCommand('<', Vfo::B, -1, false); });
    RzBitBtn_RIT = button("RIT off", "RzBitBtn_RIT", [this] { SendDdsCommand('R', Vfo::A, 0, false); });
    RzBitBtn_XIT = button("XIT off", "RzBitBtn_XIT", [this] { SendDdsCommand('X', Vfo::A, 0, false); });
    RzBitBtn_Split = button("Split off", "RzBitBtn_Split", [this] { SendDdsCommand('S', Vfo::A, 0, false); });
    RzBitBtn_DNR = button("NR TK off", "RzBitBtn_DNR", [this] { SendDdsCommand('N', Vfo::A, -1, false); });
    RzBitBtn_Atten = button("Atten OFF", "RzBitBtn_Atten", [this] { SendDdsCommand('T', Vfo::A, -1, false); });
    RzBitBtn_Mox = button("MOX", "RzBitBtn_Mox", [this] { RzBitBtn_MoxClick(); });

    RzRG_Step = new QGroupBox("Tuning rate", this);
    RzRG_Step->setObjectName("RzRG_Step");
    StepGroup = new QButtonGroup(this);
    auto* sl = new QHBoxLayout(RzRG_Step);
    const std::pair<const char*, int> steps[] = {{"10Hz", 10}, {"100Hz", 100}, {"1kHz", 1000}, {"10kHz", 10000}};
    for (auto [text, hz] : steps) {
        auto* r = new QRadioButton(text, RzRG_Step);
        r->setFocusPolicy(Qt::NoFocus);
        StepGroup->addButton(r, hz);
        sl->addWidget(r);
    }
    connect(StepGroup, &QButtonGroup::idClicked, this, [this](int hz) { TuningStep = hz; });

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
    // in the same place.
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
    for (int s = 0; s < MeterSegments; ++s)
        sColours.push_back(s < 18 ? QColor(0xFF, 0xFF, 0x00) : s < 30 ? QColor(0x00, 0xFF, 0xFF)
                                                                     : QColor(0xFF, 0x00, 0x00));
    RzMeter_Smeter = meter("RzMeter_Smeter", sColours, RzPanel_Smeter);
    RzMeter_Smeter->setTicks({1, 3, 5, 7, 9, 18 + 4, 18 + 8, 18 + 12, 30});
    auto* sm = new QVBoxLayout(RzPanel_Smeter);
    sm->addWidget(RzMeter_Smeter);
    auto* sScale = new QHBoxLayout;
    for (const char* t : {"1", "3", "5", "7", "9", "+20", "+40", "+60", "dB"})
        sScale->addWidget(scaleLabel(t, RzPanel_Smeter), 1);
    sm->addLayout(sScale);

    RzPanel_SWRmeter = new QFrame(this);
    RzPanel_SWRmeter->setObjectName("RzPanel_SWRmeter");
    RzPanel_SWRmeter->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* pw = new QGridLayout(RzPanel_SWRmeter);
    RzMeter_Fwd = meter("RzMeter_Fwd", {QColor(0x00, 0xFF, 0x00)}, RzPanel_SWRmeter);
    RzMeter_Ref = meter("RzMeter_Ref", {QColor(0xFF, 0x00, 0xFF)}, RzPanel_SWRmeter);
    RzMeter_SWR = meter("RzMeter_SWR", {QColor(0xFF, 0x00, 0x00)}, RzPanel_SWRmeter);
    const char* rowNames[3] = {"Fwd", "Ref", "SWR"};
    SegmentMeter* rows[3] = {RzMeter_Fwd, RzMeter_Ref, RzMeter_SWR};
    for (int r = 0; r < 3; ++r) {
        pw->addWidget(scaleLabel(rowNames[r], RzPanel_SWRmeter), r * 2, 0);
        pw->addWidget(rows[r], r * 2, 1, 1, 4);
        auto* scale = new QHBoxLayout;
        scale->addStretch(1);
        for (int k = 0; k < 3; ++k) {
            QLabel* l = scaleLabel(r == 2 ? QString::number(k + 2) : QString(), RzPanel_SWRmeter);
            if (r == 0) (RzLabel_Fwd[k] = l)->setObjectName(QString("RzLabel_Fwd%1").arg(k + 1));
            if (r == 1) (RzLabel_Ref[k] = l)->setObjectName(QString("RzLabel_Ref%1").arg(k + 1));
            l->setAlignment(Qt::AlignRight);
            scale->addWidget(l, 1);
        }
        if (r == 2) scale->insertWidget(0, scaleLabel("1", RzPanel_SWRmeter));
        pw->addLayout(scale, r * 2 + 1, 1, 1, 4);
    }
    auto* meters = new QHBoxLayout;
    meters->addWidget(RzPanel_Smeter, 1);
    meters->addWidget(RzPanel_SWRmeter, 1);
    root->addLayout(meters);

    for (const char* note : {"Left-click frequency window to select VFO",
                             "Right-click frequency for manual entry."}) {
        auto* l = new QLabel(note, this);
        l->setStyleSheet("color: #008000;");
        root->addWidget(l);
    }

    // The form sees keys and the wheel before any of its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
}

void TfrmDDS::InitDdsPanel()
{
    RzPanel_SWRmeter->hide();
    RzPanel_Smeter->show();
    RzMeter_Smeter->setLit(0);
    Status.DdsTransmitting = false;
    Entry.EntryActive = false;
    const auto pale = paleColourButtons();
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c) applyLook(RzBitBtn_Colour[i][c], pale[size_t(c)]);
    StepGroup->button(10)->setChecked(true);
    TuningStep = 10;
    ShowFullScaleLabels();
    if (frame_.telemetrySource() == 'U') frame_.queue().request(SlotFullScale);
}

// ---- Timers and exchanges ----

void TfrmDDS::Timer_freqTimer()
{
    // Periodic requests only while the controller answers its status polls.
    if (!frame_.controllerPresent()) return;
    frame_.queue().request(SlotStatus);
    if (Status.DdsTransmitting && frame_.telemetrySource() == 'U') frame_.queue().request(SlotPower);
}

void TfrmDDS::ExchangeStatus()
{
    BusyScope busy(*this);
    // A failed read leaves the block as it was: the previous state is shown again.
    readDdsStatusBlock(frame_.usb(), StatusBlock);
    Status = DdsStatus::decode(StatusBlock);
    ShowDdsStatus();
}

void TfrmDDS::ExchangeFrequency()
{
    BusyScope busy(*this);
    writeFrequency(frame_.usb(), Frequency);
}

void TfrmDDS::ExchangeCommand()
{
    BusyScope busy(*this);
    if (runDdsCommand(frame_.usb(), Command, StatusBlock)) {
        Status = DdsStatus::decode(StatusBlock);
        ShowDdsStatus();
    }
    // Restarted after a failed write too: a controller that missed one command must
    // not leave the panel frozen on its last status.
    if (!Closing) Timer_freq->start();
}

void TfrmDDS::ExchangeFullScale()
{
    BusyScope busy(*this);
    const FullScales fs = readFullScales(frame_.usb());
    DdsFullScaleFwd = fs.Fwd;
    DdsFullScaleRef = fs.Ref;
    ShowFullScaleLabels();
}

void TfrmDDS::ExchangePower()
{
    BusyScope busy(*this);
    readPowerBlock(frame_.usb(), PowerBlock);
    ShowPower();
}

// ---- Display ----

void TfrmDDS::ShowDdsStatus()
{
    const DdsIndicators d = DdsIndicators::from(Status);
    ShowActiveVfo(d);
    ShowFrequency(Vfo::A);
    ShowFrequency(Vfo::B);
    ShowIndicators();
}

void TfrmDDS::ShowActiveVfo(const DdsIndicators& d)
{
    for (int i = 0; i < 2; ++i) {
        const QString style = "background-color: black; color: " + rgb(d.DigitColour[size_t(i)]) + ";";
        if (RzLabel_VFO[i]->styleSheet() != style) RzLabel_VFO[i]->setStyleSheet(style);
    }
}

void TfrmDDS::ShowFrequency(Vfo v)
{
    if (Entry.EntryActive && Entry.EntryVfo == v) return;
    const QString t = QString::fromStdString(frequencyText(Status.vfo(v).Frequency));
    QLabel* l = RzLabel_VFO[static_cast<size_t>(v)];
    if (l->text() != t) l->setText(t);
}

void TfrmDDS::ShowEntry()
{
    RzLabel_VFO[static_cast<size_t>(Entry.EntryVfo)]->setText(QString::fromStdString(Entry.text()));
}

void TfrmDDS::ShowIndicators()
{
    const DdsIndicators d = DdsIndicators::from(Status);
    for (int i = 0; i < 2; ++i) {
        for (int m = 0; m < 4; ++m) RzChBx_Mode[i][m]->setChecked(d.ModeChecked[size_t(i)] == m);
        appClock().processMessages();
    }
    for (int i = 0; i < 2; ++i) {
        applyLook(RzBitBtn_Filter[i], d.Filter[size_t(i)]);
        applyLook(RzBitBtn_IP3[i], d.FrontEnd[size_t(i)]);
        if (d.Colours[size_t(i)])
            for (int c = 0; c < 3; ++c) applyLook(RzBitBtn_Colour[i][c], (*d.Colours[size_t(i)])[size_t(c)]);
        if (RzBitBtn_Transmit[i]->isVisibleTo(this) != d.TransmitMarker[size_t(i)])
            RzBitBtn_Transmit[i]->setVisible(d.TransmitMarker[size_t(i)]);
        const QString band = QString::fromStdString(d.Band[size_t(i)]);
        if (RzLabel_Band[i]->text() != band) RzLabel_Band[i]->setText(band);
    }
    applyLook(RzBitBtn_XIT, d.Xit);
    applyLook(RzBitBtn_RIT, d.Rit);
    applyLook(RzBitBtn_Split, d.Split);
    applyLook(RzBitBtn_Mox, d.Mox);
    RzLabel_Letter[0]->setText(QString::fromStdString(d.LetterA));
    RzLabel_Letter[1]->setText(QString::fromStdString(d.LetterB));
    applyLook(RzBitBtn_DNR, d.NoiseReduction);
    applyLook(RzBitBtn_Atten, d.Attenuator);
    if (RzPanel_Smeter->isVisibleTo(this) != d.ShowSmeter) {
        RzPanel_Smeter->setVisible(d.ShowSmeter);
        RzPanel_SWRmeter->setVisible(!d.ShowSmeter);
    }
    RzMeter_Smeter->setEnabled(d.SmeterEnabled);
    RzMeter_Smeter->setLit(d.SmeterLit);
}

void TfrmDDS::ShowPower()
{
    const PowerBars b = powerBars(PowerReading::decode(PowerBlock), DdsFullScaleFwd, DdsFullScaleRef);
    RzMeter_Fwd->setLit(b.Forward);
    RzMeter_Ref->setLit(b.Reflected);
    RzMeter_SWR->setLit(b.Swr);
}

void TfrmDDS::ShowFullScaleLabels()
{
    const auto f = powerFullScaleLabels(DdsFullScaleFwd);
    const auto r = powerFullScaleLabels(DdsFullScaleRef);
    for (int k = 0; k < 3; ++k) {
        RzLabel_Fwd[k]->setText(QString::fromStdString(f[size_t(k)]));
        RzLabel_Ref[k]->setText(QString::fromStdString(r[size_t(k)]));
    }
}

// ---- Commands ----

void TfrmDDS::SendDdsCommand(char letter, Vfo v, int value, bool stopsPolling)
{
    Command.CommandLetter = letter;
    Command.CommandVfo = static_cast<uint8_t>(v);
    if (value >= 0) Command.CommandValue = static_cast<uint8_t>(value);
    if (stopsPolling) {
        // The command's own status read follows it; a poll in between would show
        // the state from before the command.
        Timer_freq->stop();
        frame_.queue().cancel(SlotStatus);
        Timer_Resume->start();
    }
    frame_.queue().request(SlotCommand);
}

void TfrmDDS::Timer_ResumeTimer()
{
    if (Closing || Timer_freq->isActive()) return;
    if (frame_.queue().isPending(SlotCommand) || busy_ > 0) {
        // The command is still to come (the queue may be held by a long transfer);
        // it restarts the poll itself.
        Timer_Resume->start();
        return;
    }
    // The command was dropped from the queue without running: nothing else would
    // start the poll again and the panel would stay frozen on its last status.
    Timer_freq->start();
}

void TfrmDDS::FilterClick(Vfo v)
{
    if (Status.ModeInForce > 1) return;  // CW has no wide/narrow choice here
    VfoRecord& r = Status.vfo(v);
    r.Filter = r.Filter != 0 ? 0 : 1;
    SendDdsCommand('F', v, r.Filter, true);
}

void TfrmDDS::IP3Click(Vfo v) { SendDdsCommand('I', v, -1, true); }

void TfrmDDS::ModePress(Vfo v, int mode) { SendDdsCommand('M', v, mode, true); }

void TfrmDDS::ColourClick(Vfo v, int set) { SendDdsCommand('P', v, set, false); }

void TfrmDDS::BandStep(Vfo v, bool up) { SendDdsCommand('Q', v, up ? 1 : 0, false); }

void TfrmDDS::DisplayLeftClick(Vfo v) { SendDdsCommand(v == Vfo::A ? 'A' : 'B', Vfo::A, -1, false); }

void TfrmDDS::DisplayRightClick(Vfo v, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    if (buttons != Qt::RightButton || mods != Qt::NoModifier) return;
    const bool wasActive = Entry.EntryActive;
    const Vfo old = Entry.EntryVfo;
    Entry.start(v);
    if (wasActive && old != v) ShowFrequency(old);
    ShowEntry();
    setFocus(Qt::MouseFocusReason);
}

void TfrmDDS::Tune(Vfo v, int direction)
{
    VfoRecord& r = Status.vfo(v);
    // The synthesiser has no negative frequencies; the bottom of the range stops.
    const int64_t f = std::max<int64_t>(0, int64_t(r.Frequency) + int64_t(direction) * TuningStep);
    r.Frequency = static_cast<int32_t>(std::min<int64_t>(f, INT32_MAX));
    ShowFrequency(v);
    Frequency = {r.Frequency, v};
    frame_.queue().request(SlotFrequency);
}

void TfrmDDS::RzBitBtn_MoxClick()
{
    // Through the frame's MOX slot, so the toggle never starts in the middle of
    // another exchange.
    frame_.queue().request(SlotMox);
}

bool TfrmDDS::FormKeyDown(int key)
{
    if (!Entry.EntryActive) return false;
    ManualEntry::Key k = ManualEntry::Key::Other;
    int digit = 0;
    if (key == Qt::Key_Escape) {
        k = ManualEntry::Key::Escape;
    } else if (key == Qt::Key_Backspace) {
        k = ManualEntry::Key::Backspace;
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {  // main row and number pad alike
        k = ManualEntry::Key::Digit;
        digit = key - Qt::Key_0;
    }
    switch (Entry.key(k, digit)) {
    case ManualEntry::Result::Ignored:
        break;
    case ManualEntry::Result::Changed:
        ShowEntry();
        break;
    case ManualEntry::Result::Cancelled:
        ShowFrequency(Entry.EntryVfo);
        break;
    case ManualEntry::Result::Complete: {
        ShowEntry();
        appClock().pause(500);
        const Vfo v = Entry.EntryVfo;
        Status.vfo(v).Frequency = Entry.value();
        Frequency = {Entry.value(), v};
        frame_.queue().request(SlotFrequency);
        ShowFrequency(v);
        break;
    }
    }
    // While entry runs every key belongs to it.
    return true;
}

void TfrmDDS::FormMouseWheel(int direction) { Tune(Status.ActiveVfo, direction); }

// ---- Events ----

bool TfrmDDS::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return FormKeyDown(static_cast<QKeyEvent*>(event)->key());
    case QEvent::Wheel: {
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (dy != 0) FormMouseWheel(dy > 0 ? +1 : -1);
        return true;
    }
    case QEvent::MouseButtonPress:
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
                if (watched == RzChBx_Mode[i][m]) {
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
                if (watched == RzChBx_Mode[i][m]) return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmDDS::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e->key())) QWidget::keyPressEvent(e);
}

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
    if (Closing) return;
    Closing = true;
    Timer_freq->stop();
    Timer_Resume->stop();
    appClock().processMessages();
    Timer_Close->start();
}

void TfrmDDS::Timer_CloseTimer()
{
    Timer_Close->stop();
    if (busy_ > 0) {
        // Reached from inside one of this window's exchanges (it lets messages run):
        // finish once it has returned.
        Timer_Close->start(100);
        return;
    }
    appClock().pause(1200);
    appClock().processMessages();
    emit closeFinished();
}

}  // namespace tarvik

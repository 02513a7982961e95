/*
 * Builds and runs the dialog that shows and sets the controller's clock. The constructor creates
 * the panels for all chips, fixes the size, hides what is chip-specific and asks for the clock
 * kind; the answer chooses the panels and starts the remaining reads. Each exchange is a link
 * request in two halves: the first function talks to the adapter and returns a plain result, the
 * second takes that result into the controls. A successful send is followed by a read, so the
 * controls come to show what the clock reports.
 */
#include "config/rtc_window.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/runtime.h"
#include "config/window_text.h"
#include "core/frame.h"
#include "link/usb_link.h"
#include "widgets/decimal_point.h"
#include "widgets/screen_fit.h"

namespace tarvik {

namespace {
// The order is shared by FieldNames, FieldUnits, FieldTop, the three widget arrays and the value
// list in ShowDateTime; a change here has to be made in all of them.
enum Field { FYear, FMonth, FDay, FHour, FMinute, FSecond };
constexpr const char* FieldNames[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
constexpr RtcUnit FieldUnits[] = {RtcUnit::Year, RtcUnit::Month, RtcUnit::Day,
                                  RtcUnit::Hour, RtcUnit::Minute, RtcUnit::Second};
// The widest values each edit takes while typing; Send checks the rest.
constexpr int FieldTop[] = {9999, 99, 99, 99, 99, 99};

constexpr RtcKind FoutKinds[] = {RtcIsl1220, RtcPcf8563, RtcDs3231};
constexpr const char* FoutCaptions[] = {"ISL1220      Fout frequency   (Hz)",
                                        "PCF8563/RTC8564   CLKOUT   frequency (Hz)",
                                        "DS3231/  DS3232   SQW   frequency (Hz)"};
constexpr const char* FoutNames[] = {"Isl", "Pcf", "Ds"};

void rtcError(const std::string& text) { appMessages().show(MsgIcon::Error, "", text, BtnOk); }
}  // namespace

TfrmRTC::TfrmRTC(Frame& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmRTC");
    setWindowTitle("Quelta Real Time Clock configuration");
    setModal(true);
    // Filled before anything can call it, because an empty std::function throws when called;
    // TakeTime and setUtcClicked both use it without a test.
    PcClockUtc = [] { return QDateTime::currentDateTimeUtc(); };

    auto* top = new QVBoxLayout(this);
    RzLabel_RtcKind = new QLabel("RtcKind", this);
    RzLabel_RtcKind->setObjectName("RzLabel_RtcKind");
    QFont bold = RzLabel_RtcKind->font();
    bold.setBold(true);
    RzLabel_RtcKind->setFont(bold);
    top->addWidget(RzLabel_RtcKind);

    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    dateTimeGroup = new QGroupBox("RTC date and time setting for UTC", this);
    dateTimeGroup->setObjectName("dateTimeGroup");
    auto* grid = new QGridLayout(dateTimeGroup);
    for (int f = 0; f < 6; ++f) {
        auto* lab = new QLabel(FieldNames[f], dateTimeGroup);
        auto* e = new QLineEdit(dateTimeGroup);
        e->setObjectName(QString(FieldNames[f]).toLower() + "Edit");
        // The validator limits the digits, not the date: an hour of 75 can be typed and is refused
        // by rtcSendError on Send.
        e->setValidator(new QIntValidator(0, FieldTop[f], e));
        e->setMaxLength(f == FYear ? 4 : 2);
        e->setFixedWidth(f == FYear ? 56 : 40);
        e->setAlignment(Qt::AlignRight);
        auto* up = new QToolButton(dateTimeGroup);
        up->setObjectName(QString(FieldNames[f]).toLower() + "UpButton");
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(dateTimeGroup);
        down->setObjectName(QString(FieldNames[f]).toLower() + "DownButton");
        down->setArrowType(Qt::DownArrow);
        auto* spin = new QVBoxLayout;
        spin->setSpacing(0);
        spin->addWidget(up);
        spin->addWidget(down);
        grid->addWidget(lab, 0, f);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(1);
        cell->addWidget(e);
        cell->addLayout(spin);
        grid->addLayout(cell, 1, f);
        numEdits[size_t(f)] = e;
        upButtons[size_t(f)] = up;
        downButtons[size_t(f)] = down;
        connect(up, &QToolButton::clicked, this, [this, f] { SpinClick(FieldUnits[f], 1); });
        connect(down, &QToolButton::clicked, this, [this, f] { SpinClick(FieldUnits[f], -1); });
        // textChanged also fires for setText from the program, which is why ShowDateTime raises
        // showing_ while it fills the edits.
        connect(e, &QLineEdit::textChanged, this, [this, f] { EditChanged(f); });
    }
    sendTimeButton = new QPushButton("Send", dateTimeGroup);
    sendTimeButton->setObjectName("sendTimeButton");
    grid->addWidget(sendTimeButton, 2, 5);
    // What the edits hold is the clock as it was read, not a running clock: the line
    // says when, and "Read again" brings it up to date.
    timeReadLabel = new QLabel(dateTimeGroup);
    timeReadLabel->setObjectName("timeReadLabel");
    timeReadLabel->setWordWrap(true);
    grid->addWidget(timeReadLabel, 2, 0, 1, 4);
    readTimeButton = new QPushButton("Read again", dateTimeGroup);
    readTimeButton->setObjectName("readTimeButton");
    grid->addWidget(readTimeButton, 2, 4);
    left->addWidget(dateTimeGroup);

    setUtcButton = new QPushButton("Set RTC to UTC from PC clock", this);
    setUtcButton->setObjectName("setUtcButton");
    left->addWidget(setUtcButton);
    left->addWidget(noteLabel("This Set RTC button derives aprrox. UTC from the PC clock and immediately "
                         "sends it to the Quelta RTC. Manual setting using your mobile phone may be "
                         "more accurate.",
                         this));

    // A panel's controls are named after its register: "offsetGroup", "offsetSpinBox",
    // "sendOffsetButton".
    auto spinPanel = [this](const char* title, const char* name, const char* unit,
                            QDoubleSpinBox*& spin, QPushButton*& send, double lo, double hi,
                            double step, int decimals, const char* extra) {
        const QString stem = QString(name).left(1).toLower() + QString(name).mid(1);
        auto* g = new QGroupBox(title, this);
        g->setObjectName(stem + "Group");
        auto* l = new QHBoxLayout(g);
        spin = new QDoubleSpinBox(g);
        spin->setObjectName(stem + "SpinBox");
        spin->setRange(lo, hi);
        spin->setSingleStep(step);
        spin->setDecimals(decimals);
        useDecimalPoint(spin);
        l->addWidget(spin);
        l->addWidget(new QLabel(unit, g));
        if (extra) l->addWidget(new QLabel(extra, g));
        l->addStretch();
        send = new QPushButton("Send", g);
        send->setObjectName(QString("send") + name + "Button");
        l->addWidget(send);
        return g;
    };
    offsetGroup = spinPanel("Local time offset from UTC", "Offset", "Hours",
                               offsetSpinBox, sendOffsetButton, OffsetMinHours,
                               OffsetMaxHours, 0.5, 1, nullptr);
    left->addWidget(offsetGroup);
    left->addWidget(noteLabel("The offset is added to UTC to display local time. Changes act directly on "
                         "Quelta and are stored in EEMEM.  QueltaEEEMEM.ini is only updated using "
                         "Save from EEMEM.",
                         this));
    left->addWidget(noteLabel("Local time offset can also be set by a Quelta menu option.", this));
    left->addStretch();

    // The range is that of the 6-bit number: (4.5 - 12.5) x 4 = -32 and (20.25 - 12.5) x 4 = 31,
    // so one step of 0.25 pF moves it by one.
    atrGroup = spinPanel("ISL1220 Analogue trimming adjust", "Atr", "pF", atrSpinBox,
                            sendAtrButton, AtrMinPf, AtrMaxPf, 0.25, 2, nullptr);
    atrSpinBox->setValue(AtrMinPf);
    right->addWidget(atrGroup);
    agingGroup = spinPanel("DS3231/DS3232 aging register   (= trimming)", "Aging", "ppm",
                              agingSpinBox, sendAgingButton, AgingMinPpm, AgingMaxPpm, 0.1,
                              1, "(approx)");
    right->addWidget(agingGroup);
    for (size_t i = 0; i < 3; ++i) {
        auto* g = new QGroupBox(FoutCaptions[i], this);
        g->setObjectName(QString("fout") + FoutNames[i] + "Group");
        auto* l = new QHBoxLayout(g);
        auto* cb = new QComboBox(g);
        cb->setObjectName(QString("fout") + FoutNames[i] + "Combo");
        for (const char* item : rtcFoutItems(FoutKinds[i])) cb->addItem(item);
        // Adding items to an empty list selects the first one. Clearing the selection keeps an
        // unread value from looking like a setting, and SendRegisterClick sends nothing while the
        // index is -1.
        cb->setCurrentIndex(-1);
        auto* send = new QPushButton("Send", g);
        send->setObjectName(QString("sendFout") + FoutNames[i] + "Button");
        l->addWidget(cb, 1);
        l->addWidget(send);
        foutGroups[i] = g;
        foutCombos[i] = cb;
        sendFoutButtons[i] = send;
        right->addWidget(g);
        // The three buttons share one register; FoutList finds the right list from Kind, and only
        // the fitted chip's panel is visible to be clicked.
        connect(send, &QPushButton::clicked, this, [this] { SendRegisterClick(RtcReg::Fout); });
    }
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    RzBitBtn_Exit = new QPushButton("Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    buttons->addWidget(RzBitBtn_Exit);
    top->addLayout(buttons);

    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(sendTimeButton, &QPushButton::clicked, this, &TfrmRTC::sendTimeClicked);
    connect(readTimeButton, &QPushButton::clicked, this, &TfrmRTC::ReadTime);
    connect(setUtcButton, &QPushButton::clicked, this, &TfrmRTC::setUtcClicked);
    connect(sendOffsetButton, &QPushButton::clicked, this,
            [this] { SendRegisterClick(RtcReg::Offset); });
    connect(sendAtrButton, &QPushButton::clicked, this, [this] { SendRegisterClick(RtcReg::Atr); });
    connect(sendAgingButton, &QPushButton::clicked, this,
            [this] { SendRegisterClick(RtcReg::Aging); });

    // Every Send acts on the clock at once: none of them is pressed by Enter.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    // The fixed size holds every panel, measured while all are there; then, until the
    // chip is known, nothing chip-specific is offered.
    fitDialogToScreen(this, top, 1);
    ShowKind();

    ReadKind();
}

// What is still asked for goes with the window (its owner): a request the link has not
// reached is dropped, an answer to a window that has gone is not delivered.
TfrmRTC::~TfrmRTC() = default;

void TfrmRTC::setDateTimeEnabled(bool on)
{
    dateTimeGroup->setEnabled(on);
    setUtcButton->setEnabled(on);
}

void TfrmRTC::ShowKind()
{
    // Before the first answer the label keeps its text from the constructor; a failed read sets
    // KindRead with RtcUnknown, so the label then changes too.
    if (KindRead) RzLabel_RtcKind->setText(rtcKindText(Kind));
    setDateTimeEnabled(Kind == RtcIsl1220 || Kind == RtcPcf8563 || Kind == RtcDs3231);
    atrGroup->setVisible(Kind == RtcIsl1220);
    agingGroup->setVisible(Kind == RtcDs3231);
    for (size_t i = 0; i < 3; ++i) foutGroups[i]->setVisible(Kind == FoutKinds[i]);
}

QComboBox* TfrmRTC::FoutList() const
{
    for (size_t i = 0; i < 3; ++i)
        if (Kind == FoutKinds[i]) return foutCombos[i];
    return nullptr;
}

namespace {
struct RtcKindRead {
    bool read = false;
    RtcKind kind = RtcUnknown;
};
struct TimeRead {
    bool read = false;
    RtcDateTime time;
};
// A register sent and read back in one exchange of its send slot.
struct ByteExchange {
    // The defaults fit both uses: a plain read sends nothing and counts as sent, while an exchange
    // that stops after a failed send never reached the read and counts as not read.
    XferResult sent = XferResult::Ok;
    XferResult read = XferResult::CommandFailed;
    uint8_t value = 0;
};

ByteExchange readByte(TUsb& usb, RtcReg r)
{
    ByteExchange x;
    x.read = readRtcByte(usb, r, x.value);
    return x;
}
}  // namespace

void TfrmRTC::ReadKind()
{
    // The function given TUsb touches no member of the window: it works on values alone and hands
    // back a struct. Only the second function, run for the answer, changes controls. Keep that
    // division when adding an exchange.
    frame_.link().request<RtcKindRead>(
        Slots::RtcReadKind, this,
        [](TUsb& usb) {
            HardwareSettings s;
            RtcKindRead k;
            k.read = ok(readHardwareBlock(usb, s));
            if (k.read) k.kind = rtcKindFromByte(s.bytes[HardwareSettings::RTC]);
            return k;
        },
        [this](const RtcKindRead& k) { TakeKind(k.read, k.kind); });
}

// Kind is stored before any read is asked for, because the answer for the output register reaches
// its list through FoutList, which looks at Kind.
void TfrmRTC::TakeKind(bool read, RtcKind kind)
{
    KindRead = true;
    // A failed read asks nothing further: the label says why.
    Kind = read ? kind : RtcUnknown;
    ShowKind();
    if (Kind == RtcUnknown) return;
    // The requests have separate slots, so asking for several in a row does not make one replace
    // another.
    if (Kind == RtcIsl1220) ReadByte(RtcReg::Atr);
    if (Kind == RtcDs3231) ReadByte(RtcReg::Aging);
    ReadTime();
    // With no clock fitted there is no output list to fill, but the time and the offset are still
    // asked for.
    if (Kind != RtcNone) ReadByte(RtcReg::Fout);
    ReadByte(RtcReg::Offset);
}

// t is captured by value: the caller's object is a local that may be gone when the link runs the
// exchange.
void TfrmRTC::SendTime(const RtcDateTime& t)
{
    frame_.link().request<XferResult>(
        Slots::RtcSendTime, this, [t](TUsb& usb) { return sendRtcTime(usb, t); },
        [this](const XferResult& r) {
            if (!ok(r)) {
                rtcError("USB send time for RTC failed");
                return;
            }
            // What the clock now holds, read back with the time of the reading.
            ReadTime();
        });
}

void TfrmRTC::ReadTime()
{
    frame_.link().request<TimeRead>(
        Slots::RtcReadTime, this,
        [](TUsb& usb) {
            TimeRead t;
            t.read = ok(readRtcTime(usb, t.time));
            return t;
        },
        [this](const TimeRead& t) { TakeTime(t.read, t.time); });
}

void TfrmRTC::TakeTime(bool read, const RtcDateTime& t)
{
    if (read) {
        ShowDateTime(t);
        // The time named is the PC's when the answer arrives, not the clock's own; a failed read
        // leaves the edits as they were.
        timeReadLabel->setText("The clock as read at " + PcClockUtc().toUTC().toString("HH:mm:ss") +
                                  " UTC (PC clock)");
    } else {
        timeReadLabel->setText("The clock could not be read.");
    }
}

// Writes the register, waits and reads it back on the register's send slot. The control is set
// from the byte read, so a value the chip stored differently becomes visible.
void TfrmRTC::SendByte(RtcReg r, uint8_t value)
{
    const RtcRegister& reg = rtcRegister(r);
    frame_.link().request<ByteExchange>(
        reg.sendSlot, this,
        [r, value](TUsb& usb) {
            ByteExchange x;
            x.sent = sendRtcByte(usb, r, value);
            // Without a completed send there is nothing to wait for or read back. x.read stays
            // CommandFailed, but the answer checks sent first, so only the send message appears.
            if (!ok(x.sent)) return x;
            // The chip needs a moment before the register reads back what it took.
            appClock().pause(rtcRegister(r).settleMs);
            const ByteExchange back = readByte(usb, r);
            x.read = back.read;
            x.value = back.value;
            return x;
        },
        [this, r](const ByteExchange& x) {
            if (!ok(x.sent)) {
                rtcError(rtcRegister(r).sendFailed);
                return;
            }
            if (!ok(x.read)) {
                rtcError(rtcRegister(r).readFailed);
                return;
            }
            TakeByte(r, x.value);
        });
}

void TfrmRTC::ReadByte(RtcReg r)
{
    frame_.link().request<ByteExchange>(
        rtcRegister(r).readSlot, this, [r](TUsb& usb) { return readByte(usb, r); },
        [this, r](const ByteExchange& x) {
            if (!ok(x.read)) {
                rtcError(rtcRegister(r).readFailed);
                return;
            }
            TakeByte(r, x.value);
        });
}

void TfrmRTC::TakeByte(RtcReg r, uint8_t b)
{
    switch (r) {
    case RtcReg::Fout:
        // A byte past the end of the list shows as no choice: with 8 items, 7 selects the last and
        // 8 gives -1. The byte is ignored when the chip has no list.
        if (QComboBox* cb = FoutList()) cb->setCurrentIndex(b < cb->count() ? b : -1);
        break;
    // Example: byte 0x36 has bit 5 set, so it is 54 - 64 = -10, and 12.5 - 10 x 0.25 = 10.00 pF.
    case RtcReg::Atr: atrSpinBox->setValue(atrPfFromByte(b)); break;
    case RtcReg::Aging: agingSpinBox->setValue(agingPpmFromByte(b)); break;
    // Byte 0xFB is -5 half hours, shown as -2.5. The spin box holds a value beyond its range at
    // the nearest limit, so a byte of 30 (15 hours) shows as 12.0.
    case RtcReg::Offset: offsetSpinBox->setValue(offsetHoursFromByte(b)); break;
    }
}

RtcDateTime TfrmRTC::EditsDateTime() const
{
    auto num = [this](int f) {
        bool okNum = false;
        const int v = numEdits[size_t(f)]->text().toInt(&okNum);
        // An empty edit fails to parse and becomes -1, which is outside the range of every field,
        // so it cannot pass for a real zero hour or minute.
        return okNum ? v : -1;
    };
    RtcDateTime t;
    t.year = num(FYear);
    t.month = num(FMonth);
    t.day = num(FDay);
    t.hour = num(FHour);
    t.minute = num(FMinute);
    t.second = num(FSecond);
    return t;
}

void TfrmRTC::ShowDateTime(const RtcDateTime& t)
{
    // setText runs EditChanged before it returns. Without the flag a month of 13 handed in here
    // would be rewritten to 1, and the window would not show what it was given.
    showing_ = true;
    const int v[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (int f = 0; f < 6; ++f) numEdits[size_t(f)]->setText(QString::number(v[f]));
    showing_ = false;
}

void TfrmRTC::EditChanged(int field)
{
    if (showing_) return;
    QLineEdit* e = numEdits[size_t(field)];
    const QString text = e->text();
    if (text.isEmpty()) return;
    const int v = text.toInt();
    QString fixed;
    // A lone "0" may be the first digit of "05"; "00" is a zero.
    const bool zero = v == 0 && text.size() == 2;
    // Typing 60 seconds gives 0 and 59 stays. For the month, 13 or 00 gives 1; for the day, 32 or
    // 00 does. Hour, minute, year and the length of the month wait for Send.
    if (field == FSecond && v > 59) fixed = "0";
    if (field == FMonth && (zero || v > 12)) fixed = "1";
    if (field == FDay && (zero || v > 31)) fixed = "1";
    // setText comes back into this method once more; the new text is a single 0 or 1, which none
    // of the tests above changes, so it ends there.
    if (!fixed.isEmpty()) e->setText(fixed);
}

void TfrmRTC::sendTimeClicked()
{
    const RtcDateTime t = EditsDateTime();
    const std::string error = rtcSendError(t);
    if (!error.empty()) {
        rtcError(error);
        return;
    }
    SendTime(t);
}

void TfrmRTC::setUtcClicked()
{
    // The clock is asked once and all six fields come from that one moment; separate readings
    // could mix the two sides of a minute or of midnight.
    const QDateTime now = PcClockUtc().toUTC();
    RtcDateTime t;
    t.year = now.date().year();
    t.month = now.date().month();
    t.day = now.date().day();
    t.hour = now.time().hour();
    t.minute = now.time().minute();
    t.second = now.time().second();
    // A PC clock outside the chip's century would go out as a wrong year.
    const std::string error = rtcSendError(t);
    if (!error.empty()) {
        rtcError(error);
        return;
    }
    SendTime(t);
    // Shows the sent time without waiting for the link; after a successful send, ReadTime replaces
    // it with the clock's own answer.
    ShowDateTime(t);
}

void TfrmRTC::SendRegisterClick(RtcReg r)
{
    uint8_t b = 0;
    switch (r) {
    case RtcReg::Fout: {
        QComboBox* cb = FoutList();
        if (!cb || cb->currentIndex() < 0) return;  // nothing chosen: nothing to send
        b = uint8_t(cb->currentIndex());
        break;
    }
    // 10.00 pF gives (10 - 12.5) x 4 = -10, sent as 0x36.
    case RtcReg::Atr: b = atrByteFromPf(atrSpinBox->value()); break;
    case RtcReg::Aging: b = agingByteFromPpm(agingSpinBox->value()); break;
    case RtcReg::Offset: b = offsetByteFromHours(offsetSpinBox->value()); break;
    }
    SendByte(r, b);
}

// Works on the edits alone; nothing goes out until Send. Month up from 31 January 2023 gives 28
// February, and a second up from 23:59:59 on 31 December 2099 gives no value, so the edits stay.
void TfrmRTC::SpinClick(RtcUnit unit, int direction)
{
    if (const auto t = rtcStep(EditsDateTime(), unit, direction)) ShowDateTime(*t);
}

}  // namespace tarvik

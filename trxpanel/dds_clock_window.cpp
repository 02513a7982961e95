/*
 * Builds the dialog that edits the DDS clock and the IF and CW offsets, and moves its values along
 * two separate paths. The constructor creates the controls and then fills them from the EEMEM
 * image. A send copies the current value into a request for the link, whose callbacks write the
 * outcome into the result label. Save writes all the values to the image and its file without
 * sending anything. Closing the window cancels its four request slots first.
 */
#include "trxpanel/dds_clock_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/eemem_ini.h"
#include "core/frame.h"
#include "core/model.h"
#include "link/usb_link.h"
#include "trxpanel/dds_clock_blocks.h"

namespace tarvik {

NumEdit::NumEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(QString::fromStdString(offsetText(0)));
    // When editing ends, text that parses becomes the new value and is rewritten in the standard
    // form, so "1500" turns into "1,500". Text that does not parse leaves value_ alone and the
    // last value is shown again.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        int32_t v;
        if (parseOffsetText(text().toStdString(), v)) value_ = v;
        setText(QString::fromStdString(offsetText(value_)));
    });
}

int32_t NumEdit::value() const
{
    // What is typed counts before editing ends (a "send" click right after typing).
    int32_t v;
    // The text is parsed without being stored, so reading the value in the middle of an edit
    // neither reformats the field nor moves the cursor. Unreadable text yields the last accepted
    // value.
    return parseOffsetText(text().toStdString(), v) ? v : value_;
}

void NumEdit::setValue(int32_t hz)
{
    // value_ is set here as well because setText does not emit editingFinished; otherwise a later
    // bad entry would fall back to an older number.
    value_ = hz;
    setText(QString::fromStdString(offsetText(hz)));
}

HSpinButtons::HSpinButtons(QWidget* parent) : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    down_ = new QToolButton(this);
    down_->setObjectName("down");
    down_->setArrowType(Qt::LeftArrow);
    up_ = new QToolButton(this);
    up_->setObjectName("up");
    up_->setArrowType(Qt::RightArrow);
    for (QToolButton* b : {down_, up_}) {
        // Holding an arrow repeats its clicked signal, so the value keeps stepping by one
        // increment at a time.
        b->setAutoRepeat(true);
        // Without focus of its own, a click on an arrow leaves the cursor in the edit. The step
        // then works on the text as typed, because the handlers read it through NumEdit::value().
        b->setFocusPolicy(Qt::NoFocus);
        l->addWidget(b);
    }
}

namespace {
QLabel* note(const QString& text, const char* colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QString("color: %1;").arg(colour));
    return l;
}
QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter in an edit
    // field would then press one of them, such as a send.
    b->setAutoDefault(false);
    return b;
}
}  // namespace

TfrmDDSclock::TfrmDDSclock(Frame& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmDDSclock");
    setWindowTitle("DDS clock, IF offsets");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The order matters: FormShow writes into the controls that buildControls creates, and the
    // size hint is right only once all of them are in the layout. FormShow runs once per window,
    // so bringing an open window to the front does not reload its values.
    buildControls();
    FormShow();
    setFixedSize(sizeHint());
}

// A send still queued when the window goes is dropped with it (the link forgets the
// requests of an owner that is destroyed).
TfrmDDSclock::~TfrmDDSclock() = default;

void TfrmDDSclock::buildControls()
{
    auto* top = new QVBoxLayout(this);

    RzRG_Step = new QGroupBox("Increment", this);
    RzRG_Step->setObjectName("RzRG_Step");
    StepGroup = new QButtonGroup(this);
    auto* stepRow = new QHBoxLayout(RzRG_Step);
    for (int inc : {1, 10, 100, 1000}) {
        auto* r = new QRadioButton(QString::number(inc), RzRG_Step);
        // The increment itself serves as the button's id, so idClicked hands RzRG_StepClick the
        // step in Hz and FormShow can find the button for 10 by that number.
        StepGroup->addButton(r, inc);
        stepRow->addWidget(r);
    }
    connect(StepGroup, &QButtonGroup::idClicked, this, &TfrmDDSclock::RzRG_StepClick);
    top->addWidget(RzRG_Step);

    auto* clockBox = new QGroupBox("DDS clock", this);
    auto* cg = new QGridLayout(clockBox);
    cg->addWidget(new QLabel("DDS clock frequency (Hz)", clockBox), 0, 0);
    RzSpinEdit_DDSclock = new QSpinBox(clockBox);
    RzSpinEdit_DDSclock->setObjectName("RzSpinEdit_DDSclock");
    // The range has to be set before a value is: a QSpinBox starts out with 0 to 99 and would
    // clamp any real clock frequency to 99.
    RzSpinEdit_DDSclock->setRange(DdsClockMin, DdsClockMax);
    RzSpinEdit_DDSclock->setAlignment(Qt::AlignRight);
    cg->addWidget(RzSpinEdit_DDSclock, 0, 1);
    RzBitBtn_SendDDS = button("send", "RzBitBtn_SendDDS", clockBox);
    cg->addWidget(RzBitBtn_SendDDS, 0, 2);
    cg->addWidget(note("If you are using the multiplier, then please enter your DDS clock "
                       "frequency (= Xtal  x  multiplier) and NOT the Xtal frequency!",
                       "purple", clockBox),
                  1, 0, 1, 3);
    top->addWidget(clockBox);

    auto* offBox = new QGroupBox("LSBand USB offsets", this);
    auto* og = new QGridLayout(offBox);
    og->addWidget(new QLabel("LSB offset (Hz)", offBox), 0, 0);
    RzNumEdit_LSBoffset = new NumEdit(offBox);
    RzNumEdit_LSBoffset->setObjectName("RzNumEdit_LSBoffset");
    og->addWidget(RzNumEdit_LSBoffset, 0, 1);
    og->addWidget(new QLabel("USB offset (Hz)", offBox), 1, 0);
    RzNumEdit_USBoffset = new NumEdit(offBox);
    RzNumEdit_USBoffset->setObjectName("RzNumEdit_USBoffset");
    og->addWidget(RzNumEdit_USBoffset, 1, 1);
    RzSpinButtons_offsets = new HSpinButtons(offBox);
    RzSpinButtons_offsets->setObjectName("RzSpinButtons_offsets");
    // The arrows span both rows because one click moves the LSB and the USB offset together.
    og->addWidget(RzSpinButtons_offsets, 0, 2, 2, 1);
    RzBitBtn_SendOffsets = button("send", "RzBitBtn_SendOffsets", offBox);
    og->addWidget(RzBitBtn_SendOffsets, 0, 3, 2, 1);
    top->addWidget(offBox);

    auto* cwBox = new QGroupBox("CW offset with narrow CW roofer", this);
    auto* wg = new QGridLayout(cwBox);
    cwOffsetLabel = new QLabel("CWU/CWL offset (Hz)", cwBox);
    cwOffsetLabel->setObjectName("cwOffsetLabel");
    wg->addWidget(cwOffsetLabel, 0, 0);
    RzNumEdit_CWoffset = new NumEdit(cwBox);
    RzNumEdit_CWoffset->setObjectName("RzNumEdit_CWoffset");
    wg->addWidget(RzNumEdit_CWoffset, 0, 1);
    RzSpinButtons_CWoffset = new HSpinButtons(cwBox);
    RzSpinButtons_CWoffset->setObjectName("RzSpinButtons_CWoffset");
    wg->addWidget(RzSpinButtons_CWoffset, 0, 2);
    RzBitBtn_SendCWoffset = button("send", "RzBitBtn_SendCWoffset", cwBox);
    wg->addWidget(RzBitBtn_SendCWoffset, 0, 3);
    RzChBox_EnableCWoffset = new QCheckBox("Enable", cwBox);
    RzChBox_EnableCWoffset->setObjectName("RzChBox_EnableCWoffset");
    wg->addWidget(RzChBox_EnableCWoffset, 1, 0);
    wg->addWidget(note("If enabled, this sets the CWL and CWU  CW offsets. It is for use with a "
                       "narrow CW roofing filter which needs to align with the DSP narrow CW "
                       "filter centre.           It must be used with appropriately modified DSP "
                       "code - see web site.",
                       "black", cwBox),
                  2, 0, 1, 4);
    top->addWidget(cwBox);

    top->addWidget(note("Click Save to save these frequencies to QueltaEemem.ini. Clicking Exit "
                        "will exit without saving.",
                        "green", this));
    top->addWidget(note("You can enter here the approximate DDS clock frequency and then set it "
                        "accurately against a known external signal using the DDSclock menu "
                        "item on Quelta.",
                        "green", this));
    top->addWidget(note("Clicking the corresponding 'send' button will transmit the frequency to "
                        "Quelta where it will be stored in EEPROM.",
                        "green", this));

    sendResultLabel = new QLabel(this);
    sendResultLabel->setObjectName("sendResultLabel");
    sendResultLabel->setWordWrap(true);
    top->addWidget(sendResultLabel);

    auto* buttons = new QHBoxLayout;
    RzBitBtn_Save = button("&Save", "RzBitBtn_Save", this);
    RzBitBtn_Exit = button("&Exit", "RzBitBtn_Exit", this);
    RzBitBtn_Help = button("&Help", "RzBitBtn_Help", this);
    buttons->addWidget(RzBitBtn_Save);
    buttons->addWidget(RzBitBtn_Exit);
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn_Help);
    top->addLayout(buttons);
    // Runs after the last label is made, since findChildren sees only those that exist. It also
    // reaches the labels inside the group boxes, and the limit makes the long notes wrap instead
    // of widening the fixed-size window.
    for (QLabel* l : findChildren<QLabel*>()) l->setMaximumWidth(420);

    connect(RzBitBtn_SendDDS, &QPushButton::clicked, this, &TfrmDDSclock::RzBitBtn_SendDDSClick);
    connect(RzBitBtn_SendOffsets, &QPushButton::clicked, this,
            &TfrmDDSclock::RzBitBtn_SendOffsetsClick);
    connect(RzBitBtn_SendCWoffset, &QPushButton::clicked, this,
            &TfrmDDSclock::RzBitBtn_SendCWoffsetClick);
    connect(RzSpinButtons_offsets->down(), &QToolButton::clicked, this,
            [this] { RzSpinButtons_offsetsClick(true); });
    connect(RzSpinButtons_offsets->up(), &QToolButton::clicked, this,
            [this] { RzSpinButtons_offsetsClick(false); });
    connect(RzSpinButtons_CWoffset->down(), &QToolButton::clicked, this,
            [this] { RzSpinButtons_CWoffsetClick(true); });
    connect(RzSpinButtons_CWoffset->up(), &QToolButton::clicked, this,
            [this] { RzSpinButtons_CWoffsetClick(false); });
    // clicked is emitted for the user's clicks but not for setChecked, which is why FormShow calls
    // this handler itself after setting the box.
    connect(RzChBox_EnableCWoffset, &QCheckBox::clicked, this,
            &TfrmDDSclock::RzChBox_EnableCWoffsetClick);
    connect(RzBitBtn_Save, &QPushButton::clicked, this, &TfrmDDSclock::RzBitBtn_SaveClick);
    // Exit takes the ordinary close path, so closeEvent still cancels the queued sends.
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QWidget::close);
    connect(RzBitBtn_Help, &QPushButton::clicked, this, &TfrmDDSclock::RzBitBtn_HelpClick);
}

namespace {
QString hz(int32_t v) { return QString::fromStdString(offsetText(v)) + " Hz"; }
}  // namespace

void TfrmDDSclock::FormShow()
{
    StepGroup->button(10)->setChecked(true);
    // setChecked does not emit idClicked, so the step has to be applied by hand; otherwise the
    // clock's spin box would keep its default step of 1.
    RzRG_StepClick(10);
    const EememIniData_type& d = frame_.model().eememImage();
    // The spin box clamps to its range: an image holding 0 would show 5000000, and that shown
    // value is what a send or a save then uses.
    RzSpinEdit_DDSclock->setValue(d.ddsclock);
    RzNumEdit_LSBoffset->setValue(d.lsboffset);
    RzNumEdit_USBoffset->setValue(d.usboffset);
    RzNumEdit_CWoffset->setValue(d.cwoffset);
    // Only exactly 1 counts as enabled, which matches the 1 or 0 that Save writes.
    RzChBox_EnableCWoffset->setChecked(d.cwoffsetenable == 1);
    RzChBox_EnableCWoffsetClick();
}

void TfrmDDSclock::RzRG_StepClick(int increment)
{
    // The offset arrows read Increment at each click, while the clock's spin box needs the step
    // set on it.
    Increment = increment;
    RzSpinEdit_DDSclock->setSingleStep(increment);
}

void TfrmDDSclock::RzBitBtn_SendDDSClick()
{
    PendingClock = RzSpinEdit_DDSclock->value();
    sendResultLabel->clear();
    const QString what = "DDS clock " + QString::number(PendingClock) + " Hz";
    // Without the controller the request would only be dropped by the next poll.
    if (!frame_.model().controllerPresent()) return ShowSendResult(what, false);
    // The send runs on the link's thread, so the lambda carries its own copy of the value and
    // touches neither the window nor its controls. The two callbacks carry the text made at the
    // click, so the result names the value that was sent even if the field has been edited since.
    frame_.link().request<bool>(
        SlotClock, this, [hz = PendingClock](TUsb& usb) { return sendDdsClock(usb, hz); },
        [this, what](const bool& sent) { ShowSendResult(what, sent); },
        [this, what] { ShowSendResult(what, false); });
}

void TfrmDDSclock::RzBitBtn_SendOffsetsClick()
{
    PendingUsb = RzNumEdit_USBoffset->value();
    PendingLsb = RzNumEdit_LSBoffset->value();
    // Both results are emptied before the new requests, so one left from an earlier click cannot
    // be paired with one of this click.
    UsbSent.reset();
    LsbSent.reset();
    sendResultLabel->clear();
    if (!frame_.model().controllerPresent())
        return ShowSendResult("LSB offset " + hz(PendingLsb) + " and USB offset " + hz(PendingUsb), false);
    // Each offset has its own slot and its own pair of callbacks. They only record a result and
    // call ShowOffsetsResult, which stays silent until the other one is in as well.
    frame_.link().request<bool>(
        SlotUsbOffset, this, [v = PendingUsb](TUsb& usb) { return sendUsbOffset(usb, v); },
        [this](const bool& sent) {
            UsbSent = sent;
            ShowOffsetsResult();
        },
        [this] {
            UsbSent = false;
            ShowOffsetsResult();
        });
    frame_.link().request<bool>(
        SlotLsbOffset, this, [v = PendingLsb](TUsb& usb) { return sendLsbOffset(usb, v); },
        [this](const bool& sent) {
            LsbSent = sent;
            ShowOffsetsResult();
        },
        [this] {
            // A request that fails outright is recorded as false and not left empty, because an
            // empty result would keep the line for both offsets from ever appearing.
            LsbSent = false;
            ShowOffsetsResult();
        });
}

void TfrmDDSclock::RzBitBtn_SendCWoffsetClick()
{
    PendingCw = RzNumEdit_CWoffset->value();
    // The enable state travels in the same block as the offset. This button stays usable while the
    // box is cleared, and that is how the offset gets switched off in the controller.
    PendingCwEnable = RzChBox_EnableCWoffset->isChecked();
    sendResultLabel->clear();
    const QString what = "CW offset " + hz(PendingCw) + (PendingCwEnable ? " (enabled)" : " (disabled)");
    if (!frame_.model().controllerPresent()) return ShowSendResult(what, false);
    frame_.link().request<bool>(
        SlotCwOffset, this,
        [v = PendingCw, on = PendingCwEnable](TUsb& usb) { return sendCwOffset(usb, v, on); },
        [this, what](const bool& sent) { ShowSendResult(what, sent); },
        [this, what] { ShowSendResult(what, false); });
}

void TfrmDDSclock::RzSpinButtons_offsetsClick(bool downButton)
{
    // Each offset steps from its own value, so their distance is kept unless one reaches the
    // 32-bit limit. With an increment of 10, the down button takes 1,000 and (1,500) to 1,010 and
    // (1,490).
    RzNumEdit_LSBoffset->setValue(stepOffset(RzNumEdit_LSBoffset->value(), Increment, downButton));
    RzNumEdit_USBoffset->setValue(stepOffset(RzNumEdit_USBoffset->value(), Increment, downButton));
}

void TfrmDDSclock::RzSpinButtons_CWoffsetClick(bool downButton)
{
    RzNumEdit_CWoffset->setValue(stepOffset(RzNumEdit_CWoffset->value(), Increment, downButton));
}

void TfrmDDSclock::RzChBox_EnableCWoffsetClick()
{
    const bool on = RzChBox_EnableCWoffset->isChecked();
    // Disabling greys out the field but keeps its number, so a send or a save still uses the
    // offset while the box is cleared.
    RzNumEdit_CWoffset->setEnabled(on);
    RzSpinButtons_CWoffset->setEnabled(on);
    cwOffsetLabel->setEnabled(on);
}

void TfrmDDSclock::RzBitBtn_SaveClick()
{
    // All five values are read before the update and captured by copy, so the lambda works on
    // plain numbers and not on the controls. The values go to the image and the file named by the
    // Vale folder; the controller gets nothing from here.
    const int32_t clock = RzSpinEdit_DDSclock->value();
    const int32_t lsb = RzNumEdit_LSBoffset->value();
    const int32_t usb = RzNumEdit_USBoffset->value();
    const int32_t cw = RzNumEdit_CWoffset->value();
    const int32_t enable = RzChBox_EnableCWoffset->isChecked() ? 1 : 0;
    const bool written = UpdateEememIni(frame_.model().regIniData().ValeFolder, frame_.model().eememImage(),
                                        [=](EememIniData_type& d) {
                                            d.ddsclock = clock;
                                            d.lsboffset = lsb;
                                            d.usboffset = usb;
                                            d.cwoffset = cw;
                                            d.cwoffsetenable = enable;
                                        });
    // When the file could not be written the window stays, so nothing typed is lost.
    if (written) close();
}

void TfrmDDSclock::RzBitBtn_HelpClick() { frame_.ShowWebPage(HelpPage); }

void TfrmDDSclock::ShowSendResult(const QString& what, bool sent)
{
    // What went out (or did not), in the window: the controller gives no other sign.
    const QString why = frame_.model().controllerPresent() ? QString() : QStringLiteral(" (No controller)");
    sendResultLabel->setStyleSheet(sent ? "color: #006000;" : "color: #b00000;");
    sendResultLabel->setText(sent ? what + " sent to Quelta." : what + " NOT sent to Quelta" + why + ".");
}

void TfrmDDSclock::ShowOffsetsResult()
{
    // The two offsets go out one after the other: the line says both once both are
    // through.
    if (!UsbSent || !LsbSent) return;
    // One line covers the pair, so it says "sent" only if both went out; true for USB and false
    // for LSB gives "NOT sent".
    ShowSendResult("LSB offset " + hz(PendingLsb) + " and USB offset " + hz(PendingUsb), *UsbSent && *LsbSent);
    UsbSent.reset();
    LsbSent.reset();
}

void TfrmDDSclock::releaseSlots()
{
    // A send still waiting in the queue goes with the window.
    for (int s : {SlotClock, SlotUsbOffset, SlotLsbOffset, SlotCwOffset}) frame_.link().cancel(s);
}

void TfrmDDSclock::closeEvent(QCloseEvent* e)
{
    // Save, Exit and the title bar's close button all end up here, so the slots are cancelled
    // while the window still exists.
    releaseSlots();
    QDialog::closeEvent(e);
}

}  // namespace tarvik

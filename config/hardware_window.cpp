/*
 * Shows the controller's hardware block in a modal dialog and writes the edited block back.
 * Showing the window queues a read on the USB link; its result fills Settings and the controls and
 * enables Save. Save lays the controls over Settings and queues the write, and Settings takes the
 * new block once that write succeeds. Settings is thus the last block known to have been
 * exchanged, and a save must not happen before the first successful read. The combo boxes are
 * built from the table of lists and share its order.
 */
#include "config/hardware_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/runtime.h"
#include "config/hardware_link.h"
#include "config/window_text.h"
#include "core/frame.h"
#include "link/usb_link.h"
#include "widgets/screen_fit.h"

namespace tarvik {

// Only builds and connects the controls; no USB exchange starts here. The widgets are children of
// the dialog and are freed with it, so the member pointers hold for its whole life. The frame is
// kept by reference and must outlive the window.
TfrmHardware::TfrmHardware(Frame& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmHardware");
    setWindowTitle("Tarvik -  Quelta hardware settings");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* head = new QLabel("Hardware settings:", this);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    top->addWidget(head);
    top->addWidget(noteLabel("This facility controls hardware options in Quelta.", this));
    top->addWidget(noteLabel("The settings are read via USB from Quelta's 24LC512 EEPROM, and are wrtten "
                        "back to to Quelta's EEPROM when the Save button is clicked, They are NOT "
                        "stored on the PC.",
                        this));

    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    // All the combo boxes are created here in table order, before any is placed, because the
    // screen order differs: Eeprom sits in the right column. Lists[i] must match
    // hardwareLists()[i], since reading, showing and lookup all pair them by index.
    for (const HardwareList& l : hardwareLists()) {
        auto* cb = new QComboBox(this);
        cb->setObjectName(l.control);
        for (const char* item : l.items) cb->addItem(QString::fromLatin1(item));
        // Adding the first item to an empty combo box selects it. Resetting to -1 afterwards keeps
        // the window from showing a setting that has not been read.
        cb->setCurrentIndex(-1);
        Lists.push_back(cb);
    }
    // The field must be a name from the table, as the lookup result is used without a test.
    // labelOut hands back the caption for a list that is later hidden together with it.
    auto addList = [&](QVBoxLayout* col, const char* field, QLabel** labelOut = nullptr) {
        const HardwareList* l = findHardwareList(field);
        auto* lab = new QLabel(QString::fromLatin1(l->caption), this);
        col->addWidget(lab);
        col->addWidget(list(field));
        if (labelOut) *labelOut = lab;
    };

    addList(left, "Display");
    left->addWidget(noteLabel("480x272 TFT colour display (I2C interace) :", this));
    left->addWidget(noteLabel("Use this display option  for Yant and  for the original eDIPTFT43-ATP "
                         "from EA.",
                         this));
    addList(left, "MultipleDisplay");
    left->addWidget(noteLabel("With a graphics display selected, multiple display allows simultaneous "
                         "running of a char lcd display and/or the I2C colour display.  This is for "
                         "developement/demo purposes.",
                         this));
    addList(left, "TouchPanel", &touchPanelLabel);
    touchPanelLabel->setObjectName("touchPanelLabel");
    addList(left, "Keypad");
    addList(left, "KeyMatrix");
    left->addWidget(noteLabel("Quelta-B", this));
    left->addWidget(noteLabel(" X1-X5 are PC3-PC7.    X6 - X8 are PC0 - PC2.", this));
    left->addWidget(noteLabel("Y1 - Y5 are PJ2 - PJ6.   Y6 is PJ1  Y7 is PB0.", this));
    left->addWidget(noteLabel("( Note: Quelta-A labelled   X0-X7 and Y0-- Y6 )", this));
    addList(left, "TuningEncoder");
    addList(left, "MenuEncoder");
    addList(left, "RTC");
    left->addStretch();

    RzCheckBox_PwmMeter = new QCheckBox("PWM meter ", this);
    RzCheckBox_PwmMeter->setObjectName("RzCheckBox_PwmMeter");
    right->addWidget(RzCheckBox_PwmMeter);
    right->addWidget(noteLabel("Check this box to enable a PWM analogue S-meter/power meter on Atmega2560 "
                          "pin 1 (OC0B). This will be 0-5v and so a 10k pot in series with a 1mA "
                          "meter is suitable.",
                          this));
    RzCheckBox_NineBPFs = new QCheckBox("Nine BPFs", this);
    RzCheckBox_NineBPFs->setObjectName("RzCheckBox_NineBPFs");
    // The box shows the stored flag but cannot be changed. ControlsView still reads it, so a save
    // returns the bit as it was.
    RzCheckBox_NineBPFs->setEnabled(false);
    right->addWidget(RzCheckBox_NineBPFs);
    right->addWidget(noteLabel("Check if your are using nine separate BPF lines rather than the usual 7 "
                          "lines need for Diode Logic board + Brenvale BPF.",
                          this));

    auto* dds = new QGroupBox("DDS clock", this);
    dds->setObjectName("ddsClockGroup");
    auto* ddsLay = new QGridLayout(dds);
    RzSpinEdit_multiplier = new QSpinBox(dds);
    RzSpinEdit_multiplier->setObjectName("RzSpinEdit_multiplier");
    // The same limits are used by validMultiplier and storeView, so a value chosen here is stored
    // without being clamped.
    RzSpinEdit_multiplier->setRange(HardwareSettings::MultiplierMin, HardwareSettings::MultiplierMax);
    RzSpinEdit_multiplier->setSingleStep(1);  // page up/down step ten
    RzChkBx_multiplier = new QCheckBox("Use clock multiplier", dds);
    RzChkBx_multiplier->setObjectName("RzChkBx_multiplier");
    ddsLay->addWidget(new QLabel("Clock multiplier  (4-20)", dds), 0, 0);
    ddsLay->addWidget(RzSpinEdit_multiplier, 0, 1);
    ddsLay->addWidget(RzChkBx_multiplier, 0, 2);
    multiplierWarningLabel =
        noteLabel("The AD9951 has a stated maximum clock frequency of 400Mhz. Please make sure therefore "
             "that OSC x MULTIPLIER does not exceed 400 Mhz.",
             dds);
    multiplierWarningLabel->setObjectName("multiplierWarningLabel");
    ddsLay->addWidget(multiplierWarningLabel, 1, 0, 1, 3);
    right->addWidget(dds);

    auto* texts = new QGroupBox("Startup screen text", this);
    texts->setObjectName("startupTextGroup");
    auto* form = new QFormLayout(texts);
    RzEdit_Callsign = new QLineEdit(texts);
    RzEdit_Callsign->setObjectName("RzEdit_Callsign");
    RzEdit_Callsign->setMaxLength(8);
    RzEdit_WelcomeText1 = new QLineEdit(texts);
    RzEdit_WelcomeText1->setObjectName("RzEdit_WelcomeText1");
    // The limit of 28 leaves room for the closing NUL in the 29-byte field.
    RzEdit_WelcomeText1->setMaxLength(int(HardwareSettings::WelcomeMax));
    RzEdit_WelcomeText2 = new QLineEdit(texts);
    RzEdit_WelcomeText2->setObjectName("RzEdit_WelcomeText2");
    RzEdit_WelcomeText2->setMaxLength(int(HardwareSettings::WelcomeMax));
    form->addRow("Callsign (16 pixel)", RzEdit_Callsign);
    form->addRow("Message 1 (8 pixel)", RzEdit_WelcomeText1);
    form->addRow("Message 2 (8 pixel)", RzEdit_WelcomeText2);
    right->addWidget(texts);

    addList(right, "Eeprom");
    right->addWidget(noteLabel("Internal EEPROM start address:", this));
    right->addWidget(noteLabel("Every 100 seconds, Quelta checks for frequency change. If there is a "
                          "change, it writes current fequency and mode etc to "
                          "current-band-latest-slot in the Atmeg2560's internal Eeeprom. ",
                          this));
    right->addWidget(noteLabel("If you stayed on the same band and changed frequency at least once every "
                          "100 seconds, eight hours a day for year you would perform 100,000 writes "
                          "to Eeprom.",
                          this));
    right->addWidget(noteLabel("The specified life of the EEPROM is 100,000 write/read cycles. You are "
                          "unlikely to achieve this. However, if failure should result from such "
                          "operation, you can switch to another of the EEPROMs 1k partitions ... "
                          "and wear that one out!",
                          this));
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    RzBitBtn_Help = new QPushButton("Help", this);
    RzBitBtn_Help->setObjectName("RzBitBtn_Help");
    RzBitBtn_Exit = new QPushButton("Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    RzBitBtn_Save = new QPushButton("Save to Quelta", this);
    RzBitBtn_Save->setObjectName("RzBitBtn_Save");
    // Until the block has been read there is nothing to write back: a Save then would
    // overwrite the controller's settings with the window's blanks.
    RzBitBtn_Save->setEnabled(false);
    // Enter writes nothing to the controller.
    for (QPushButton* b : {RzBitBtn_Help, RzBitBtn_Exit, RzBitBtn_Save}) b->setAutoDefault(false);
    buttons->addWidget(RzBitBtn_Help);
    buttons->addStretch();
    buttons->addWidget(RzBitBtn_Save);
    buttons->addWidget(RzBitBtn_Exit);
    top->addLayout(buttons);

    connect(RzBitBtn_Save, &QPushButton::clicked, this, &TfrmHardware::RzBitBtn_SaveClick);
    // Exit closes without writing, and edits not yet saved are dropped.
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzBitBtn_Help, &QPushButton::clicked, this, &TfrmHardware::RzBitBtn_HelpClick);
    // clicked fires for the user's clicks but not for setChecked, so code that sets the box must
    // call the handler itself, as ShowSettings does.
    connect(RzChkBx_multiplier, &QCheckBox::clicked, this, &TfrmHardware::RzChkBx_multiplierClick);
    // currentIndexChanged also fires when code changes the index, so filling the controls updates
    // the touch panel list as well.
    connect(list("Display"), &QComboBox::currentIndexChanged, this, [this] { UpdateTouchPanel(); });
    connect(list("MultipleDisplay"), &QComboBox::currentIndexChanged, this,
            [this] { UpdateTouchPanel(); });

    // Neither handler has run yet. With the box unchecked and no display selected, these calls
    // disable the multiplier and hide the touch panel list.
    RzChkBx_multiplierClick();
    UpdateTouchPanel();
    // On a small screen the settings scroll; the buttons stay in view.
    fitDialogToScreen(this, top, 1);
    // The block is read when the window shows.
}

// What is still asked for goes with the window (its owner).
TfrmHardware::~TfrmHardware() = default;

QComboBox* TfrmHardware::list(const char* field) const
{
    // Compares the text of the names, not the pointers. An unknown name gives nullptr, which the
    // callers in this class do not test for, so they must pass names from the table.
    const auto& lists = hardwareLists();
    for (size_t i = 0; i < lists.size(); ++i)
        if (std::string(field) == lists[i].field) return Lists[i];
    return nullptr;
}

void TfrmHardware::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Asked for as the window shows (a second request before the slot runs is the same
    // read).
    RequestRead();
}

namespace {
// What the link job hands back to the window. settings holds controller data only when ok is true;
// otherwise it is the zeroed default.
struct HardwareRead {
    bool ok = false;
    HardwareSettings settings;
};
}  // namespace

void TfrmHardware::RequestRead()
{
    // The first function does the exchange and touches nothing of the window; it returns its
    // result by value. The second receives that result and updates the window.
    frame_.link().request<HardwareRead>(
        Slots::HardwareRead, this,
        [](TUsb& usb) {
            // The controller needs a moment after the menu before it takes the read:
            // the link waits it, the window is up meanwhile.
            appClock().pause(200);
            HardwareRead r;
            r.ok = ok(readHardwareBlock(usb, r.settings));
            return r;
        },
        [this](const HardwareRead& r) { TakeRead(r.ok, r.settings); });
}

void TfrmHardware::TakeRead(bool read, const HardwareSettings& s)
{
    // After a failure the controls, Settings and the Save button stay as they are. On a first read
    // that means blank lists and Save disabled, and the user can still leave with Exit.
    if (!read) {
        appMessages().show(MsgIcon::Warning, "",
                           "Failed to read Hardware Settings from Quelta 24LC512 EEPROM", BtnOk);
        return;
    }
    // Settings must be assigned before ShowSettings, which draws from it. Whatever the controls
    // held before is replaced.
    Settings = s;
    ReadDone = true;
    ShowSettings();
    RzBitBtn_Save->setEnabled(true);
}

void TfrmHardware::ShowSettings()
{
    const HardwareView v = HardwareView::from(Settings);
    // An index of -1 clears the selection, and a later save then keeps the stored byte. The view
    // has one entry per table row, which is why Lists can share the index.
    for (size_t i = 0; i < Lists.size(); ++i) Lists[i]->setCurrentIndex(v.listIndex[i]);
    RzChkBx_multiplier->setChecked(v.useMultiplier);
    // When no multiplier is in use the view supplies 4, the lowest value the spin box accepts.
    RzSpinEdit_multiplier->setValue(v.multiplier);
    // Brings the spin box and the warning colour in line with the box just set.
    RzChkBx_multiplierClick();
    RzCheckBox_PwmMeter->setChecked(v.pwmMeter);
    RzCheckBox_NineBPFs->setChecked(v.nineBpfs);
    // Eight characters may be typed; a longer callsign stored by other means is shown
    // whole and kept.
    const QString call = QString::fromStdString(v.callsign);
    // The limit has to be raised before setText, which would otherwise cut the text. A stored
    // callsign of 10 characters sets it to 10; one of 5 leaves it at 8.
    RzEdit_Callsign->setMaxLength(std::max<int>(8, int(call.size())));
    RzEdit_Callsign->setText(call);
    RzEdit_WelcomeText1->setText(QString::fromStdString(v.welcome1));
    RzEdit_WelcomeText2->setText(QString::fromStdString(v.welcome2));
    UpdateTouchPanel();
}

// Collects the controls as they stand, in the form storeView takes. Hidden and disabled controls
// are included: a touch panel choice survives a change to a display that hides its list, and the
// multiplier number is passed on even when unchecked, where storeView ignores it.
HardwareView TfrmHardware::ControlsView() const
{
    HardwareView v;
    // Appending in Lists order gives listIndex the table order that storeView expects.
    for (QComboBox* cb : Lists) v.listIndex.push_back(cb->currentIndex());
    v.useMultiplier = RzChkBx_multiplier->isChecked();
    v.multiplier = RzSpinEdit_multiplier->value();
    v.pwmMeter = RzCheckBox_PwmMeter->isChecked();
    v.nineBpfs = RzCheckBox_NineBPFs->isChecked();
    v.callsign = RzEdit_Callsign->text().toStdString();
    v.welcome1 = RzEdit_WelcomeText1->text().toStdString();
    v.welcome2 = RzEdit_WelcomeText2->text().toStdString();
    return v;
}

// Hides the caption along with the list so that no label stands alone. The selection itself is not
// altered.
void TfrmHardware::UpdateTouchPanel()
{
    const bool visible = touchPanelVisible(list("Display")->currentIndex());
    list("TouchPanel")->setVisible(visible);
    touchPanelLabel->setVisible(visible);
}

void TfrmHardware::RzChkBx_multiplierClick()
{
    const bool on = RzChkBx_multiplier->isChecked();
    RzSpinEdit_multiplier->setEnabled(on);
    // Works on a copy of the label's palette and changes just the text colour, leaving its other
    // colours alone. The warning is bright red while the multiplier is in use and dark red
    // otherwise.
    QPalette p = multiplierWarningLabel->palette();
    p.setColor(QPalette::WindowText, on ? QColor(255, 0, 0) : QColor(128, 0, 0));
    multiplierWarningLabel->setPalette(p);
}

void TfrmHardware::RzBitBtn_SaveClick()
{
    // Without a block that was read, storeView would start from zeros and write them over the
    // reserved bytes and the bits the window does not show.
    if (!ReadDone) return;
    PendingSave = storeView(Settings, ControlsView());
    // Both functions carry their own copy of the block. Edits made while the write is waiting
    // change neither what is sent nor what TakeWrite records as written.
    frame_.link().request<bool>(
        Slots::HardwareWrite, this, [block = PendingSave](TUsb& usb) { return ok(writeHardwareBlock(usb, block)); },
        [this, block = PendingSave](const bool& written) { TakeWrite(written, block); });
}

void TfrmHardware::TakeWrite(bool written, const HardwareSettings& block)
{
    // Settings keeps the earlier block and the controls keep the edits, so Save can simply be
    // pressed again.
    if (!written) {
        appMessages().show(MsgIcon::Warning, "",
                           "Writing Hardware Setting to Quelta 24LC512 EEPROM failed", BtnOk);
        return;
    }
    // What the controller holds now: a second Save starts from it.
    Settings = block;
    // The write is not read back here; success means that the command and the block were sent, and
    // so the user is asked to look at the controller.
    appMessages().show(MsgIcon::Information, "",
                       "Hardware settings written to Quelta 24LC512 EEPROM\r\n Please check on Quelta",
                       BtnOk);
}

void TfrmHardware::RzBitBtn_HelpClick()
{
    // The page built into the program; the maker's page is a link from there.
    frame_.ShowWebPage(HelpPage);
}

}  // namespace tarvik

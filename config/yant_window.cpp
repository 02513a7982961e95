/*
 * Runs two dialogs for the Yant display: one for its I2C address, one for the first bytes of its
 * User Signature Row. Each asks for its data as the constructor's last step, and the answer fills
 * the controls; a failed read leaves them as they started. An address passes the conflict check
 * before it is sent. Row bytes wait in PendingWrites and go out one per request, the next being
 * asked for when the answer to the last one arrives. The dialogs share no state of their own, but
 * use the same link and the same pause before the first read.
 */
#include "config/yant_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/runtime.h"
#include "config/display_adapter.h"
#include "config/hardware_link.h"
#include "config/window_text.h"
#include "core/frame.h"
#include "core/model.h"
#include "link/usb_link.h"

namespace tarvik {

TfrmYant_I2Caddress::TfrmYant_I2Caddress(Frame& frame, QWidget* parent)
    : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmYant_I2Caddress");
    setWindowTitle("Yant display I2C address");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // The field is typed in decimal; the label beside it shows the same number in hex.
    row->addWidget(new QLabel("Yant I2C address (decimal)", this));
    RzSpinEdit_Yant_Address = new QSpinBox(this);
    RzSpinEdit_Yant_Address->setObjectName("RzSpinEdit_Yant_Address");
    // Any byte the controller holds can be shown as it was read; Save takes only the
    // addresses the adapter may have.
    RzSpinEdit_Yant_Address->setRange(0, 255);
    // The signal is connected only further down, so this call does not touch the hex label; its
    // first text, 6F, is written by hand and has to agree with YantAddressMax.
    RzSpinEdit_Yant_Address->setValue(YantAddressMax);
    row->addWidget(RzSpinEdit_Yant_Address);
    row->addWidget(new QLabel("= hex", this));
    addressHexLabel = new QLabel("6F", this);
    addressHexLabel->setObjectName("addressHexLabel");
    QFont big = addressHexLabel->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    addressHexLabel->setFont(big);
    row->addWidget(addressHexLabel);
    row->addStretch();
    top->addLayout(row);
    conflictLabel = new QLabel(this);
    conflictLabel->setObjectName("conflictLabel");
    conflictLabel->setWordWrap(true);
    conflictLabel->setStyleSheet("color: #b00000; font-weight: bold;");
    top->addWidget(conflictLabel);
    for (const char* t :
         {"This window displays and sets the 7bit I2C address used by Quelta to communicate with "
          "Yant.  This window displays the address in hexadecimal. We will refer to the numbers as "
          "'hex 6B' etc. ",
          "The same matching address must be set in both Yant and in Quelta. The address used must "
          "not conflict with any other I2C address that you have used (eg for PCA9555.)  Please note "
          "that the 24LC512 EEPROM in Quelta uses hex 50 - so you must not choose this.",
          "The Yant I2C address in Quelta is stored in 24LC512 location hex 7600. You can only read "
          "and edit this location with Tarvik.",
          "The Yant I2C address in Yant is stored in the AtXmega128's User Signature Row at byte 0. "
          "If you have an AVRISP2 programer, you can view/edit the contents of the User Signature Row "
          "using the Advanced tab of Atmel Studio 4's programming window.",
          "When you open this window in Tarvik, the displayed value is read from Quelta (NOT from "
          "Yant).",
          "When you save the value from this window, the value is saved to Quelta and also "
          "transmitted via I2C to Yant - so that Quelta and Yant have matching addresses.",
          "If the preexisting addresses do not match (eg: on first installing Yant), then Quelta will "
          "not be able to communicate with Yant and so Yant will continue to display its opening "
          "screen with version info etc.",
          "This opening screen displays Yant's I2C address at screen bottom left FOR THE FIRST "
          "MINUTE.  You must set the address on this Tarvik window to match the address on the Yant "
          "screen and then click Save To Quelta. You will then have matching addresses and Quelta "
          "will operate with Yant on reboot. ",
          "We suggest that you then use this facility to set the addresses to hex 6B."})
        top->addWidget(noteLabel(t, this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    RzBitBtn_Save = new QPushButton("Save to Quelta", this);
    RzBitBtn_Save->setObjectName("RzBitBtn_Save");
    RzBitBtn_Exit = new QPushButton("Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    // Enter in the field writes nothing to the controller: no button is the default.
    for (QPushButton* b : {RzBitBtn_Save, RzBitBtn_Exit}) b->setAutoDefault(false);
    buttons->addWidget(RzBitBtn_Save);
    buttons->addWidget(RzBitBtn_Exit);
    top->addLayout(buttons);
    setFixedWidth(560);

    // Runs for typing, the arrows and the setValue in TakeRead, so number, hex text and warning
    // stay together.
    connect(RzSpinEdit_Yant_Address, &QSpinBox::valueChanged, this, [this](int v) {
        addressHexLabel->setText(QString::fromStdString(hexLabel(v)));
        ShowConflict();
    });
    connect(RzBitBtn_Save, &QPushButton::clicked, this, &TfrmYant_I2Caddress::RzBitBtn_SaveClick);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    RzSpinEdit_Yant_Address->setFocus();
    // The signal has not fired yet, so the warning for the start value is worked out here. An
    // empty result also hides the label.
    ShowConflict();

    ReadAddress();
}

// What is still asked for goes with the window (its owner).
TfrmYant_I2Caddress::~TfrmYant_I2Caddress() = default;

namespace {
struct YantAddressRead {
    bool read = false;
    uint8_t address = 0;
};
}  // namespace

void TfrmYant_I2Caddress::ReadAddress()
{
    frame_.link().request<YantAddressRead>(
        Slots::YantReadAddress, this,
        [](TUsb& usb) {
            // The controller needs a moment after the menu before it takes the read:
            // the link waits it, the window is up meanwhile.
            appClock().pause(YantOpeningPauseMs);
            YantAddressRead r;
            r.read = ok(readYantAddress(usb, r.address));
            return r;
        },
        [this](const YantAddressRead& r) { TakeRead(r.read, r.address); });
}

// A failed read leaves AddressRead alone, so ShowConflict does not claim that the number in the
// field came from Quelta.
void TfrmYant_I2Caddress::TakeRead(bool read, uint8_t a)
{
    if (!read) {
        appMessages().show(MsgIcon::Warning, "",
                           "Failed to read Yant I2C address from Quelta 24LC512 EEPROM", BtnOk);
        return;
    }
    YantAddress = a;
    // Set before setValue, whose signal runs ShowConflict and compares the field with this value.
    AddressRead = a;
    RzSpinEdit_Yant_Address->setValue(a);
    // setValue gives no signal when the field already shows this number, yet the text may now need
    // its "Read from Quelta" opening, so the check runs again.
    ShowConflict();
}

// Worked out anew on each call from the field and the EEMEM image held by the model, so the label
// and Save judge by the same rule. Other addresses changed in the image meanwhile count at the
// next call.
std::string TfrmYant_I2Caddress::Conflict() const
{
    return yantAddressConflict(RzSpinEdit_Yant_Address->value(), &frame_.model().eememImage());
}

// The "Read from Quelta" opening appears only while the field shows the value that was read;
// another address typed by the user gets the bare reason.
void TfrmYant_I2Caddress::ShowConflict()
{
    std::string why = Conflict();
    // What the controller holds is shown as it is, and said to be wrong when it is.
    if (!why.empty() && AddressRead && *AddressRead == RzSpinEdit_Yant_Address->value())
        why = "Read from Quelta: " + why;
    conflictLabel->setText(QString::fromStdString(why));
    conflictLabel->setVisible(!why.empty());
}

// Save repeats the check and does not rely on the label, because the label is refreshed when the
// field changes or a read comes in, not when the model's image does.
void TfrmYant_I2Caddress::RzBitBtn_SaveClick()
{
    if (const std::string why = Conflict(); !why.empty()) {
        appMessages().show(MsgIcon::Warning, "", why + "\r\nNothing was sent to Quelta.", BtnOk);
        return;
    }
    WriteAddress(uint8_t(RzSpinEdit_Yant_Address->value()));
}

void TfrmYant_I2Caddress::WriteAddress(uint8_t address)
{
    YantAddress = address;
    // The address goes into the exchange by value, so a later change in the field does not alter
    // what is sent.
    frame_.link().request<bool>(
        Slots::YantWriteAddress, this,
        [address](TUsb& usb) { return ok(writeYantAddress(usb, address)); },
        [this](const bool& written) { TakeWrite(written); });
}

void TfrmYant_I2Caddress::TakeWrite(bool written)
{
    if (!written) {
        appMessages().show(MsgIcon::Warning, "", "Failed to send Yant I2C address to Quelta", BtnOk);
        return;
    }
    appMessages().show(MsgIcon::Information, "",
                       "Yant I2C address send to Quelta / Yant\r\n Please reboot Quelta", BtnOk);
}

TfrmUsrow::TfrmUsrow(Frame& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmUsrow");
    setWindowTitle("View / edit Yant AtXmeg128 User Signature Row (bytes 0-15)");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    for (int i = 0; i < UserSigRowBytes; ++i) {
        // A row is kept in Rows under its byte number, which is also its grid row and the number
        // in the object names: byte 7 has hex7Label, Sped7 and Save7.
        Row& r = Rows[size_t(i)];
        r.caption = new QLabel(i == 0 ? QString("Yant I2C address") : QString("Byte %1").arg(i), this);
        r.index = new QLabel(QString::number(i), this);
        r.hex = new QLabel(this);
        r.hex->setObjectName(QString("hex%1Label").arg(i));
        r.hex->setMinimumWidth(24);
        r.chr = new QLabel(this);
        r.chr->setObjectName(QString("char%1Label").arg(i));
        r.chr->setMinimumWidth(24);
        r.bin = new QLabel(this);
        r.bin->setObjectName(QString("bin%1Label").arg(i));
        r.bin->setMinimumWidth(70);
        r.spin = new QSpinBox(this);
        r.spin->setObjectName(QString("Sped%1").arg(i));
        r.spin->setRange(0, 255);
        grid->addWidget(r.caption, i, 0);
        grid->addWidget(r.index, i, 1);
        grid->addWidget(r.hex, i, 2);
        grid->addWidget(r.chr, i, 3);
        grid->addWidget(r.bin, i, 4);
        grid->addWidget(r.spin, i, 5);
        // Row 0 gets no button, because the address is edited elsewhere; code that walks the rows
        // has to test r.save first.
        if (i > 0) {
            r.save = new QPushButton("save", this);
            r.save->setObjectName(QString("Save%1").arg(i));
            // Nothing to save until the row has been read: an empty edit is no value.
            r.save->setEnabled(false);
            r.save->setAutoDefault(false);
            grid->addWidget(r.save, i, 6);
            connect(r.save, &QPushButton::clicked, this, [this, i] { SaveClick(i); });
        }
        // Connected before the edits are set to -1 below, so that step also runs ShowLabels and
        // clears the three labels.
        connect(r.spin, &QSpinBox::valueChanged, this, [this, i] { ShowLabels(i); });
    }
    // Byte 0 is the address (its own window edits it); byte 4 is not the user's.
    Rows[0].spin->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Rows[4].caption, Rows[4].index, Rows[4].hex,
                                                      Rows[4].chr, Rows[4].bin, Rows[4].spin,
                                                      Rows[4].save})
        w->setEnabled(false);
    top->addWidget(noteLabel("The ATXmega128 processor in the Yant display controller has 512 bytes of User "
                        "Signature Flash memory. This window allows you to view bytes 0 to 15 and "
                        "edit bytes 1 to 15.  (Byte 0 stores the Yant I2C address and must be edited "
                        "with the dedicated menu option).",
                        this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    RzBitBtn_Exit = new QPushButton("Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    buttons->addWidget(RzBitBtn_Exit);
    top->addLayout(buttons);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    setFixedWidth(520);

    // The edits start empty (the value below the range shows as nothing): what they
    // show comes from the adapter.
    for (Row& r : Rows) {
        // The minimum has to drop first, or setValue(-1) would be held at 0. Qt shows the special
        // text while the value equals the minimum and takes an empty text as none set, hence the
        // single space.
        r.spin->setMinimum(-1);
        r.spin->setSpecialValueText(" ");
        r.spin->setValue(-1);
    }

    ReadRow();
}

// What is still asked for goes with the window (its owner): a byte not sent yet is not
// sent.
TfrmUsrow::~TfrmUsrow() = default;

void TfrmUsrow::ShowLabels(int i)
{
    Row& r = Rows[size_t(i)];
    const int v = r.spin->value();
    // Below zero means not read yet: a hex 00 here would look like a real byte.
    if (v < 0) {
        for (QLabel* l : {r.hex, r.chr, r.bin}) l->clear();
        return;
    }
    r.hex->setText(QString::fromStdString(hexLabel(v)));
    // Latin-1 maps each byte to one character; a lone byte above 127 is not valid UTF-8.
    r.chr->setText(QString::fromLatin1(charLabel(v).c_str()));
    r.bin->setText(QString::fromStdString(binaryLabel(v)));
}

namespace {
struct SigRowRead {
    bool read = false;
    std::array<uint8_t, 16> row{};
};
// Carries index and value back with the result, because PendingWrites may hold a newer value for
// the byte by the time the answer arrives.
struct ByteWrite {
    int index = 0;
    uint8_t value = 0;
    bool written = false;
};
}  // namespace

void TfrmUsrow::ReadRow()
{
    frame_.link().request<SigRowRead>(
        Slots::SigRowRead, this,
        [](TUsb& usb) {
            // The opening's moment for the controller, waited on the link.
            appClock().pause(YantOpeningPauseMs);
            SigRowRead r;
            r.read = ok(readUserSigRow(usb, r.row));
            return r;
        },
        [this](const SigRowRead& r) { TakeRow(r.read, r.row); });
}

// A failed read leaves the edits blank, the save buttons disabled and RowRead false, so nothing
// can be written from a row that was never seen.
void TfrmUsrow::TakeRow(bool read, const std::array<uint8_t, 16>& row)
{
    if (!read) {
        appMessages().show(MsgIcon::Warning, "",
                           "Failed to read Yant Xmega User Sig Row bytes from Quelta", BtnOk);
        return;
    }
    UserSigRow = row;
    RowRead = true;
    for (int i = 0; i < UserSigRowBytes; ++i) {
        Row& r = Rows[size_t(i)];
        // From here on -1 can no longer be chosen. SaveClick casts to a byte, and -1 would become
        // 255.
        r.spin->setMinimum(0);
        r.spin->setValue(row[size_t(i)]);
        ShowLabels(i);
        // Byte 4 has a button that stays disabled, which is what keeps it from being saved.
        if (r.save && i != 4) r.save->setEnabled(true);
    }
}

void TfrmUsrow::SaveClick(int index)
{
    if (!RowRead || index < 1 || index >= UserSigRowBytes) return;
    // Keyed by byte number, so saving byte 3 as 10 and then as 12 before the link takes it leaves
    // one entry, 12.
    PendingWrites[index] = uint8_t(Rows[size_t(index)].spin->value());
    RequestWrite();
}

// Sends one entry and leaves it in PendingWrites until its answer comes; TakeWrite removes it and
// calls here again, and the empty map ends the chain.
void TfrmUsrow::RequestWrite()
{
    if (PendingWrites.empty()) return;
    // The first byte still to go; asked for again, it replaces a request the link has
    // not taken yet (the same byte, or its newer value).
    const auto [index, value] = *PendingWrites.begin();
    // index and value are copies: the entry may be changed or erased before the link runs the
    // exchange.
    frame_.link().request<ByteWrite>(
        Slots::SigRowWrite, this,
        [index, value](TUsb& usb) {
            ByteWrite w{index, value, ok(writeUserSigRowByte(usb, index, value))};
            // The adapter writes its flash row; nothing else reaches the controller
            // meanwhile.
            if (w.written) appClock().pause(SigRowWriteSettleMs);
            return w;
        },
        [this](const ByteWrite& w) { TakeWrite(w.index, w.value, w.written); },
        // A failed status poll dropped it: what was waiting is not sent either.
        [this] { PendingWrites.clear(); });
}

// Example: byte 3 goes out as 10 and is saved again as 12 meanwhile. The answer names 10, the
// entry holds 12, so it stays and the call at the end sends it. A failed byte with no newer value
// is removed too and is not retried by itself.
void TfrmUsrow::TakeWrite(int index, uint8_t value, bool written)
{
    // Saved again with another value while this one was on the wire: that one still goes.
    if (auto it = PendingWrites.find(index); it != PendingWrites.end() && it->second == value)
        PendingWrites.erase(it);
    if (written) {
        UserSigRow[size_t(index)] = value;
        appMessages().show(MsgIcon::Information, "",
                           "User Sig Row byte " + std::to_string(index) + " sent Quelta > Yant", BtnOk);
    } else {
        appMessages().show(MsgIcon::Warning, "", "Failed to send User Sig Row byte to Quelta > Yant",
                           BtnOk);
    }
    // Goes on after a failure as well, so one refused byte does not hold up the others.
    RequestWrite();
}

}  // namespace tarvik
